/*
 * Limits login tries by counting failures under salted digests and by queueing the password
 * checks. A caller takes a Try from begin(), which counts it in, runs check() on it, then reports
 * failed() or succeeded(); a Try destroyed without a report is taken off its counts again. The
 * three count maps share one mutex, and every ended try wakes those waiting in begin(). Checks has
 * a mutex of its own, and neither is held while a password is verified.
 */
#include "LoginThrottle.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Rounds up, so 1 ms left reads as 1 second and 1001 ms as 2; a refusal never says 0 seconds.
int wholeSeconds(qint64 ms) {
    return int((ms + 999) / 1000);
}

// hardware_concurrency() may return 0 when the number is unknown, hence the floor of 1.
int processors() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

enum Outcome { Dropped, Failed, Succeeded };

} // namespace

// Without a configured number, 8 processors give 8 slots, 4 of them open to the others; a single
// processor gives 2 and 1, so one slot stays for the house.
LoginThrottle::LoginThrottle(const LoginLimits& limits)
    : m_limits(limits), m_pairs(&m_memory), m_sources(&m_memory), m_waiters(&m_memory),
      m_checks(std::max(2, processors()),
               limits.checksAtOnce > 0 ? limits.checksAtOnce : std::max(1, processors() / 2)) {
    m_salt.resize(16);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(m_salt.data()),
                                         reinterpret_cast<quint32*>(m_salt.data() + m_salt.size()));
}

// Each part goes in behind its length, so "ab", "c" and "a", "bc" give different keys, and the
// kind keeps equal parts of different counts apart. The first 16 bytes of the digest make the key.
LoginThrottle::Key LoginThrottle::key(char kind, const QString& a, const QString& b, const QString& c) const {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(m_salt);
    h.addData(QByteArrayView(&kind, 1));
    for (const QString* part : {&a, &b, &c}) {
        const QByteArray bytes = part->toUtf8();
        const quint32 size = quint32(bytes.size());
        h.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
        h.addData(bytes);
    }
    const QByteArray digest = h.result();
    Key k{};
    std::memcpy(k.data(), digest.constData(), sizeof k);
    return k;
}

std::optional<LoginThrottle::Try> LoginThrottle::begin(const Source& source, const QString& waiter, bool known,
                                                        bool housePool, QString* why) {
    const std::optional<Key> pair =
        waiter.isEmpty() ? std::nullopt : std::optional<Key>(key('p', waiter, source.tablet, source.address));
    const Key src = key('s', source.tablet, source.address);
    // An empty waiter is counted under the source alone. A known waiter skips the count per
    // address, so failures under other identifiers there do not hold it back.
    const std::optional<Key> atAddress =
        waiter.isEmpty() || known ? std::nullopt : std::optional<Key>(key('w', waiter, source.address));
    struct Rule {
        Counts& counts;
        const Key* key;
        int free;
        QString (*refusal)(const QString& waiter, int seconds);
    } const rules[] = {
        {m_pairs, pair ? &*pair : nullptr, m_limits.failures,
         [](const QString& w, int sec) {
             return QStringLiteral("工号 %1 在本机登录失败次数过多，请 %2 秒后再试").arg(w).arg(sec);
         }},
        {m_sources, &src, m_limits.failuresPerTablet,
         [](const QString&, int sec) { return QStringLiteral("本机登录失败次数过多，请 %1 秒后再试").arg(sec); }},
        {m_waiters, atAddress ? &*atAddress : nullptr, m_limits.failuresPerWaiter,
         [](const QString& w, int sec) {
             return QStringLiteral("工号 %1 登录失败次数过多，请 %2 秒后再试，或在该工号登录过的设备上登录").arg(w).arg(sec);
         }},
    };
    std::unique_lock<std::mutex> lk(m_mutex);
    // A try that would go past the free failures while others are being
    // checked waits for their outcome: should they fail, it is locked out;
    // should they pass (tablets logging in at once), it goes ahead. Checks
    // end in their turn; the longest delay only bounds the wait.
    const Clock::time_point waitUntil = Clock::now() + std::chrono::milliseconds(m_limits.longestDelayMs);
    for (;;) {
        const Clock::time_point now = Clock::now();
        const Rule* waiting = nullptr;
        qint64 waitingMs = 0;
        // A lock in any rule refuses at once, even if an earlier rule was merely busy; of the busy
        // ones the first supplies the message.
        for (const Rule& r : rules) {
            if (!r.key) continue;
            const Hold h = holdOf(r.counts, *r.key, r.free, now);
            if (h.lockedMs) {
                *why = r.refusal(waiter, wholeSeconds(h.lockedMs));
                return std::nullopt;
            }
            if (h.busyMs && !waiting) {
                waiting = &r;
                waitingMs = h.busyMs;
            }
        }
        if (!waiting) break;
        if (now >= waitUntil) {
            *why = waiting->refusal(waiter, wholeSeconds(waitingMs));
            return std::nullopt;
        }
        // The wait gives up the mutex, so counts may change or vanish meanwhile; the loop looks
        // all of them up again, with a new time.
        m_settled.wait_until(lk, waitUntil);
    }
    // Counted in before the check: the next try sees this one.
    const Clock::time_point now = Clock::now();
    for (const Rule& r : rules) {
        if (!r.key) continue;
        // Room is made only when a new key would be added; a try on an existing count pushes
        // nothing out.
        if (r.counts.find(*r.key) == r.counts.end() && qsizetype(r.counts.size()) >= m_limits.maxCounts)
            makeRoom(r.counts, now);
        ++r.counts[*r.key].checking;
    }
    return Try(this, pair, src, atAddress, source.address, housePool);
}

