// Touches on the form: its buttons first, then its tiles.

#include "VirtualForm.h"

#include "UIWelcomeViewController.h"
#include "VirtualButton.h"
#include "VirtualCaipShow.h"

namespace {

// The edges are left out, unlike QRectF::contains, so a point on the border two tiles share is in
// neither.
bool strictlyInside(const QRectF& r, const QPointF& p) {
    return p.x() > r.left() && p.x() < r.left() + r.width() && p.y() > r.top() && p.y() < r.top() + r.height();
}

} // namespace

void VirtualForm::onButtonDown(const QPointF& point, UIWelcomeViewController* w) {
    for (const auto& b : m_buttons)
        if (b->onButtonDown(point, w)) return;
}

void VirtualForm::onButtonUp(const QPointF& point, UIWelcomeViewController* w) {
    // The button that takes the release ends the touch: its function runs and no tile beneath it
    // is tried.
    for (const auto& b : m_buttons) {
        if (b->onButtonUp(point, w)) {
            onFunc(b.get(), w);
            return;
        }
    }
    // List order decides between overlapping tiles, as the first one holding the point returns.
    for (const auto& t : m_tiles) {
        if (!strictlyInside(t->imageFrame(), point)) continue;
        if (t->isShowBig()) t->showBigCaip();
        else t->selCaip();
        return;
    }
}
