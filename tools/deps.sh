#!/usr/bin/env bash
# Installs the Debian packages the project needs; sourced by ./test and ./run.
ORVEX_PACKAGES=(
    cmake ninja-build ccache g++ clang libclang-rt-14-dev lld pkg-config
    qt6-base-dev qt6-multimedia-dev qtkeychain-qt6-dev
    libxml2-dev libsqlite3-dev sqlite3 libcrypt-dev libicu-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-dejavu-core fonts-wqy-microhei locales
)

orvex_install_deps() {
    local missing=()
    for p in "${ORVEX_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        orvex_make_locale
        return
    fi
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || {
            echo "apt-get install failed" >&2; return 1; }
        orvex_make_locale
    else
        echo "Missing packages. Run:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
}

# The tests run numbers through a German locale (a comma before the decimals).
# Debian ships its source only; without root the tests compile it themselves.
orvex_make_locale() {
    locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' && return 0
    [ "$(id -u)" -eq 0 ] || return 0
    localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null ||
        echo "note: could not generate the de_DE.UTF-8 locale; the tests make their own" >&2
    return 0
}
