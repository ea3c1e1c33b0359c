// Every order line stored exactly once under injected faults: the real
// terminal (a process of its own, driven as a waiter would) against the real
// restaurant-server through a relay that drops requests, drops replies after
// the server stored them, holds replies past the time limit or closes the
// connection halfway; between sends the waiter switches tables and waiters,
// and the terminal is stopped with SIGKILL at random moments, also in the
// middle of a save, and started again on the same documents folder.
//
// ORVEX_RELIABILITY_SEED replays a run; ORVEX_RELIABILITY_STEPS makes it
// longer (the short run of ./test takes 40 steps, 20 under the sanitizers).
#include "LoopbackRelay.h"
#include "ServerDb.h"
#include "ServerProcess.h"
#include "XMLDocument.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <thread>

namespace {

constexpr int kTimeLimitSeconds = 1;
// Once the network heals: time enough for a slow machine, which would
// otherwise be one more fault.
constexpr int kHealedTimeLimitSeconds = 10;
#ifdef ORVEX_SANITIZED
constexpr int kShortRunSteps = 20;
#else
constexpr int kShortRunSteps = 40;
#endif
const QStringList kTables = {"A01", "A02", "A03", "A04"};
const QStringList kWaiters = {"1001", "1002", "1003"};
// None of them with a limited count left: a refused order is not a fault.
const QStringList kDishes = {"101", "103", "301", "601", "701", "902"};
const QStringList kTastes = {"-", "-", "01", "02"};

int envInt(const char* name, int fallback) {
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : fallback;
}

// The terminal process and its command pipe.
class Terminal {
public:
    ~Terminal() { kill(); }

    bool start(const QString& doc, int port, int syncPort, const QString& log, int timeLimit = kTimeLimitSeconds) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return false;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            const int err = ::open(log.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) ::dup2(err, 2);
            ::close(in[1]);
            ::close(out[0]);
            const QByteArray d = doc.toLocal8Bit(), p = QByteArray::number(port),
                             t = QByteArray::number(timeLimit), s = QByteArray::number(syncPort);
            ::execl(RELIABILITY_TERMINAL_BIN, RELIABILITY_TERMINAL_BIN, d.constData(), p.constData(), t.constData(),
                    syncPort > 0 ? "sync" : nullptr, s.constData(), nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        m_buffer.clear();
        if (m_pid <= 0) return false;
        // Whatever the start-up prints before it is ready goes by.
        for (;;) {
            const std::optional<QString> line = readLine(120000);
            if (!line) return false;
            if (*line == QLatin1String("ready")) return true;
        }
    }
    // Sends a command; the answer when it comes within the time.
    std::optional<QString> command(const QString& text, int ms = 60000) {
        if (!write(text)) return std::nullopt;
        return readLine(ms);
    }
    bool write(const QString& text) {
        const QByteArray bytes = text.toUtf8() + '\n';
        return m_pid > 0 && ::write(m_in, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    std::optional<QString> readLine(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_buffer.contains('\n')) {
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
            if (left <= 0 || m_out < 0) return std::nullopt;
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            m_buffer.append(chunk, n);
        }
        const qsizetype end = m_buffer.indexOf('\n');
        const QString line = QString::fromUtf8(m_buffer.left(end));
        m_buffer.remove(0, end + 1);
        return line;
    }
    void kill() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        ::close(m_in);
        ::close(m_out);
        m_in = m_out = -1;
    }
    bool quit() {
        if (m_pid <= 0) return false;
        write(QStringLiteral("quit"));
        int status = 0;
        for (int i = 0; i < 300 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const bool clean = ::waitpid(m_pid, &status, WNOHANG) != 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
        kill();
        return clean;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    QByteArray m_buffer;
};

// A line the waiter ordered: its remark names it on the server.
struct Ordered {
    QString table, dish, qty, taste;
    QSet<QString> waiters; // logged in at a send that could have numbered it
};

// An order file or a file beside it that libxml2 cannot read as one.
bool unreadable(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return true;
    const Xml::Doc doc = XMLDocument(f.readAll());
    xmlNode* root = Xml::root(doc);
    if (!root || Xml::name(root) != QLatin1String("quorvin")) return true;
    return path.endsWith(QLatin1String(".ATD")) && !Xml::child(root, "desk");
}

} // namespace

TEST(Reliability, EveryLineOrderedIsStoredOnceWhateverTheNetworkAndCrashesDo) {
    const unsigned seed = unsigned(envInt("ORVEX_RELIABILITY_SEED", 20261214));
    const int steps = envInt("ORVEX_RELIABILITY_STEPS", kShortRunSteps);
    std::mt19937 rng(seed);
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    auto any = [&](const QStringList& list) { return list[int(rng() % list.size())]; };

    ServerProcess server;
    ASSERT_TRUE(server.start()) << qPrintable(server.log());
    LoopbackRelay relay(server.port());
    relay.setDelayMs(kTimeLimitSeconds * 1000 + 500);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString doc = dir.path() + QStringLiteral("/doc");
    const QString log = dir.path() + QStringLiteral("/terminal.log");

    // Faults meet the requests of a send; the relay draws from a generator of its own.
    using Mode = LoopbackRelay::Mode;
    std::map<Mode, int> faults;
    std::mt19937 relayRng(seed ^ 0x5bd1e995u);
    bool faulty = false;
    relay.setOnRequest([&](const QByteArray&) {
        Mode m = Mode::Pass;
        if (faulty && relayRng() % 100 < 45) {
            static const Mode kinds[] = {Mode::DropRequest, Mode::DropReply, Mode::Delay, Mode::Close};
            m = kinds[relayRng() % 4];
            ++faults[m];
        }
        relay.setMode(m);
    });

    Terminal terminal;
    auto logText = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(4000)) : QString();
    };
    ASSERT_TRUE(terminal.start(doc, relay.port(), server.port(), log)) << "the first start with its sync:\n" << qPrintable(logText());

