/*
 * Scales a picture by its tighter side; one without a positive width and height gets the whole
 * frame.
 */
#include "NSStaticUnit.h"

#include <cmath>

QRectF NSStaticUnit::getCaipICGRect(const QSizeF& picture, const QRectF& frame) {
    const float w = float(picture.width()), h = float(picture.height());
    if (!(w > 0) || !(h > 0)) return frame;
    const float W = float(frame.width()), H = float(frame.height());
    float rw, rh;
    // 200x100 in 100x100: 2 > 1, so 100x50, 25 down.
    if (w / W > h / H) {
        rw = W;
        rh = h / (w / W);
    } else {
        rw = w / (h / H);
        rh = H;
    }
    return QRectF(frame.x() + (W - rw) / 2, frame.y() + (H - rh) / 2, rw, rh);
}
