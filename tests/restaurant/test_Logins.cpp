// The login throttle of the real server against guessers: what another
// machine sends under a tablet's identifier, tries sent at once, floods that
// would make the server forget, and good logins while others guess. Each case
// starts a server of its own with small limits and long delays, so a lock
// holds for the whole case and the case runs in seconds.
#include "SmallRestaurant.h"
#include "WireClient.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Logins answered by the threads that sent them; the test waits for the
// first answer itself, not for a time.
class AnsweredLogins {
public:
    void add() {
        const std::lock_guard lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    int count() {
        const std::lock_guard lock(m_mutex);
        return m_count;
    }
    bool awaitFirst() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(120), [&] { return m_count > 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

// A tablet identifier at an address of the loopback net.
std::unique_ptr<WireClient> tabletAt(const ServerProcess& server, int peer, const QString& uid) {
    auto c = std::make_unique<WireClient>(server.port(), uid);
    c->setSourceAddress(QStringLiteral("127.0.0.%1").arg(peer));
    return c;
}

// A login queued behind dozens of password checks, one at a time, waits
// for all of them: on a loaded machine that is minutes. Only a hang is cut.
constexpr int kQueuedLoginMs = 15 * 60 * 1000;

struct LoginResult {
    int code = -1;   // the reply's code; -1 for an error reply
    QString refusal; // the error reply's message
};

LoginResult logIn(WireClient& c, const char* user, const char* password) {
    LoginResult r;
    r.code = c.login(QString::fromLatin1(user), QString::fromLatin1(password), QStringLiteral("1"), nullptr, &r.refusal);
    return r;
}

bool heldBack(const LoginResult& r, const char* reason) {
    return r.code == -1 && r.refusal.contains(QString::fromUtf8(reason));
}

} // namespace

// Anyone may send a tablet's identifier, which travels in clear: failures
// sent under it from another machine hold back that machine, never the
// tablet. Nor do they pass for the tablet's: they count against the waiter
// from that machine under every identifier, and never hold the waiter back
// on another machine, nor on its own tablet once that has a new address.
TEST(Logins, WhatAnotherMachineSendsUnderATabletsIdentifierNeverHoldsTheTabletBack) {
    ServerProcess server;
    ASSERT_TRUE(startSmall(server, {"--login-failures", "2", "--login-failures-tablet", "3",
                                    "--login-failures-waiter", "3", "--login-delay", "120"}))
        << qPrintable(server.log());
    const QString ipad = QStringLiteral("counter-ipad");
    auto tablet = tabletAt(server, 2, ipad);
    ASSERT_EQ(logIn(*tablet, "1001", "1234").code, 0);

    auto copy = tabletAt(server, 3, ipad);
    EXPECT_EQ(logIn(*copy, "1001", "0000").code, 2);
    EXPECT_EQ(logIn(*copy, "1001", "0000").code, 2);
    EXPECT_TRUE(heldBack(logIn(*copy, "1001", "1234"), "工号 1001 在本机登录失败次数过多"));
    EXPECT_EQ(logIn(*copy, "1002", "0000").code, 2);
    EXPECT_TRUE(heldBack(logIn(*copy, "1002", "1234"), "本机登录失败次数过多"));
    // The third failure of 1001 from that machine, under any identifier.
    auto other = tabletAt(server, 3, QStringLiteral("other-ipad"));
    EXPECT_EQ(logIn(*other, "1001", "0000").code, 2);
    EXPECT_TRUE(heldBack(logIn(*tabletAt(server, 3, QStringLiteral("new-ipad")), "1001", "1234"),
                         "或在该工号登录过的设备上登录"));
    // Elsewhere the waiter logs in: on a tablet it never used, and on its
    // own tablet at a new address.
    EXPECT_EQ(logIn(*tabletAt(server, 4, QStringLiteral("fresh-ipad")), "1001", "1234").code, 0);
    EXPECT_EQ(logIn(*tabletAt(server, 5, ipad), "1001", "1234").code, 0);

    EXPECT_EQ(logIn(*tablet, "1001", "1234").code, 0);
    EXPECT_EQ(logIn(*tablet, "1002", "1234").code, 0);
    EXPECT_EQ(server.stop(), 0);
}

// Tries sent at once share the free failures that are left; past them only
// one try at a time is checked, so each lock lets one guess through, not as
// many as can be sent at once.
TEST(Logins, TriesSentAtOnceAreCheckedNoFasterThanOneAfterAnother) {
    ServerProcess server;
    ASSERT_TRUE(startSmall(server, {"--login-failures", "3", "--login-failures-tablet", "1000",
                                    "--login-failures-waiter", "1000", "--login-delay", "120"}))
        << qPrintable(server.log());
    constexpr int kTries = 24;
    std::vector<LoginResult> results(kTries);
    std::mutex m;
    std::condition_variable cv;
    int ready = 0;
    bool go = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < kTries; ++i) {
        threads.emplace_back([&, i] {
            auto c = tabletAt(server, 2, QStringLiteral("guessing-ipad"));
            {
                std::unique_lock<std::mutex> lk(m);
                ++ready;
                cv.notify_all();
                cv.wait(lk, [&] { return go; });
            }
            results[size_t(i)] = logIn(*c, "1001", QByteArray::number(1000 + i).constData());
        });
    }
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return ready == kTries; });
        go = true;
        cv.notify_all();
    }
    for (std::thread& t : threads) t.join();
    int checked = 0;
    for (const LoginResult& r : results) {
        if (r.code == 2) ++checked;
        else EXPECT_TRUE(heldBack(r, "工号 1001 在本机登录失败次数过多")) << r.code << qPrintable(r.refusal);
    }
    EXPECT_EQ(checked, 3) << "the free failures, then the lock";
    EXPECT_EQ(server.stop(), 0);
}

