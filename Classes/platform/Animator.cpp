/*
 * Runs groups of opacity and geometry changes and reports once when the whole group has ended.
 * Each animate() call makes a run, and each change that takes time becomes a part of it, entered
 * in one table under its view and property. A new change for the same key first cuts the old part
 * short, so a property has one animation at a time. Parts end by finishing, by being replaced or
 * by the destruction of their animation; the last one to end queues the run's callback.
 */
#include "Animator.h"

#include "ViewProps.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QPropertyAnimation>
#include <QTimer>
#include <memory>

namespace {

// One animate() call. pending counts its unfinished parts, plus one while the call is setting up.
// finished turns false for good as soon as one part is cut short. hasContext tells a context that
// has been destroyed from one that was never given.
struct RunState {
    QString name;
    Animator::Done done;
    QPointer<QObject> context;
    bool hasContext = false;
    int pending = 0;
    bool finished = true;
};

// view serves only as a table key and is never dereferenced, so it may outlive the widget. ended
// lets the finished and destroyed signals both report the same part while only the first counts.
struct PartState {
    std::shared_ptr<RunState> run;
    QPointer<QPropertyAnimation> anim;
    const QWidget* view = nullptr;
    int kind = 0;
    QRect targetFrame;
    bool ended = false;
};

using Key = QPair<const QWidget*, int>;

bool g_instant = false;

QHash<Key, std::shared_ptr<PartState>>& parts() {
    static QHash<Key, std::shared_ptr<PartState>> p;
    return p;
}

// Receiver of queued end callbacks; lives as long as the application.
QObject* core() {
    static QPointer<QObject> obj;
    if (!obj) {
        obj = new QObject(QCoreApplication::instance());
    }
    return obj;
}

void deliver(const std::shared_ptr<RunState>& run) {
    if (!run->done) return;
    QMetaObject::invokeMethod(
        core(),
        [run] {
            // Checked when the queued call runs, since the context may go away after the run has
            // ended.
            if (run->hasContext && !run->context) return;
            // Moved out and cleared before the call, so it can't run twice and its captures are
            // released afterwards.
            auto done = std::move(run->done);
            run->done = nullptr;
            if (done) done(run->name, run->finished);
        },
        Qt::QueuedConnection);
}

void endPart(const std::shared_ptr<PartState>& part, bool finished) {
    if (part->ended) return;
    part->ended = true;
    const Key key(part->view, part->kind);
    auto it = parts().find(key);
    if (it != parts().end() && it.value() == part) parts().erase(it);
    if (!finished) part->run->finished = false;
    if (--part->run->pending == 0) deliver(part->run);
}

void cancelPart(const Key& key) {
    auto it = parts().find(key);
    if (it == parts().end()) return;
    std::shared_ptr<PartState> old = it.value();
    parts().erase(it);
    // Ended before the animation is stopped, so signals from stopping or deleting it find the part
    // already counted as cut short.
    endPart(old, false);
    if (old->anim) {
        old->anim->stop();
        old->anim->deleteLater();
    }
}

// The animation as the run's part for the key, until it finishes or goes away.
std::shared_ptr<PartState> addPart(const std::shared_ptr<RunState>& run, const Key& key, QPropertyAnimation* anim,
                                   const QRect& targetFrame = {}) {
    auto part = std::make_shared<PartState>();
    part->run = run;
    part->anim = anim;
    part->view = key.first;
    part->kind = key.second;
    part->targetFrame = targetFrame;
    parts().insert(key, part);
    ++run->pending;
    QObject::connect(anim, &QObject::destroyed, core(), [part] { endPart(part, false); });
    return part;
}

QGraphicsOpacityEffect* opacityEffect(QWidget* view) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        // A new effect has Qt's default opacity of 0.7; without this the view would jump before
        // fading.
        effect->setOpacity(1.0);
        view->setGraphicsEffect(effect);
    }
    return effect;
}

} // namespace

void Animator::setInstant(bool instant) { g_instant = instant; }
bool Animator::isInstant() { return g_instant; }

void Animator::animate(const QString& name, int durationMs, const QList<Change>& changes, QObject* context,
                       Done done, QEasingCurve::Type curve) {
    auto run = std::make_shared<RunState>();
    run->name = name;
    run->done = std::move(done);
    run->context = context;
    run->hasContext = context != nullptr;
    run->pending = 1; // held until every part is set up
    const bool instant = g_instant || durationMs <= 0;

    for (const Change& c : changes) {
        QWidget* view = c.view.data();
        if (!view) continue;
        const Key key(view, c.kind);
        // Two changes of the same property of one view in a single list also meet here: the later
        // one wins, and the run reports finished as false.
        cancelPart(key);

        if (c.kind == Change::Alpha) {
            if (instant) {
                ViewProps::setAlpha(view, c.alpha);
                continue;
            }
            ViewProps::setAlphaValue(view, c.alpha);
            QGraphicsOpacityEffect* effect = opacityEffect(view);
            // The animation lives with the effect: replacing the effect ends it.
            auto* anim = new QPropertyAnimation(effect, "opacity", effect);
            // A stopped animation leaves its value in place, so a replacement starts from what is
            // on screen.
            anim->setStartValue(effect->opacity());
            anim->setEndValue(ViewProps::alpha(view));
            anim->setDuration(durationMs);
            anim->setEasingCurve(curve);
            const auto part = addPart(run, key, anim);
            QPointer<QWidget> guard(view);
            QObject::connect(anim, &QAbstractAnimation::finished, core(), [part, anim, guard] {
                endPart(part, true);
                anim->deleteLater();
                // Drop the effect once fully opaque again, from the main loop
                // so the animation is not deleted under its own signal.
                QTimer::singleShot(0, core(), [guard] {
                    // By now a new fade may have started or the alpha may have changed; in both
                    // cases the effect is still needed.
                    if (guard && ViewProps::alpha(guard) >= 1.0 && !parts().contains(Key(guard, Change::Alpha)))
                        ViewProps::setAlpha(guard, 1.0);
                });
            });
            anim->start();
        } else {
            if (instant) {
                view->setGeometry(c.frame);
                continue;
            }
            auto* anim = new QPropertyAnimation(view, "geometry", view);
            anim->setStartValue(view->geometry());
            anim->setEndValue(c.frame);
            anim->setDuration(durationMs);
            anim->setEasingCurve(curve);
            const auto part = addPart(run, key, anim, c.frame);
            QObject::connect(anim, &QAbstractAnimation::finished, core(), [part, anim] {
                endPart(part, true);
                anim->deleteLater();
            });
            anim->start();
        }
    }
    // Gives up the setup hold. With two animated parts pending goes 1, 2, 3 and here back to 2;
    // with none, as in instant mode, it reaches 0 and the callback is queued now.
    if (--run->pending == 0) deliver(run);
}

QRect Animator::frameOf(const QWidget* view) {
    if (!view) return {};
    auto it = parts().constFind(Key(view, Change::Frame));
    return it != parts().constEnd() ? it.value()->targetFrame : view->geometry();
}

bool Animator::isAnimating(const QWidget* view) {
    return parts().contains(Key(view, Change::Alpha)) || parts().contains(Key(view, Change::Frame));
}

// Counts properties, not views: a view that fades and moves at once counts as two.
int Animator::runningCount() { return int(parts().size()); }
