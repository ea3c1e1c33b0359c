#pragma once
// Hands work to the main thread, where every view lives. Callers on other
// threads (a listener thread, an exchange's worker) use this instead of
// touching views.

#include <QObject>
#include <functional>

namespace MainThread {

bool isCurrent();
// Queues `fn` on the thread of `context` (the main thread for views); it is
// dropped when `context` is destroyed first.
void post(QObject* context, std::function<void()> fn);
// Runs `fn` now when already on the context's thread, else queues it.
void run(QObject* context, std::function<void()> fn);

} // namespace MainThread
