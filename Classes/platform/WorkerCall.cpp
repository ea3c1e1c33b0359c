#include "WorkerCall.h"

#include "MainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Recursive: work that itself makes a call (on its worker) must not deadlock.
std::recursive_mutex g_callMutex;
int g_waiting = 0;

bool isUserInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

// Swallows user input while the main thread waits: taps made on a busy
// screen must not run later, when the screen may have changed.
class InputBlocker : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override { return isUserInput(e->type()); }
};

} // namespace

int WorkerCall::waitingCount() { return g_waiting; }

void WorkerCall::run(const std::function<void()>& work) {
    if (!work) return;
    if (!MainThread::isCurrent()) {
        std::lock_guard<std::recursive_mutex> lock(g_callMutex);
        work();
        return;
    }

    std::exception_ptr error;
    QEventLoop loop;
    QPointer<QEventLoop> loopGuard(&loop);
    std::atomic<bool> done{false};

    // The worker takes the lock, so a nested call made from the main loop
    // during the wait queues behind the running one without blocking the
    // main thread.
    std::thread worker([&] {
        {
            std::lock_guard<std::recursive_mutex> lock(g_callMutex);
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
        }
        done = true;
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });

    InputBlocker blocker;
    QCoreApplication::instance()->installEventFilter(&blocker);
    ++g_waiting;
    while (!done) loop.exec();
    --g_waiting;
    QCoreApplication::instance()->removeEventFilter(&blocker);
    worker.join();
    // The quit queued by the worker may still be pending on the loop object;
    // drop it before the loop goes away.
    QCoreApplication::removePostedEvents(&loop);
    if (error) std::rethrow_exception(error);
}
