/*
 * Draws a text centred on a dark, partly see-through plate and reports touches that end on it. A
 * new text and a resize both lead to fitText, which picks the font size for the label's current
 * box. A touch goes out first as the touched signal, then to the stored callback.
 */
#include "UIMessageShowViewController.h"

#include "FitLabel.h"
#include "PlatformFont.h"
#include "ViewProps.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
constexpr int kPad = 12;
constexpr int kLargest = 20;
constexpr int kSmallest = 11;
} // namespace

UIMessageShowViewController::UIMessageShowViewController(QWidget* parent) : TouchView(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    m_messageLabel = new FitLabel(this);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    ViewProps::setUserInteractionEnabled(m_messageLabel, false);
    m_messageLabel->setFont(PlatformFont::boldSystem(kLargest));
}

void UIMessageShowViewController::showMessage(const QString& text) {
    m_messageLabel->setText(text);
    fitText();
}

QString UIMessageShowViewController::message() const { return m_messageLabel->text(); }

void UIMessageShowViewController::resizeEvent(QResizeEvent*) {
    // A toast of 300 by 100 leaves the label 300 - 24 = 276 by 100 - 12 = 88.
    m_messageLabel->setGeometry(rect().adjusted(kPad, kPad / 2, -kPad, -kPad / 2));
    fitText();
}

// A long text gets a smaller font rather than being cut off.
void UIMessageShowViewController::fitText() {
    const QRect box = m_messageLabel->geometry();
    if (box.width() <= 0 || box.height() <= 0) return;
    const QString text = m_messageLabel->text();
    // Tries 20 down to 11 and takes the first size whose wrapped text fits the height. Size 11 is
    // taken even if the text is still too tall.
    for (int size = kLargest; size >= kSmallest; --size) {
        const QFont f = PlatformFont::boldSystem(size);
        const QRect need = QFontMetrics(f).boundingRect(QRect(0, 0, box.width(), 10000),
                                                        Qt::AlignCenter | Qt::TextWordWrap, text);
        if (need.height() <= box.height() || size == kSmallest) {
            m_messageLabel->setFont(f);
            break;
        }
    }
}

void UIMessageShowViewController::touchesEnded(const QPointF& pos, int tapCount) {
    TouchView::touchesEnded(pos, tapCount);
    // A touch that slid off the toast before ending does not count.
    if (!rect().contains(pos.toPoint())) return;
    QPointer<UIMessageShowViewController> self(this);
    Q_EMIT touched();
    // A slot on touched may delete the toast, so the guard is checked before the member is read.
    if (self && m_onTouched) m_onTouched();
}

void UIMessageShowViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    // The half-pixel inset keeps the one-pixel outline inside the widget.
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(plate, QColor(24, 24, 28, 225));
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawPath(plate);
}
