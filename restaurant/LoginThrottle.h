#pragma once
// Failed logins hold back the next tries, so that no password is guessed in
// minutes. A try comes from a source: the tablet identifier it sends and the
// address it comes from. The identifier travels in clear, so another machine
// may send it too; what that machine sends is counted under its own source
// and never holds back the tablet itself.
//
// Failures are counted per waiter from one source, per source over all its
// waiters, and per waiter from one address over the identifiers it never
// logged in under there. Every count is of one address: what a stranger
// sends never holds a waiter back on another machine, nor on its own tablet
// once that has a new address. Once a count has used its free failures,
// every further failure locks that count's tries for a delay that doubles
// from the first delay up to the longest; a count without a failure for a
// while is forgotten. A locked try is refused unchecked, saying for how long.
//
// A try is counted in before its password is checked, not after: tries sent
// at once share the free failures left, and past them one try at a time is
// checked (the next waits for its outcome), so sending many at once checks
// no more than sending one, and good logins sent at once all go through.
//
// Passwords are checked a few at a time, and one at a time per address
// whether they turn out good or wrong, in the order they came, an address
// with none under way first: a client that floods the server with logins,
// good or not, has one check under way at a time, and a tablet's login waits
// at most for the checks already running. The tries of the house's pool
// (LoginHandler says which) are let in before the others and have all the
// slots; the others have a few of them.
//
// Memory is bounded: each kind of count is kept up to a number, beyond
// which the forgotten, then those not locked and failed longest ago, go
// first. A count is a fixed-size digest of its key and its figures, in a
// memory pool of the throttle's own that the counts that go leave to the
// next: about 100 bytes a count, whatever the identifiers sent, all taken
// when the counts first reach their bound and never more.

#include "ServerConfig.h"

#include <QString>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class LoginThrottle {
public:
    struct Source {
        QString tablet, address;
    };
    using Key = std::array<quint64, 2>; // a digest of what is counted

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
        Try(LoginThrottle* throttle, std::optional<Key> pair, Key source, std::optional<Key> waiter,
            QString address, bool house)
            : m_throttle(throttle), m_pair(pair), m_source(source), m_waiter(waiter), m_address(std::move(address)),
              m_house(house) {}
        LoginThrottle* m_throttle;
        std::optional<Key> m_pair, m_source, m_waiter; // the counts it is in
        QString m_address;
        bool m_house;
    };

    explicit LoginThrottle(const LoginLimits& limits);

    // The try counted in, or none with the refusal in *why. `waiter` is empty
    // for a user that does not exist; `known`: the waiter has logged in from
    // this source before; `housePool`: its check runs in the house's pool.
    std::optional<Try> begin(const Source& source, const QString& waiter, bool known, bool housePool,
                             QString* why);

    // Counts kept now, of all kinds (for tests of the bound).
    qsizetype countsKept();

private:
    using Clock = std::chrono::steady_clock;
    struct Count {
        int failures = 0;
        int checking = 0; // tries counted in whose password is being checked
        Clock::time_point last, lockedUntil;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return size_t(k[0]); }
    };
    using Counts = std::pmr::unordered_map<Key, Count, KeyHash>;

    // The password checks: a few at once, one per address, in turn.
    class Checks {
    public:
        Checks(int slots, int otherSlots) : m_slots(slots), m_otherSlots(otherSlots) {}
        void run(bool house, const QString& address, const std::function<void()>& check);

    private:
        struct Ticket {
            bool house;
            QString address;
            bool granted = false;
        };
        // Under m_mutex: lets in the tickets that may run now.
        void grant();

        std::mutex m_mutex;
        std::condition_variable m_cv;
        std::list<Ticket*> m_waiting;   // in the order they came
        std::list<QString> m_running;   // the addresses of the checks under way
        int m_slots, m_otherSlots;      // free slots: in all, and of the others
    };

    // Why a try of this count may not go ahead yet: milliseconds it is locked
    // for, or (past the free failures, with a try being checked) the lock
    // that try leaves should it fail.
    struct Hold {
        qint64 lockedMs = 0, busyMs = 0;
    };
    Key key(char kind, const QString& a, const QString& b = QString(), const QString& c = QString()) const;
    Hold holdOf(Counts& counts, const Key& key, int free, Clock::time_point now);
    // The lock a count takes at this many failures (0: none yet).
    qint64 delayAt(int failures, int free) const;
    void fail(Counts& counts, const std::optional<Key>& key, int free, Clock::time_point now);
    // One try of the count is over; an empty count goes.
    void release(Counts& counts, const std::optional<Key>& key, bool forgetFailures);
    void makeRoom(Counts& counts, Clock::time_point now);
    // The counts that may go, in the order they go: kept from one making of
    // room to the next, since a large block taken and freed by each thread
    // in turn stays with each thread's heap.
    struct Candidate {
        bool locked;
        Clock::time_point last;
        Key key;
    };
    std::vector<Candidate> m_candidates;
    bool stale(const Count& c, Clock::time_point now) const;
    void end(Try& t, int outcome);

    const LoginLimits m_limits;
    QByteArray m_salt; // keys are digests under a secret of the process
    std::mutex m_mutex;
    std::condition_variable m_settled; // a try was checked
    std::pmr::unsynchronized_pool_resource m_memory; // under m_mutex, like the counts
    Counts m_pairs, m_sources, m_waiters;
    Checks m_checks;
};
