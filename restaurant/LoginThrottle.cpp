#include "LoginThrottle.h"

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace {

QString pairKey(const LoginThrottle::Source& s, const QString& waiter) {
    return waiter + u'\x1f' + s.tablet + u'\x1f' + s.address;
}
QString sourceKey(const LoginThrottle::Source& s) {
    return s.tablet + u'\x1f' + s.address;
}

int wholeSeconds(qint64 ms) {
    return int((ms + 999) / 1000);
}

int processors() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

enum Outcome { Dropped, Failed, Succeeded };

} // namespace

LoginThrottle::LoginThrottle(const LoginLimits& limits)
    : m_limits(limits), m_trustedChecks(std::max(2, processors())),
      m_otherChecks(limits.checksAtOnce > 0 ? limits.checksAtOnce : std::max(1, processors() / 2)) {}

std::optional<LoginThrottle::Try> LoginThrottle::begin(const Source& source, const QString& waiter, bool known,
                                                        bool trustedSource, QString* why) {
    const QString pair = waiter.isEmpty() ? QString() : pairKey(source, waiter);
    const QString src = sourceKey(source);
    const QString overAll = waiter.isEmpty() || known ? QString() : waiter;
    struct Rule {
        Counts& counts;
        const QString& key;
        int free;
        QString (*refusal)(const QString& waiter, int seconds);
    } const rules[] = {
        {m_pairs, pair, m_limits.failures,
         [](const QString& w, int sec) {
             return QStringLiteral("工号 %1 在本机登录失败次数过多，请 %2 秒后再试").arg(w).arg(sec);
         }},
        {m_sources, src, m_limits.failuresPerTablet,
         [](const QString&, int sec) { return QStringLiteral("本机登录失败次数过多，请 %1 秒后再试").arg(sec); }},
        {m_waiters, overAll, m_limits.failuresPerWaiter,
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
        for (const Rule& r : rules) {
            if (r.key.isEmpty()) continue;
            const Hold h = holdOf(r.counts, r.key, r.free, now);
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
        m_settled.wait_until(lk, waitUntil);
    }
    // Counted in before the check: the next try sees this one.
    const Clock::time_point now = Clock::now();
    for (const Rule& r : rules) {
        if (r.key.isEmpty()) continue;
        // The waiters' counts are one per member of staff: never pushed out.
        if (&r.counts != &m_waiters && !r.counts.contains(r.key) && r.counts.size() >= m_limits.maxCounts)
            makeRoom(r.counts, now);
        ++r.counts[r.key].checking;
    }
    return Try(this, pair, src, overAll, trustedSource);
}

bool LoginThrottle::stale(const Count& c, Clock::time_point now) const {
    return c.checking == 0 && (c.failures == 0 || now - c.last > std::chrono::milliseconds(m_limits.forgetAfterMs));
}

qint64 LoginThrottle::delayAt(int failures, int free) const {
    if (failures < free) return 0;
    // The first delay at the free failures' end, then twice as long each time.
    const int doublings = std::min(failures - free, 30);
    return std::min<qint64>(qint64(m_limits.delayMs) << doublings, m_limits.longestDelayMs);
}

LoginThrottle::Hold LoginThrottle::holdOf(Counts& counts, const QString& key, int free, Clock::time_point now) {
    const auto it = counts.find(key);
    if (it == counts.end()) return {};
    Count& c = *it;
    if (stale(c, now)) {
        counts.erase(it);
        return {};
    }
    if (c.lockedUntil > now)
        return {std::chrono::duration_cast<std::chrono::milliseconds>(c.lockedUntil - now).count() + 1, 0};
    // Past the free failures one try at a time: the others wait at least
    // for the lock that try will leave should it fail.
    if (c.checking > 0 && c.failures + c.checking >= free) return {0, std::max<qint64>(1, delayAt(c.failures + 1, free))};
    return {};
}

void LoginThrottle::fail(Counts& counts, const QString& key, int free, Clock::time_point now) {
    if (key.isEmpty()) return;
    Count& c = counts[key];
    --c.checking;
    if (now - c.last > std::chrono::milliseconds(m_limits.forgetAfterMs)) c.failures = 0;
    ++c.failures;
    c.last = now;
    if (const qint64 ms = delayAt(c.failures, free)) c.lockedUntil = now + std::chrono::milliseconds(ms);
}

void LoginThrottle::release(Counts& counts, const QString& key, bool forgetFailures) {
    if (key.isEmpty()) return;
    const auto it = counts.find(key);
    if (it == counts.end()) return;
    --it->checking;
    if (forgetFailures) {
        it->failures = 0;
        it->lockedUntil = {};
    }
    if (it->checking <= 0 && it->failures == 0) counts.erase(it);
}

void LoginThrottle::makeRoom(Counts& counts, Clock::time_point now) {
    counts.removeIf([&](const auto& it) { return stale(it.value(), now); });
    const qsizetype keep = m_limits.maxCounts - std::max(1, m_limits.maxCounts / 10);
    if (counts.size() <= keep) return;
    // Unlocked before locked, failed longest ago first; never one being checked.
    struct Candidate {
        bool locked;
        Clock::time_point last;
        QString key;
    };
    std::vector<Candidate> order;
    order.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it->checking == 0) order.push_back({it->lockedUntil > now, it->last, it.key()});
    std::sort(order.begin(), order.end(), [](const Candidate& a, const Candidate& b) {
        return a.locked != b.locked ? !a.locked : a.last < b.last;
    });
    for (const Candidate& c : order) {
        if (counts.size() <= keep) break;
        counts.remove(c.key);
    }
}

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
        release(m_sources, t.m_source, false);
        release(m_waiters, t.m_waiter, false);
    }
    t.m_throttle = nullptr;
    m_settled.notify_all();
}

LoginThrottle::Try::Try(Try&& other) noexcept
    : m_throttle(std::exchange(other.m_throttle, nullptr)), m_pair(std::move(other.m_pair)),
      m_source(std::move(other.m_source)), m_waiter(std::move(other.m_waiter)), m_trusted(other.m_trusted) {}

LoginThrottle::Try::~Try() {
    if (m_throttle) m_throttle->end(*this, Dropped);
}

bool LoginThrottle::Try::check(const std::function<bool()>& verify) {
    Gate& gate = m_trusted ? m_throttle->m_trustedChecks : m_throttle->m_otherChecks;
    std::lock_guard<Gate> g(gate);
    return verify();
}

void LoginThrottle::Try::failed() {
    if (m_throttle) m_throttle->end(*this, Failed);
}

void LoginThrottle::Try::succeeded() {
    if (m_throttle) m_throttle->end(*this, Succeeded);
}

void LoginThrottle::Gate::lock() {
    std::unique_lock<std::mutex> lk(m_mutex);
    m_cv.wait(lk, [this] { return m_free > 0; });
    --m_free;
}

void LoginThrottle::Gate::unlock() {
    std::lock_guard<std::mutex> g(m_mutex);
    ++m_free;
    m_cv.notify_one();
}
