#pragma once
// Screen orientations numbered as the tablet platform numbers them, and the
// masks of allowed orientations. On a desktop the window's shape decides:
// wider than high is landscape.

#include <QSize>

namespace InterfaceOrientation {

enum Value {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
    FaceUp = 5,
    FaceDown = 6,
};

enum Mask {
    MaskPortrait = 1 << Portrait,
    MaskPortraitUpsideDown = 1 << PortraitUpsideDown,
    MaskLandscapeRight = 1 << LandscapeRight,
    MaskLandscapeLeft = 1 << LandscapeLeft,
    MaskAllPortrait = MaskPortrait | MaskPortraitUpsideDown,
    MaskAllLandscape = MaskLandscapeRight | MaskLandscapeLeft,
    MaskAll = MaskAllPortrait | MaskAllLandscape,
};

inline bool isLandscape(int o) { return o == LandscapeRight || o == LandscapeLeft; }
inline bool isPortrait(int o) { return o == Portrait || o == PortraitUpsideDown; }
inline bool maskContains(int mask, int o) { return o > 0 && o < 31 && (mask & (1 << o)) != 0; }

// The orientation a window of this size stands in.
inline int fromSize(const QSize& size) {
    return size.width() > size.height() ? LandscapeRight : Portrait;
}

} // namespace InterfaceOrientation
