#pragma once
// Named view animations with an end callback, like the tablet platform's:
// the model value (alpha, frame) takes its target at once for readers, the
// screen shows the change over the duration, and the end callback runs
// exactly once, from the main loop, with the animation's name and whether it
// ran to its end (NO when a later animation of the same property or the
// view's destruction cut it short). Tests switch every duration to 0; the
// callbacks still arrive from the main loop.

#include <QEasingCurve>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>

class Animator {
public:
    using Done = std::function<void(const QString& name, bool finished)>;

    struct Change {
        enum Kind { Alpha, Frame };
        QPointer<QWidget> view;
        Kind kind = Alpha;
        qreal alpha = 1.0;
        QRect frame;
    };
    static Change alpha(QWidget* view, qreal value) { return {view, Change::Alpha, value, {}}; }
    static Change frame(QWidget* view, const QRect& rect) { return {view, Change::Frame, 1.0, rect}; }

    // Starts one animation of several changes. `done` is dropped when a
    // given `context` is gone by the time it would run.
    static void animate(const QString& name, int durationMs, const QList<Change>& changes,
                        QObject* context = nullptr, Done done = {},
                        QEasingCurve::Type curve = QEasingCurve::InOutQuad);

    // Every duration becomes 0 (tests).
    static void setInstant(bool instant);
    static bool isInstant();

    // The frame a view is moving to, or its geometry when it is not moving.
    static QRect frameOf(const QWidget* view);
    static bool isAnimating(const QWidget* view);
    // Animations running now (all views).
    static int runningCount();
};
