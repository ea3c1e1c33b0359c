#pragma once
#include <QRectF>
#include <QSizeF>

class NSStaticUnit {
public:
    // The largest rectangle with the picture's proportions that fits the frame, centred.
    static QRectF getCaipICGRect(const QSizeF& picture, const QRectF& frame);
};
