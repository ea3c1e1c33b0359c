#pragma once
// Page turns over a view: the curl up and down of a page and the flip of a
// whole view, 0.4 s, drawn from a snapshot of the view before and after the
// change. The end callback follows the Animator's rules: it runs exactly once,
// from the main loop, with the turn's name and whether it ran to its end (NO
// when a later turn over the same view or the view's destruction cut it
// short); the instant switch of the Animator makes the turn immediate.
//
// The turn lies over the view as a child that lets touches through: whether
// touches stay off until it ends is the caller's choice (use the callback).

#include "Animator.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QVariantAnimation;

class PageTurn : public QWidget {
    Q_OBJECT
public:
    enum Kind {
        CurlUp,       // the old page lifts from the bottom corner and curls away upwards
        CurlDown,     // the new page curls down over the old one
        FlipFromLeft, // the whole view turns over about its vertical axis, left edge first
        FlipFromRight,
    };
    static constexpr int kDurationMs = 400;

    // Snapshots `host`, runs `change` (the caller swaps, adds, removes or
    // refills views there; it may delete the old page), snapshots `host`
    // again and turns from the first picture to the second. Answers the
    // running turn, or nullptr when it was immediate (instant switch, no
    // host, host not visible).
    static PageTurn* run(QWidget* host, Kind kind, const QString& name, const std::function<void()>& change,
                         QObject* context = nullptr, Animator::Done done = {});
    // The common case: `newPage` (a child of `host`) is shown and raised, and
    // `oldPage` hidden; either may be null.
    static PageTurn* run(QWidget* host, QWidget* oldPage, QWidget* newPage, Kind kind, const QString& name,
                         QObject* context = nullptr, Animator::Done done = {});

    // The turn running over `host`, if any.
    static PageTurn* running(const QWidget* host);
    static int runningCount();

    ~PageTurn() override;

    Kind kind() const { return m_kind; }
    QString name() const { return m_name; }
    // 0 at the start, 1 at the end (before easing).
    qreal progress() const { return m_progress; }

    // Tests: stop the clock and show the turn at a point between 0 and 1.
    void pause();
    void setProgress(qreal progress);
    // Ends the turn now, as if it had run to its end.
    void finish();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PageTurn(QWidget* host, Kind kind, const QString& name, const QImage& from, const QImage& to,
             QObject* context, Animator::Done done);
    void end(bool finished);
    void paintCurl(QPainter& p, const QImage& flat, const QImage& lifted, qreal t);
    void paintFlip(QPainter& p, qreal t);

    Kind m_kind;
    QString m_name;
    QImage m_from, m_to;
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    Animator::Done m_done;
    QVariantAnimation* m_anim = nullptr;
    qreal m_progress = 0;
    bool m_ended = false;
};