    std::map<QString, Ordered> ordered; // by remark
    QString waiter, table;
    int kills = 0, killsInSave = 0, unreadableFiles = 0, lineNo = 0;
    QStringList trail; // what happened, for a failure's message

    auto checkFiles = [&] {
        for (const QFileInfo& f : QDir(doc + QStringLiteral("/data")).entryInfoList(QDir::Files))
            if ((f.fileName().endsWith(QLatin1String(".ATD")) || f.fileName().endsWith(QLatin1String(".ATD.WAITERS"))) &&
                unreadable(f.filePath())) {
                ++unreadableFiles;
                ADD_FAILURE() << "unreadable after a kill: " << qPrintable(f.fileName());
            }
    };
    auto restart = [&](bool inSave) {
        terminal.kill();
        ++kills;
        killsInSave += inSave;
        trail << QStringLiteral("kill%1").arg(inSave ? QStringLiteral(" in a save") : QString());
        checkFiles();
        waiter.clear();
        table.clear();
        return terminal.start(doc, relay.port(), 0, log);
    };
    auto logIn = [&](const QString& who) {
        const auto a = terminal.command(QStringLiteral("login %1 1234").arg(who));
        if (a == QStringLiteral("ok")) waiter = who;
        trail << QStringLiteral("login %1: %2").arg(who, a.value_or(QStringLiteral("(none)")));
        return a.has_value();
    };
    auto choose = [&](const QString& code) {
        const auto a = terminal.command(QStringLiteral("table %1 2").arg(code));
        if (a && a->startsWith(QLatin1String("ok "))) table = a->mid(3);
        trail << QStringLiteral("table %1: %2").arg(code, a.value_or(QStringLiteral("(none)")));
        return a.has_value();
    };
    // Every line of the current table may go out under the waiter now.
    auto sending = [&] {
        for (auto& [remark, o] : ordered)
            if (o.table == table) o.waiters.insert(waiter);
    };

