/*
 * Chooses between a direct call and a queued one by comparing the current thread with the one the
 * context object lives in.
 */
#include "MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace MainThread {

bool isCurrent() {
    // Before the application object exists the answer is false, on whichever thread.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void post(QObject* context, std::function<void()> fn) {
    if (!context || !fn) return;
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

void run(QObject* context, std::function<void()> fn) {
    if (!context || !fn) return;
    if (QThread::currentThread() == context->thread())
        fn();
    else
        post(context, std::move(fn));
}

} // namespace MainThread
