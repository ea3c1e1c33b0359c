#!/usr/bin/env bash
# The model (Classes/model), the protocol (Classes/protocol) and the sources
# the restaurant server shares (Classes/wire) take what they read from their
# callers and include no header of the terminal's state: NSServer*.h or any
# header of Classes/server. This lists each such include.
#
#   tools/check-state-includes.sh            lists them; always succeeds
#   tools/check-state-includes.sh --enforce  lists them; fails when there is one
#
# ./test passes --enforce: one such include fails the run.
set -u
cd "$(dirname "$0")/.."

enforce=0
[ "${1:-}" = --enforce ] && enforce=1

declare -A state
for h in Classes/server/*.h; do state[$(basename "$h")]=1; done

count=0
for f in Classes/model/* Classes/protocol/* Classes/wire/*; do
    [ -f "$f" ] || continue
    while IFS=: read -r line text; do
        header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*)[">].*/\1/' <<<"$text")
        name=$(basename "$header")
        if [[ $name == NSServer*.h ]] || [ -n "${state[$name]:-}" ]; then
            echo "$f:$line: includes $header"
            count=$((count + 1))
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^">]+[">]' "$f")
done

if [ "$count" -eq 0 ]; then
    echo "state includes: none in Classes/model, Classes/protocol and Classes/wire"
    exit 0
fi
if [ "$enforce" -eq 1 ]; then
    echo "state includes: $count in Classes/model, Classes/protocol and Classes/wire (enforced: failing)"
    exit 1
fi
echo "state includes: $count in Classes/model, Classes/protocol and Classes/wire (reported, not yet enforced)"
exit 0