// Tries for users that do not exist, each under a new identifier, fill the
// counts of tablets past their bound: the server keeps what holds guessers
// back, a waiter's failures from an address (locked or not yet) and a tablet
// that is locked, and forgets the rest first.
TEST(Logins, AFloodOfTriesForUnknownUsersForgetsNoWaitersFailures) {
    ServerProcess server;
    ASSERT_TRUE(startSmall(server, {"--login-counts", "20", "--login-failures", "100", "--login-failures-tablet", "2",
                                    "--login-failures-waiter", "3", "--login-delay", "120"}))
        << qPrintable(server.log());
    auto guess = [&](int i) { return logIn(*tabletAt(server, 2, QStringLiteral("guess-%1").arg(i)), "1001", "0000"); };
    EXPECT_EQ(guess(1).code, 2);
    EXPECT_EQ(guess(2).code, 2);
    auto locked = tabletAt(server, 3, QStringLiteral("locked-ipad"));
    EXPECT_EQ(logIn(*locked, "9999", "0000").code, 1);
    EXPECT_EQ(logIn(*locked, "9999", "0000").code, 1);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(logIn(*tabletAt(server, 4, QStringLiteral("flood-%1").arg(i)), "9999", "0000").code, 1);
    // The third failure is the third still: it locks the waiter from there.
    EXPECT_EQ(guess(3).code, 2);
    EXPECT_TRUE(heldBack(logIn(*tabletAt(server, 2, QStringLiteral("fresh-ipad")), "1001", "1234"),
                         "工号 1001 登录失败次数过多"));
    EXPECT_TRUE(heldBack(logIn(*locked, "1002", "1234"), "本机登录失败次数过多"));
    EXPECT_EQ(server.stop(), 0);
}

