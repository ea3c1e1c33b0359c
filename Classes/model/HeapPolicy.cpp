#include "HeapPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
// Kept at the top of each heap after a trim, and taken beyond each growth.
constexpr int kTopPad = 4 << 20;
// The top is trimmed only when it holds more than this.
constexpr int kTrimThreshold = 8 << 20;
// Blocks from this size on come straight from the system (a menu document,
// a whole movie file), so that one large block is not kept for good.
constexpr int kMmapThreshold = 4 << 20;
} // namespace

void HeapPolicy::apply() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_TOP_PAD, kTopPad);
#endif
}
