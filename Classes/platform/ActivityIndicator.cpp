/*
 * Draws a busy wheel and turns it with a timer: each tick advances a step counter and asks for a
 * repaint, and painting derives the picture from that counter and the timer's state. Stopping
 * keeps the count, so a later start goes on from the same spoke.
 */
#include "ActivityIndicator.h"

#include "ViewProps.h"

#include <QPainter>
#include <QPainterPath>

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent) {
    ViewProps::setUserInteractionEnabled(this, false);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        ++m_steps;
        update();
    });
}

void ActivityIndicator::startAnimating() {
    m_timer.start();
    update();
}

void ActivityIndicator::stopAnimating() {
    m_timer.stop();
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath plate;
    plate.addRoundedRect(r, r.width() * 0.22, r.height() * 0.22);
    p.fillPath(plate, QColor(0, 0, 0, 150));

    const qreal side = qMin(r.width(), r.height());
    const qreal outer = side * 0.40, inner = side * 0.20;
    p.translate(r.center());
    const int head = m_steps % 12;
    for (int i = 0; i < 12; ++i) {
        // The spoke at the head is brightest; the trail fades behind it.
        const int age = (head - i + 12) % 12;
        // With the head at spoke 2, that spoke has age 0 and alpha 255, spoke 1 has 237, and spoke
        // 3 has age 11 and alpha 57. A stopped wheel draws its spokes evenly at 120.
        QPen pen(QColor(255, 255, 255, isAnimating() ? 255 - age * 18 : 120));
        pen.setWidthF(qMax<qreal>(2.0, side * 0.08));
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.save();
        p.rotate(i * 30.0);
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        p.restore();
    }
}
