#pragma once
// A blocking call that does not block the screen: the work runs on a worker
// thread while the main thread waits in a local event loop, so timers,
// queued calls and painting go on (busy indicator, toasts) while user input
// is swallowed. Calls are serialised: one runs at a time; a second one (a
// timer firing during the wait, another thread) waits for the first to end.

#include <functional>

class WorkerCall {
public:
    // Returns when `work` has run. An exception thrown by the work is
    // rethrown here. Off the main thread, or without an application, the
    // work runs on the calling thread (still one at a time).
    static void run(const std::function<void()>& work);

    // Main-thread waits in progress (nested calls count each).
    static int waitingCount();
};
