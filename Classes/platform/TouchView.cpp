/*
 * Turns left-button mouse events into touches. Each handler calls a virtual touches method whose
 * base version emits the signal, so an override that does not call the base silences it. m_down
 * links press, moves and release; moves without a press are dropped.
 */
#include "TouchView.h"

#include <QMouseEvent>

TouchView::TouchView(QWidget* parent) : QWidget(parent) {}

void TouchView::touchesBegan(const QPointF& pos, int tapCount) { Q_EMIT touchBegan(pos, tapCount); }
void TouchView::touchesMoved(const QPointF& pos) { Q_EMIT touchMoved(pos); }
void TouchView::touchesEnded(const QPointF& pos, int tapCount) { Q_EMIT touchEnded(pos, tapCount); }

void TouchView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_down = true;
    const int taps = m_taps.press(e->position(), e->timestamp());
    touchesBegan(e->position(), taps);
}

// A quick second press arrives as a double click instead of a press.
void TouchView::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void TouchView::mouseMoveEvent(QMouseEvent* e) {
    if (m_down) touchesMoved(e->position());
}

void TouchView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !m_down) return;
    m_down = false;
    // Reports the count that the matching press registered.
    touchesEnded(e->position(), m_taps.count());
}
