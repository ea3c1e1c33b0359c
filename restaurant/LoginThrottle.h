#pragma once
// Failed logins hold back the next tries, so that no password is guessed in
// minutes. A try comes from a source: the tablet identifier it sends and the
// address it comes from. The identifier travels in clear, so another machine
// may send it too; what that machine sends is counted under its own source
// and never holds back the tablet itself.
//
// Failures are counted per waiter from one source, per source over all its
// waiters, and per waiter over the sources it never logged in from. Once a
// count has used its free failures, every further failure locks that count's
// tries for a delay that doubles from the first delay up to the longest; a
// count without a failure for a while is forgotten. A locked try is refused
// unchecked, saying for how long.
//
// A try is counted in before its password is checked, not after: tries sent
// at once share the free failures left, and past them one try at a time is
// checked (the next waits for its outcome), so sending many at once checks
// no more than sending one, and good logins sent at once all go through.
// Passwords are checked a few at a time; the tries of a source a waiter has
// logged in from before have checks of their own, so a tablet of the house
// never waits behind the checks of strangers' guesses.
//
// Memory is bounded: the counts of sources, and of a waiter from one source,
// are kept up to a number each, beyond which the forgotten, then those not
// locked and failed longest ago, go first. The counts of waiters (staff that
// exist) are never pushed out, so no flood of tries under new identifiers or
// for unknown users gives a waiter its free tries back.

#include "ServerConfig.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class LoginThrottle {
public:
    struct Source {
        QString tablet, address;
    };

    // A try that was let through: it ends as a failure, a success, or (when
    // dropped unfinished, say on an error of the store) uncounted.
    class Try {
    public:
        Try(Try&& other) noexcept;
        Try& operator=(Try&&) = delete;
        ~Try();
        // Runs the password check among the checks of its kind.
        bool check(const std::function<bool()>& verify);
        void failed();
        void succeeded();

    private:
        friend class LoginThrottle;
        Try(LoginThrottle* throttle, QString pair, QString source, QString waiter, bool trusted)
            : m_throttle(throttle), m_pair(std::move(pair)), m_source(std::move(source)),
              m_waiter(std::move(waiter)), m_trusted(trusted) {}
        LoginThrottle* m_throttle;
        QString m_pair, m_source, m_waiter; // the counts it is in ("": none)
        bool m_trusted;
    };

    explicit LoginThrottle(const LoginLimits& limits);

    // The try counted in, or none with the refusal in *why. `waiter` is empty
    // for a user that does not exist; `known`: the waiter has logged in from
    // this source before; `trustedSource`: some waiter has.
    std::optional<Try> begin(const Source& source, const QString& waiter, bool known, bool trustedSource,
                             QString* why);

private:
    using Clock = std::chrono::steady_clock;
    struct Count {
        int failures = 0;
        int checking = 0; // tries counted in whose password is being checked
        Clock::time_point last, lockedUntil;
    };
    using Counts = QHash<QString, Count>;
    // A few password checks at once.
    class Gate {
    public:
        explicit Gate(int slots) : m_free(slots) {}
        void lock();
        void unlock();

    private:
        std::mutex m_mutex;
        std::condition_variable m_cv;
        int m_free;
    };

    // Why a try of this count may not go ahead yet: milliseconds it is locked
    // for, or (past the free failures, with a try being checked) the lock
    // that try leaves should it fail.
    struct Hold {
        qint64 lockedMs = 0, busyMs = 0;
    };
    Hold holdOf(Counts& counts, const QString& key, int free, Clock::time_point now);
    // The lock a count takes at this many failures (0: none yet).
    qint64 delayAt(int failures, int free) const;
    void fail(Counts& counts, const QString& key, int free, Clock::time_point now);
    // One try of the count is over; an empty count goes.
    void release(Counts& counts, const QString& key, bool forgetFailures);
    void makeRoom(Counts& counts, Clock::time_point now);
    bool stale(const Count& c, Clock::time_point now) const;
    void end(Try& t, int outcome);

    const LoginLimits m_limits;
    std::mutex m_mutex;
    std::condition_variable m_settled; // a try was checked
    Counts m_pairs, m_sources, m_waiters;
    Gate m_trustedChecks, m_otherChecks;
};
