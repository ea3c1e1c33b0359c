#include "Switch.h"

#include <QPainter>

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &Switch::valueChanged);
}

void Switch::setOn(bool on) {
    const QSignalBlocker block(this);
    setChecked(on);
    update();
}

QSize Switch::sizeHint() const { return QSize(51, 31); }

// A rounded track filling the frame with the knob at its end: the knob on
// the right over a green track when on, on the left over a grey one when off.
void Switch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    const bool on = isOn();
    QColor fill = on ? QColor(52, 199, 89) : QColor(229, 229, 234);
    if (!isEnabled()) fill.setAlphaF(0.5);
    p.setPen(on ? Qt::NoPen : QPen(QColor(200, 200, 206), 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);

    const qreal d = track.height() - 4;
    const qreal x = on ? track.right() - 2 - d : track.left() + 2;
    const QRectF knob(x, track.top() + 2, d, d);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(knob.translated(0, 1));
    p.setBrush(isDown() ? QColor(242, 242, 242) : Qt::white);
    p.drawEllipse(knob);
}