    for (int step = 0; step < steps; ++step) {
        if (waiter.isEmpty()) ASSERT_TRUE(logIn(any(kWaiters)));
        if (table.isEmpty() || !kTables.contains(table)) ASSERT_TRUE(choose(any(kTables)));
        if (!kTables.contains(table)) continue;
        const int r = int(rng() % 100);
        if (r < 40) {
            const QString remark = QStringLiteral("L%1").arg(++lineNo);
            Ordered o{table, any(kDishes), QString::number(1 + rng() % 3), any(kTastes), {}};
            const auto a = terminal.command(QStringLiteral("order %1 %2 %3 %4").arg(o.dish, o.qty, o.taste, remark));
            ASSERT_EQ(a, QStringLiteral("ok")) << qPrintable(trail.join(u'\n'));
            ordered[remark] = o;
            trail << QStringLiteral("order %1 %2 on %3").arg(o.dish, remark, table);
        } else if (r < 70) {
            sending();
            faulty = true;
            if (chance(25)) {
                // Killed somewhere in the send: numbering, saving, the exchanges, the re-read.
                ASSERT_TRUE(terminal.write(QStringLiteral("send")));
                std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 400));
                faulty = false;
                ASSERT_TRUE(restart(false)) << qPrintable(logText());
            } else {
                const auto a = terminal.command(QStringLiteral("send"));
                faulty = false;
                trail << QStringLiteral("send on %1 by %2: %3").arg(table, waiter, a.value_or(QStringLiteral("(none)")));
                ASSERT_TRUE(a.has_value()) << qPrintable(trail.join(u'\n'));
            }
        } else if (r < 80) {
            ASSERT_TRUE(choose(any(kTables)));
        } else if (r < 90) {
            ASSERT_TRUE(logIn(any(kWaiters)));
        } else if (r < 96) {
            ASSERT_TRUE(terminal.write(QStringLiteral("save 400")));
            std::this_thread::sleep_for(std::chrono::milliseconds(2 + rng() % 40));
            ASSERT_TRUE(restart(true)) << qPrintable(logText());
        } else {
            ASSERT_TRUE(restart(false)) << qPrintable(logText());
        }
    }

    // The network heals and every table is sent once more, each step tried
    // again until it went through.
    faulty = false;
    EXPECT_TRUE(terminal.quit());
    checkFiles();
    ASSERT_TRUE(terminal.start(doc, relay.port(), 0, log, kHealedTimeLimitSeconds)) << qPrintable(logText());
    waiter.clear();
    table.clear();
    for (const QString& code : kTables) {
        const QString who = any(kWaiters);
        for (int attempt = 0; attempt < 5 && waiter != who; ++attempt) ASSERT_TRUE(logIn(who));
        for (int attempt = 0; attempt < 5 && table != code; ++attempt) ASSERT_TRUE(choose(code));
        ASSERT_EQ(table, code) << qPrintable(trail.join(u'\n'));
        sending();
        std::optional<QString> a;
        for (int attempt = 0; attempt < 5 && a != QStringLiteral("ok 0"); ++attempt) {
            a = terminal.command(QStringLiteral("send"));
            trail << QStringLiteral("last send on %1 by %2: %3").arg(table, waiter, a.value_or(QStringLiteral("(none)")));
        }
        EXPECT_EQ(a, QStringLiteral("ok 0")) << "every line sent";
    }
    EXPECT_TRUE(terminal.quit());
    checkFiles();

    int once = 0, lost = 0, twice = 0;
    for (const auto& [remark, o] : ordered) {
        const QStringList rows = serverdb::rows(
            server.dbPath(), "SELECT dish_id || ' ' || CAST(qty AS INTEGER) || ' ' || tastes || ' ' || entered_by FROM line WHERE remark = ?",
            {remark});
        if (rows.isEmpty()) {
            ++lost;
            ADD_FAILURE() << qPrintable(remark) << " lost";
            continue;
        }
        if (rows.size() > 1) {
            ++twice;
            ADD_FAILURE() << qPrintable(remark) << " stored " << rows.size() << " times";
            continue;
        }
        ++once;
        const QStringList f = rows.first().split(u' ');
        const QString taste = o.taste == QLatin1String("-") ? QString() : o.taste;
        EXPECT_EQ(f.value(0), o.dish) << qPrintable(remark);
        EXPECT_EQ(f.value(1), o.qty) << qPrintable(remark);
        EXPECT_EQ(f.value(2), taste) << qPrintable(remark);
        EXPECT_TRUE(o.waiters.contains(f.value(3))) << qPrintable(remark) << " entered by " << qPrintable(f.value(3));
    }

    const QString result =
        QStringLiteral("reliability seed %1, %2 steps: %3 lines ordered; faults injected: %4 requests dropped, "
                       "%5 replies dropped after the server stored them, %6 replies delayed past the time limit, "
                       "%7 connections closed mid-reply; %8 processes killed (%9 in a save); %10 stored once, "
                       "%11 lost, %12 stored twice; %13 unreadable files")
            .arg(seed)
            .arg(steps)
            .arg(ordered.size())
            .arg(faults[Mode::DropRequest])
            .arg(faults[Mode::DropReply])
            .arg(faults[Mode::Delay])
            .arg(faults[Mode::Close])
            .arg(kills)
            .arg(killsInSave)
            .arg(once)
            .arg(lost)
            .arg(twice)
            .arg(unreadableFiles);
    std::printf("%s\n", result.toUtf8().constData());
    if (HasFailure()) std::printf("%s\n", trail.join(u'\n').toUtf8().constData());
    EXPECT_EQ(once, int(ordered.size()));
}
