#pragma once
// The overlay area in points: 1024 x 748 in landscape, 768 x 1004 in
// portrait. Both are 0 until the root's first orientation pass; only the
// orientation pass sets them. Main thread only.

extern int s_width;
extern int s_height;
