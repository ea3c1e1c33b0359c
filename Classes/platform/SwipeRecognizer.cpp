/*
 * Recognises a swipe by filtering the whole application's mouse events. A left press on the view
 * or a widget inside it stores the start point, and the next left release hands the end point to
 * finish, which measures the travel and emits the signal. The filter lets every event through.
 */
#include "SwipeRecognizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>

SwipeRecognizer::SwipeRecognizer(QWidget* view, Direction direction)
    : QObject(view), m_view(view), m_direction(direction) {
    // The application sees the touches of the view's buttons too, which a
    // filter on the view alone would miss.
    qApp->installEventFilter(this);
}

SwipeRecognizer::~SwipeRecognizer() {
    // qApp is null when the application object has gone before this one.
    if (qApp) qApp->removeEventFilter(this);
}

void SwipeRecognizer::setEnabled(bool enabled) {
    m_enabled = enabled;
    // A touch under way is forgotten, so its release reports nothing even if the recogniser is
    // enabled again by then.
    if (!enabled) m_down = false;
}

bool SwipeRecognizer::watches(QObject* receiver) const {
    if (!m_enabled || !m_view || !m_view->isVisible() || !receiver->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(receiver);
    return w == m_view || m_view->isAncestorOf(w);
}

bool SwipeRecognizer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A press a child ignores reaches its parents again: one touch.
        if (e->button() != Qt::LeftButton || !watches(watched) || (m_down && e->timestamp() == m_pressStamp)) break;
        m_down = true;
        m_pressStamp = e->timestamp();
        m_startGlobal = e->globalPosition();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The receiver is not checked here, since a drag may end outside the view. Clearing m_down
        // makes the same release, passed on to a parent, count once.
        if (e->button() != Qt::LeftButton || !m_down) break;
        m_down = false;
        finish(e->globalPosition());
        break;
    }
    default:
        break;
    }
    return false; // never takes a touch from the view
}

void SwipeRecognizer::finish(const QPointF& globalEnd) {
    if (!m_view) return;
    const QPointF d = globalEnd - m_startGlobal;
    // The travel along is signed and must point the right way. For Left, with the default limits,
    // going from (300, 100) to (230, 120) gives 70 along and 20 across, a swipe; the way back
    // gives -70 and fails.
    qreal along = 0, across = 0;
    switch (m_direction) {
    case Left: along = -d.x(), across = d.y(); break;
    case Right: along = d.x(), across = d.y(); break;
    case Up: along = -d.y(), across = d.x(); break;
    case Down: along = d.y(), across = d.x(); break;
    }
    if (along < m_minDistance || std::abs(across) > m_maxDeviation) return;
    Q_EMIT swiped(m_view->mapFromGlobal(m_startGlobal), m_view->mapFromGlobal(globalEnd));
}
