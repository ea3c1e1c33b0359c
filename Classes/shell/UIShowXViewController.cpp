/*
 * Shows one text in either of two bubbles that fill the same area, one with its tail at the bottom
 * and one with it at the top. The constructor builds both bubbles with their labels, and the up
 * flag then decides which bubble is visible and which label takes the next message. So setUpDowm
 * has to run before setMessage: switching later shows the other label, and the text does not move
 * with it.
 */
#include "UIShowXViewController.h"

#include "FitLabel.h"
#include "PlatformFont.h"
#include "UIShowXOwner.h"
#include "ViewProps.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// Both the height of the strip kept free for the tail and half the width of the tail's base.
constexpr int kTail = 14;

// A rounded bubble with a tail at the bottom (pointing down) or the top.
class Bubble : public QWidget {
public:
    Bubble(bool tailDown, QWidget* parent) : QWidget(parent), m_tailDown(tailDown) {
        setAttribute(Qt::WA_TranslucentBackground);
        ViewProps::setUserInteractionEnabled(this, false);
    }
    // The rounded part without the tail strip: a 320 x 150 bubble with its tail down gives a body
    // of 318 x 135 starting at (1, 1).
    QRect body() const {
        return m_tailDown ? rect().adjusted(1, 1, -1, -kTail) : rect().adjusted(1, kTail, -1, -1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF b = QRectF(body()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(b, 12, 12);
        QPainterPath tail;
        const qreal cx = b.center().x();
        if (m_tailDown) {
            // The base lies one pixel inside the body, so the two shapes overlap and united()
            // yields a single outline with no line across the base.
            tail.moveTo(cx - kTail, b.bottom() - 1);
            tail.lineTo(cx, b.bottom() + kTail - 1);
            tail.lineTo(cx + kTail, b.bottom() - 1);
        } else {
            tail.moveTo(cx - kTail, b.top() + 1);
            tail.lineTo(cx, b.top() - kTail + 1);
            tail.lineTo(cx + kTail, b.top() + 1);
        }
        tail.closeSubpath();
        path = path.united(tail);
        p.fillPath(path, QColor(255, 253, 240));
        p.setPen(QPen(QColor(196, 150, 60), 1.5));
        p.drawPath(path);
    }

private:
    bool m_tailDown;
};

// Reads the body's size once, so the bubble needs its final geometry before this call.
QLabel* bubbleLabel(Bubble* bubble) {
    auto* label = new FitLabel(bubble);
    label->setGeometry(bubble->body().adjusted(12, 8, -12, -8));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFont(PlatformFont::system(16));
    label->setStyleSheet(QStringLiteral("color: #3a2a10; background: transparent;"));
    ViewProps::setUserInteractionEnabled(label, false);
    return label;
}

} // namespace

UIShowXViewController::UIShowXViewController(QWidget* parent) : TouchView(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(kWidth, kHeight);
    auto* upper = new Bubble(true, this);
    auto* lower = new Bubble(false, this);
    upper->setGeometry(0, 0, kWidth, kHeight);
    lower->setGeometry(0, 0, kWidth, kHeight);
    m_view1 = upper;
    m_view2 = lower;
    m_label1 = bubbleLabel(upper);
    m_label2 = bubbleLabel(lower);
    setUpDowm(false);
}

void UIShowXViewController::setUpDowm(bool up) {
    m_up = up;
    m_view1->setVisible(up);
    m_view2->setVisible(!up);
}

void UIShowXViewController::setMessage(const QString& text) { (m_up ? m_label1 : m_label2)->setText(text); }

void UIShowXViewController::touchesEnded(const QPointF& pos, int tapCount) {
    TouchView::touchesEnded(pos, tapCount);
    // A touch may start here and end elsewhere, which does not count. The call to the owner stays
    // last because clearShow removes the pop-up.
    if (rect().contains(pos.toPoint()) && m_lastViewController) m_lastViewController->clearShow();
}