// Forgotten counts are included until a lookup or makeRoom() drops them.
qsizetype LoginThrottle::countsKept() {
    std::lock_guard<std::mutex> g(m_mutex);
    return qsizetype(m_pairs.size() + m_sources.size() + m_waiters.size());
}

// A count with a try under way is never stale, so the entry is still there when that try ends.
bool LoginThrottle::stale(const Count& c, Clock::time_point now) const {
    return c.checking == 0 && (c.failures == 0 || now - c.last > std::chrono::milliseconds(m_limits.forgetAfterMs));
}

// With 5 free failures and a first delay of 1000 ms, the 5th failure gives 1000, the 6th 2000 and
// the 8th 8000, up to the longest. The cap of 30 doublings keeps the shift within 64 bits.
qint64 LoginThrottle::delayAt(int failures, int free) const {
    if (failures < free) return 0;
    // The first delay at the free failures' end, then twice as long each time.
    const int doublings = std::min(failures - free, 30);
    return std::min<qint64>(qint64(m_limits.delayMs) << doublings, m_limits.longestDelayMs);
}

// Drops a stale count on the way. With 5 free failures, 3 failed and 1 being checked let another
// try in (4 < 5), while 3 and 2 make it wait. After a lock runs out with nothing being checked,
// one try passes.
LoginThrottle::Hold LoginThrottle::holdOf(Counts& counts, const Key& key, int free, Clock::time_point now) {
    const auto it = counts.find(key);
    if (it == counts.end()) return {};
    Count& c = it->second;
    if (stale(c, now)) {
        counts.erase(it);
        return {};
    }
    // The added millisecond makes up for the cast rounding down: a lock with less than 1 ms left
    // would otherwise read as 0, meaning not locked.
    if (c.lockedUntil > now)
        return {std::chrono::duration_cast<std::chrono::milliseconds>(c.lockedUntil - now).count() + 1, 0};
    // Past the free failures one try at a time: the others wait at least
    // for the lock that try will leave should it fail.
    if (c.checking > 0 && c.failures + c.checking >= free) return {0, std::max<qint64>(1, delayAt(c.failures + 1, free))};
    return {};
}

void LoginThrottle::fail(Counts& counts, const std::optional<Key>& key, int free, Clock::time_point now) {
    if (!key) return;
    Count& c = counts[*key];
    --c.checking;
    // Failures older than the forgetting time are dropped here too, since stale() leaves a count
    // alone while it is being checked; this failure then counts as the first.
    if (now - c.last > std::chrono::milliseconds(m_limits.forgetAfterMs)) c.failures = 0;
    ++c.failures;
    c.last = now;
    if (const qint64 ms = delayAt(c.failures, free)) c.lockedUntil = now + std::chrono::milliseconds(ms);
}

// Takes one try off without adding a failure. Forgetting also lifts the lock; a count that still
// has failures stays until it goes stale.
void LoginThrottle::release(Counts& counts, const std::optional<Key>& key, bool forgetFailures) {
    if (!key) return;
    const auto it = counts.find(*key);
    if (it == counts.end()) return;
    Count& c = it->second;
    --c.checking;
    if (forgetFailures) {
        c.failures = 0;
        c.lockedUntil = {};
    }
    if (c.checking <= 0 && c.failures == 0) counts.erase(it);
}

void LoginThrottle::makeRoom(Counts& counts, Clock::time_point now) {
    std::erase_if(counts, [&](const auto& it) { return stale(it.second, now); });
    // Clears a tenth beyond the need: a bound of 1000 goes down to 900, so the next 100 new keys
    // come in without another sort. A small bound still frees at least one.
    const qsizetype keep = m_limits.maxCounts - std::max(1, m_limits.maxCounts / 10);
    if (qsizetype(counts.size()) <= keep) return;
    // Unlocked before locked, failed longest ago first; never one being checked.
    std::vector<Candidate>& order = m_candidates;
    order.clear();
    order.reserve(size_t(m_limits.maxCounts) + 1);
    for (const auto& [k, c] : counts)
        if (c.checking == 0) order.push_back({c.lockedUntil > now, c.last, k});
    // Counts being checked are not candidates, so fewer may go than wanted; only the part that
    // goes needs sorting.
    const size_t goes = std::min(order.size(), size_t(qsizetype(counts.size()) - keep));
    std::partial_sort(order.begin(), order.begin() + qsizetype(goes), order.end(),
                      [](const Candidate& a, const Candidate& b) {
                          return a.locked != b.locked ? !a.locked : a.last < b.last;
                      });
    for (size_t i = 0; i < goes; ++i)
        counts.erase(order[i].key);
}

