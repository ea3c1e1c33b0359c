#include "LoginThrottle.h"

#include <algorithm>

namespace {

constexpr auto kForgetAfter = std::chrono::minutes(15);
// Counts kept at most; beyond, the forgotten and then the unlocked ones go.
constexpr int kMaxCounts = 100000;

QString pairKey(const QString& tablet, const QString& waiter) {
    return QStringLiteral("p\x1f") + waiter + u'\x1f' + tablet;
}
QString tabletKey(const QString& tablet) {
    return QStringLiteral("t\x1f") + tablet;
}
QString waiterKey(const QString& waiter) {
    return QStringLiteral("w\x1f") + waiter;
}

int wholeSeconds(qint64 ms) {
    return int((ms + 999) / 1000);
}

} // namespace

LoginThrottle::LoginThrottle(const LoginLimits& limits) : m_limits(limits) {}

QString LoginThrottle::refusal(const QString& tablet, const QString& waiter, bool known) {
    std::lock_guard<std::mutex> g(m_mutex);
    const Clock::time_point now = Clock::now();
    if (!waiter.isEmpty()) {
        if (const qint64 ms = lockedFor(pairKey(tablet, waiter), now))
            return QStringLiteral("工号 %1 在本机登录失败次数过多，请 %2 秒后再试")
                .arg(waiter)
                .arg(wholeSeconds(ms));
    }
    if (const qint64 ms = lockedFor(tabletKey(tablet), now))
        return QStringLiteral("本机登录失败次数过多，请 %1 秒后再试").arg(wholeSeconds(ms));
    if (!waiter.isEmpty() && !known) {
        if (const qint64 ms = lockedFor(waiterKey(waiter), now))
            return QStringLiteral("工号 %1 登录失败次数过多，请 %2 秒后再试，或在该工号登录过的设备上登录")
                .arg(waiter)
                .arg(wholeSeconds(ms));
    }
    return QString();
}

void LoginThrottle::failed(const QString& tablet, const QString& waiter, bool known) {
    std::lock_guard<std::mutex> g(m_mutex);
    const Clock::time_point now = Clock::now();
    if (m_counts.size() >= kMaxCounts) forgetOld(now);
    count(tabletKey(tablet), m_limits.failuresPerTablet, now);
    if (waiter.isEmpty()) return;
    count(pairKey(tablet, waiter), m_limits.failures, now);
    if (!known) count(waiterKey(waiter), m_limits.failuresPerWaiter, now);
}

void LoginThrottle::succeeded(const QString& tablet, const QString& waiter) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_counts.remove(pairKey(tablet, waiter));
}

void LoginThrottle::count(const QString& key, int free, Clock::time_point now) {
    Count& c = m_counts[key];
    if (c.failures > 0 && now - c.last > kForgetAfter) c = Count{};
    ++c.failures;
    c.last = now;
    if (c.failures < free) return;
    // The first delay at the free failures' end, then twice as long each time.
    const int doublings = std::min(c.failures - free, 30);
    const qint64 ms = std::min<qint64>(qint64(m_limits.delayMs) << doublings, m_limits.longestDelayMs);
    c.lockedUntil = now + std::chrono::milliseconds(ms);
}

qint64 LoginThrottle::lockedFor(const QString& key, Clock::time_point now) const {
    const auto it = m_counts.constFind(key);
    if (it == m_counts.constEnd() || it->lockedUntil <= now) return 0;
    return std::chrono::duration_cast<std::chrono::milliseconds>(it->lockedUntil - now).count() + 1;
}

void LoginThrottle::forgetOld(Clock::time_point now) {
    m_counts.removeIf([&](const auto& it) { return now - it.value().last > kForgetAfter; });
    if (m_counts.size() >= kMaxCounts)
        m_counts.removeIf([&](const auto& it) { return it.value().lockedUntil <= now; });
}
