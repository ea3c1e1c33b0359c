#include "HeapPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
// Kept at the top of each heap after a trim, and taken beyond each growth.
constexpr int kTopPad = 4 << 20;
// The top is trimmed only when it holds more than this.
constexpr int kTrimThreshold = 8 << 20;
} // namespace

void HeapPolicy::apply() {
#if defined(__GLIBC__)
    // Setting these also fixes the size from which blocks come straight from
    // the system at 128 KB (by default it grows with the largest block
    // freed): a large reply or document is given back whole when freed, and
    // grows without being copied.
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_TOP_PAD, kTopPad);
#endif
}