// Ends a try once: the cleared throttle pointer makes a later call or the destructor do nothing. A
// dropped try is released like a good one, but keeps the waiter's failures.
void LoginThrottle::end(Try& t, int outcome) {
    if (!t.m_throttle) return;
    std::lock_guard<std::mutex> g(m_mutex);
    const Clock::time_point now = Clock::now();
    if (outcome == Failed) {
        fail(m_pairs, t.m_pair, m_limits.failures, now);
        fail(m_sources, t.m_source, m_limits.failuresPerTablet, now);
        fail(m_waiters, t.m_waiter, m_limits.failuresPerWaiter, now);
    } else {
        // A good login forgets the waiter's failures from that source.
        release(m_pairs, t.m_pair, outcome == Succeeded);
        // These two lose only the try itself; were their failures cleared as well, one good login
        // would renew the free failures for every other waiter of the source.
        release(m_sources, t.m_source, false);
        release(m_waiters, t.m_waiter, false);
    }
    t.m_throttle = nullptr;
    // All are woken, since the waiting tries may depend on different counts.
    m_settled.notify_all();
}

// The source of the move is left without a throttle, so its destructor does not take the same try
// off the counts a second time.
LoginThrottle::Try::Try(Try&& other) noexcept
    : m_throttle(std::exchange(other.m_throttle, nullptr)), m_pair(std::move(other.m_pair)),
      m_source(std::move(other.m_source)), m_waiter(std::move(other.m_waiter)), m_address(std::move(other.m_address)),
      m_house(other.m_house) {}

LoginThrottle::Try::~Try() {
    if (m_throttle) m_throttle->end(*this, Dropped);
}

// Must come before failed() or succeeded(), which clear the throttle pointer. It blocks until a
// slot is granted and runs the check on the calling thread.
bool LoginThrottle::Try::check(const std::function<bool()>& verify) {
    bool good = false;
    m_throttle->m_checks.run(m_house, m_address, [&] { good = verify(); });
    return good;
}

void LoginThrottle::Try::failed() {
    if (m_throttle) m_throttle->end(*this, Failed);
}

void LoginThrottle::Try::succeeded() {
    if (m_throttle) m_throttle->end(*this, Succeeded);
}

void LoginThrottle::Checks::run(bool house, const QString& address, const std::function<void()>& check) {
    Ticket ticket{house, address};
    {
        std::unique_lock<std::mutex> lk(m_mutex);
        // The list points to a ticket on this thread's stack; grant() takes it out before the wait
        // can end, so no pointer outlives it.
        m_waiting.push_back(&ticket);
        grant();
        m_cv.wait(lk, [&] { return ticket.granted; });
    }
    // Gives back the slot and the address in its destructor, so a check that throws does not keep
    // them, and lets the next tickets in.
    struct Done {
        Checks& checks;
        const Ticket& ticket;
        ~Done() {
            std::lock_guard<std::mutex> g(checks.m_mutex);
            checks.m_running.erase(std::find(checks.m_running.begin(), checks.m_running.end(), ticket.address));
            ++checks.m_slots;
            if (!ticket.house) ++checks.m_otherSlots;
            checks.grant();
        }
    } done{*this, ticket};
    check();
}

void LoginThrottle::Checks::grant() {
    bool granted = false;
    // The house's tries first, then the others; each kind in the order they came.
    for (const bool house : {true, false}) {
        // Tickets that cannot run are passed over, not waited for. With 4 free slots, 2 for
        // others, one house ticket and three others from different addresses, the house and two
        // others start; the third waits although a slot is free.
        for (auto it = m_waiting.begin(); it != m_waiting.end() && m_slots > 0;) {
            Ticket* t = *it;
            if (t->house != house || (!house && m_otherSlots <= 0) ||
                std::find(m_running.begin(), m_running.end(), t->address) != m_running.end()) {
                ++it;
                continue;
            }
            t->granted = granted = true;
            --m_slots;
            if (!house) --m_otherSlots;
            // Entered at once, so a second ticket of the same address is held back within this
            // very pass.
            m_running.push_back(t->address);
            it = m_waiting.erase(it);
        }
    }
    // The threads share one condition variable and each tests its own ticket, so waking just one
    // could wake the wrong one.
    if (granted) m_cv.notify_all();
}
