// The login throttle on its own: what a try that ends unanswered leaves, and
// the bound of its counts under a flood of identifiers.
#include "Sanitized.h"
#include "LoginThrottle.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

LoginLimits limits(int failures, int perTablet, int perWaiter, int counts = 100000) {
    LoginLimits l;
    l.failures = failures;
    l.failuresPerTablet = perTablet;
    l.failuresPerWaiter = perWaiter;
    l.delayMs = 600000;
    l.longestDelayMs = 600000;
    l.maxCounts = counts;
    return l;
}

// Begins a try; "" when let through (the try in *out), else the refusal.
QString begin(LoginThrottle& t, const LoginThrottle::Source& s, const QString& waiter,
              std::optional<LoginThrottle::Try>* out = nullptr, bool known = false) {
    QString why;
    std::optional<LoginThrottle::Try> attempt = t.begin(s, waiter, known, false, &why);
    if (attempt && out) out->emplace(std::move(*attempt));
    return attempt ? QString() : why;
}

void failOnce(LoginThrottle& t, const LoginThrottle::Source& s, const QString& waiter) {
    std::optional<LoginThrottle::Try> attempt;
    ASSERT_EQ(begin(t, s, waiter, &attempt), QString());
    attempt->failed();
}

qint64 residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

} // namespace

// A try dropped before its answer (an error of the store, say) neither
// counts as a failure nor forgets the failures before it; a good login does
// forget them.
TEST(LoginThrottle, ATryDroppedBeforeItsAnswerForgetsNoEarlierFailure) {
    LoginThrottle throttle(limits(3, 100, 100));
    const LoginThrottle::Source tablet{QStringLiteral("ipad"), QStringLiteral("10.0.0.2")};
    const QString waiter = QStringLiteral("1001");
    failOnce(throttle, tablet, waiter);
    failOnce(throttle, tablet, waiter);
    {
        std::optional<LoginThrottle::Try> dropped;
        ASSERT_EQ(begin(throttle, tablet, waiter, &dropped), QString());
    }
    failOnce(throttle, tablet, waiter);
    EXPECT_TRUE(begin(throttle, tablet, waiter).contains(QStringLiteral("工号 1001 在本机登录失败次数过多")));

    const LoginThrottle::Source other{QStringLiteral("ipad"), QStringLiteral("10.0.0.3")};
    failOnce(throttle, other, waiter);
    failOnce(throttle, other, waiter);
    {
        std::optional<LoginThrottle::Try> good;
        ASSERT_EQ(begin(throttle, other, waiter, &good), QString());
        good->succeeded();
    }
    failOnce(throttle, other, waiter);
    EXPECT_EQ(begin(throttle, other, waiter), QString()) << "a good login forgot the two before";
}

// A waiter's failures count per address: a lock from one address holds that
// address back under any identifier and no other address.
TEST(LoginThrottle, AWaitersFailuresLockOnlyTheAddressTheyCameFrom) {
    LoginThrottle throttle(limits(100, 100, 2));
    const QString waiter = QStringLiteral("1001");
    failOnce(throttle, {QStringLiteral("a"), QStringLiteral("10.0.0.9")}, waiter);
    failOnce(throttle, {QStringLiteral("b"), QStringLiteral("10.0.0.9")}, waiter);
    EXPECT_TRUE(begin(throttle, {QStringLiteral("c"), QStringLiteral("10.0.0.9")}, waiter)
                    .contains(QStringLiteral("或在该工号登录过的设备上登录")));
    EXPECT_EQ(begin(throttle, {QStringLiteral("c"), QStringLiteral("10.0.0.10")}, waiter), QString());
    EXPECT_EQ(begin(throttle, {QStringLiteral("a"), QStringLiteral("10.0.0.9")}, waiter, nullptr, true), QString())
        << "a tablet the waiter logged in on";
}

// Tries under ever new identifiers keep each kind of count within its bound,
// the locked ones kept over the rest, and the memory they hold stays that of
// the bound, not of the identifiers sent.
TEST(LoginThrottle, AFloodOfIdentifiersKeepsTheCountsWithinTheirBound) {
    constexpr int kBound = 2000;
    LoginThrottle throttle(limits(100, 2, 3, kBound));
    const LoginThrottle::Source locked{QStringLiteral("locked"), QStringLiteral("10.0.0.2")};
    failOnce(throttle, locked, QString());
    failOnce(throttle, locked, QString());
    ASSERT_FALSE(begin(throttle, locked, QString()).isEmpty());
    // Warm: the pool of the counts at its bound once.
    for (int i = 0; i < 2 * kBound; ++i)
        failOnce(throttle, {QStringLiteral("warm-%1").arg(i), QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250)},
                 QStringLiteral("1001"));
    const qint64 before = residentBytes();
    for (int i = 0; i < 100000; ++i)
        failOnce(throttle, {QStringLiteral("flood-%1").arg(i), QStringLiteral("10.0.%1.%2").arg(i / 250 % 250).arg(i % 250)},
                 QStringLiteral("1001"));
    EXPECT_LE(throttle.countsKept(), 3 * kBound);
    if (!sanitized::kOn) {
        EXPECT_LT(residentBytes() - before, qint64(4) << 20);
    }
    EXPECT_FALSE(begin(throttle, locked, QString()).isEmpty()) << "a locked tablet is kept";
}
