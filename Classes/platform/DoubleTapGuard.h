#pragma once
// A double tap is one gesture on one place: its second tap belongs to the
// control the first tap touched. When the first tap took that control away
// (an alert answered) or put another in its place (an alert opened over
// it), the second tap touches nothing: it neither answers the new control at
// once nor reaches a control that lay beneath the old one. A second tap on
// the same control reaches it (a picture enlarged by a double tap, a key
// typed twice). Watches the whole application; install() once.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <QtGlobal>

class DoubleTapGuard : public QObject {
public:
    // Idempotent; the guard lives as long as the application.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DoubleTapGuard(QObject* parent) : QObject(parent) {}

    QPointer<QWidget> m_first; // the control the last first tap pressed
    QPointF m_firstAt;         // where, on the screen
    quint64 m_firstTime = 0;   // when (the event's time stamp)
    bool m_hasFirst = false;
    bool m_swallowing = false; // a second tap is under way: its events go nowhere
    // The last press seen, to tell a press a child ignored (handed on to its
    // parents) from a new one.
    QPointer<QObject> m_lastReceiver;
    int m_lastType = 0;
    quint64 m_lastTime = 0;
};
