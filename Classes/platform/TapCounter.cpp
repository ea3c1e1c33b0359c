/*
 * Numbers presses in a row: each is compared with the press just before it, not the first, and one
 * too late or too far restarts at 1.
 */
#include "TapCounter.h"

#include <QGuiApplication>
#include <QLineF>
#include <QStyleHints>

int TapCounter::interval() const {
    if (m_interval >= 0) return m_interval;
    return QGuiApplication::instance() ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 400;
}

int TapCounter::press(const QPointF& pos, qint64 msecs) {
    const bool again = m_count > 0 && msecs - m_last <= interval() && QLineF(pos, m_lastPos).length() <= kSlop;
    m_count = again ? m_count + 1 : 1;
    m_last = msecs;
    m_lastPos = pos;
    return m_count;
}
