#pragma once
// Counts taps made in quick succession at about the same place, like the
// tablet platform's tap count: 1 for a single tap, 2 for a double tap...

#include <QPointF>
#include <QtGlobal>

class TapCounter {
public:
    // Registers a touch-down at `pos` at time `msecs`; answers its tap count.
    int press(const QPointF& pos, qint64 msecs);
    int count() const { return m_count; }
    void reset() { m_count = 0; }

    void setInterval(int msecs) { m_interval = msecs; }
    int interval() const;
    static constexpr qreal kSlop = 24.0;

private:
    int m_count = 0;
    qint64 m_last = 0;
    QPointF m_lastPos;
    int m_interval = -1; // the desktop's double-click interval
};