// While strangers' guesses queue for the password checks, a good login from
// a tablet a waiter has logged in on before is checked at once: it is
// answered before the guesses sent ahead of it.
TEST(Logins, AGoodLoginOfAKnownTabletNeverWaitsBehindStrangersGuesses) {
    ServerProcess server;
    ASSERT_TRUE(startSmall(server, {"--login-checks", "1", "--login-failures", "100", "--login-failures-tablet",
                                    "100", "--login-failures-waiter", "100", "--max-connections-per-peer", "64"}))
        << qPrintable(server.log());
    auto known = tabletAt(server, 2, QStringLiteral("house-ipad"));
    ASSERT_EQ(logIn(*known, "1002", "1234").code, 0);

    // Each guess takes the one check of its kind in turn.
    constexpr int kGuesses = 30;
    AnsweredLogins answered;
    std::vector<std::thread> guesses;
    for (int i = 0; i < kGuesses; ++i) {
        guesses.emplace_back([&, i] {
            auto c = tabletAt(server, 3, QStringLiteral("stranger-%1").arg(i));
            c->setReplyTimeout(kQueuedLoginMs);
            EXPECT_EQ(logIn(*c, "1001", "0000").code, 2);
            answered.add();
        });
    }
    // The first guess is answered: the others sent with it wait their turn.
    ASSERT_TRUE(answered.awaitFirst());
    EXPECT_EQ(logIn(*known, "1002", "1234").code, 0);
    EXPECT_LT(answered.count(), kGuesses / 2) << "the good login waited for the guesses";
    for (std::thread& t : guesses) t.join();
    EXPECT_EQ(answered.count(), kGuesses);
    EXPECT_EQ(server.stop(), 0);
}

// A tablet some waiter has logged in on, trying a waiter it never logged in
// as, is counted as any other machine is for that waiter: its failures lock
// that waiter there after the free failures of a waiter, not of a tablet.
TEST(Logins, ATabletKnownAtAnAddressStillCountsItsFailuresForAWaiterItNeverLoggedInAs) {
    ServerProcess server;
    ASSERT_TRUE(startSmall(server, {"--login-failures", "10", "--login-failures-tablet", "100",
                                    "--login-failures-waiter", "3", "--login-delay", "120"}))
        << qPrintable(server.log());
    auto tablet = tabletAt(server, 2, QStringLiteral("bar-ipad"));
    ASSERT_EQ(logIn(*tablet, "1002", "1234").code, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(logIn(*tablet, "1001", "0000").code, 2) << i;
    EXPECT_TRUE(heldBack(logIn(*tablet, "1001", "1234"), "或在该工号登录过的设备上登录"));
    // The waiter it did log in as is not held back there.
    EXPECT_EQ(logIn(*tablet, "1002", "1234").code, 0);
    EXPECT_EQ(server.stop(), 0);
}

// A flood of good logins of one user from a stranger's machine, under an
// identifier that has logged in before and under new ones, has one check
// under way at a time: a tablet of the house logs in without waiting for
// the checks sent ahead of it.
TEST(Logins, AFloodOfGoodLoginsNeverHoldsUpATabletOfTheHouse) {
    ServerProcess server;
    ASSERT_TRUE(startSmall(server, {"--login-checks", "1", "--max-connections-per-peer", "64"}))
        << qPrintable(server.log());
    auto house = tabletAt(server, 2, QStringLiteral("house-ipad"));
    ASSERT_EQ(logIn(*house, "1001", "1234").code, 0);
    ASSERT_EQ(logIn(*tabletAt(server, 3, QStringLiteral("flood-ipad")), "1002", "1234").code, 0);

    constexpr int kLogins = 48;
    AnsweredLogins answered;
    std::vector<std::thread> flood;
    for (int i = 0; i < kLogins; ++i) {
        flood.emplace_back([&, i] {
            const QString uid = i % 2 ? QStringLiteral("flood-ipad") : QStringLiteral("flood-%1").arg(i);
            auto c = tabletAt(server, 3, uid);
            c->setReplyTimeout(kQueuedLoginMs);
            EXPECT_EQ(logIn(*c, "1002", "1234").code, 0);
            answered.add();
        });
    }
    ASSERT_TRUE(answered.awaitFirst());
    EXPECT_EQ(logIn(*house, "1001", "1234").code, 0);
    EXPECT_LT(answered.count(), kLogins / 4) << "the house's login waited for the flood's checks";
    for (std::thread& t : flood)
        t.join();
    EXPECT_EQ(answered.count(), kLogins);
    EXPECT_EQ(server.stop(), 0);
}
