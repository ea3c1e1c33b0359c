#pragma once
// Failed logins hold back the next tries, so that no password is guessed in
// minutes. Failures are counted per waiter on one tablet, per tablet over all
// its waiters, and per waiter over the tablets that waiter never logged in
// on. Once a count reaches its free failures, every further failure locks
// that count's tries for a delay that doubles from the first delay up to the
// longest; a count without a failure for a quarter of an hour is forgotten.
// A locked try is refused unchecked. A good login on another tablet is never
// held back: a tablet counts only its own failures, and a waiter's count
// over all tablets spares the tablets where the waiter logged in before.

#include "ServerConfig.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>

class LoginThrottle {
public:
    explicit LoginThrottle(const LoginLimits& limits);

    // Why this try must wait, with the seconds left ("" when it may go ahead).
    // `known`: the waiter has logged in on this tablet before.
    QString refusal(const QString& tablet, const QString& waiter, bool known);
    // A refused password (an empty waiter: a user that does not exist).
    void failed(const QString& tablet, const QString& waiter, bool known);
    // A good login forgets the waiter's failures on that tablet.
    void succeeded(const QString& tablet, const QString& waiter);

private:
    using Clock = std::chrono::steady_clock;
    struct Count {
        int failures = 0;
        Clock::time_point last, lockedUntil;
    };
    void count(const QString& key, int free, Clock::time_point now);
    // Milliseconds the key is still locked (0: not locked).
    qint64 lockedFor(const QString& key, Clock::time_point now) const;
    void forgetOld(Clock::time_point now);

    const LoginLimits m_limits;
    std::mutex m_mutex;
    QHash<QString, Count> m_counts;
};
