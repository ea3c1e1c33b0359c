#pragma once
// A one-finger swipe in one direction over a view, like the tablet
// platform's swipe recogniser: it watches the touches of the view and of
// everything inside it without taking any of them (the view and its buttons
// still get their presses, moves and releases), and reports a swipe when
// the touch ends having travelled far enough along its direction and
// little across it. A mouse drag with the left button counts as a touch.

#include <QObject>
#include <QPointF>
#include <QPointer>

class QMouseEvent;
class QWidget;

class SwipeRecognizer : public QObject {
    Q_OBJECT
public:
    enum Direction { Left, Right, Up, Down };

    // Watches `view`; owned by it (a QObject child) unless reparented.
    SwipeRecognizer(QWidget* view, Direction direction);
    ~SwipeRecognizer() override;

    Direction direction() const { return m_direction; }
    QWidget* view() const { return m_view; }

    // Least travel along the direction, in points (default 50).
    void setMinimumDistance(qreal points) { m_minDistance = points; }
    qreal minimumDistance() const { return m_minDistance; }
    // Most travel across the direction, in points (default 40).
    void setMaximumDeviation(qreal points) { m_maxDeviation = points; }
    qreal maximumDeviation() const { return m_maxDeviation; }

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

Q_SIGNALS:
    // `start` and `end` are in the view's coordinates.
    void swiped(QPointF start, QPointF end);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool watches(QObject* receiver) const;
    void finish(const QPointF& globalEnd);

    QPointer<QWidget> m_view;
    Direction m_direction;
    qreal m_minDistance = 50.0;
    qreal m_maxDeviation = 40.0;
    bool m_enabled = true;
    bool m_down = false;
    QPointF m_startGlobal;
    quint64 m_pressStamp = 0;
};
