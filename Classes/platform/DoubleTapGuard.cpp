#include "DoubleTapGuard.h"

#include "TapCounter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QStyleHints>

void DoubleTapGuard::install() {
    static QPointer<DoubleTapGuard> guard;
    if (guard || !qApp) return;
    guard = new DoubleTapGuard(qApp);
    qApp->installEventFilter(guard);
}

bool DoubleTapGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    // Touches come from the window system; events a program sends itself pass.
    if (!watched->isWidgetType() || !event->spontaneous()) return false;
    auto* e = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseMove) return m_swallowing;
    if (type == QEvent::MouseButtonRelease) {
        // The finger lifts: the swallowed tap ends (a swallowed event goes to no parent either).
        if (e->button() != Qt::LeftButton || !m_swallowing) return false;
        m_swallowing = false;
        return true;
    }
    if (e->button() != Qt::LeftButton) return false;

    auto* widget = static_cast<QWidget*>(watched);
    const bool handedOn = type == m_lastType && e->timestamp() == m_lastTime && m_lastReceiver &&
                          m_lastReceiver->isWidgetType() &&
                          widget->isAncestorOf(static_cast<QWidget*>(m_lastReceiver.data()));
    if (handedOn) return m_swallowing;
    // The second tap may come as a press and then a double click to the
    // same control, or as a double click alone.
    const bool sameTapAgain = type == QEvent::MouseButtonDblClick && m_lastType == QEvent::MouseButtonPress &&
                              e->timestamp() == m_lastTime && m_lastReceiver == watched;
    m_lastReceiver = watched;
    m_lastType = type;
    m_lastTime = e->timestamp();
    if (sameTapAgain) return m_swallowing;

    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const bool secondTap =
        type == QEvent::MouseButtonDblClick ||
        (m_hasFirst && e->timestamp() >= m_firstTime && e->timestamp() - m_firstTime <= quint64(interval) &&
         QLineF(e->globalPosition(), m_firstAt).length() <= TapCounter::kSlop);
    if (secondTap && m_first != widget) {
        m_swallowing = true;
        m_hasFirst = false;
        return true;
    }
    m_swallowing = false;
    if (!secondTap) {
        m_first = widget;
        m_firstAt = e->globalPosition();
        m_firstTime = e->timestamp();
        m_hasFirst = true;
    }
    return false;
}
