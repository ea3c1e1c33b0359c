// Every write to the restaurant server takes effect once under injected
// faults: the real terminal (a process of its own, driven as a waiter would)
// against the real restaurant-server through a relay that drops requests,
// drops replies after the server acted on them, holds replies past the time
// limit or closes the connection halfway, in every exchange (logins, table
// reads, re-reads and every write). The waiter orders plain lines and set
// meals, edits unsent lines (also ones whose send was never confirmed),
// sends all or the ticked lines, deletes, weighs, returns part of a line or
// whole lines, gives and hastens, sends an offline table in guest mode
// through the login panel, changes tables with the list open and switches
// waiters; the terminal is stopped with SIGKILL at random moments, in the
// middle of a save and between the file that names the lines' waiters and
// the order file, and started again on the same documents folder.
//
// What the waiter saw is the model: a line's values when it was last shown
// unsent are what the server must store, under the waiter that numbered it;
// a return, gift, weighing or hastening the screen did not show is tried
// again, and the server must hold each once. At the end the network heals,
// every table is sent and read once more, and the server's lines must equal
// what the terminal shows.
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
#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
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
// One request in so many meets a fault while the network is bad.
constexpr int kFaultPercent = 22;
const QStringList kTables = {"A01", "A02", "A03", "A04"};
const QStringList kWaiters = {"1001", "1002", "1003"};
// Plain dishes: 203 is weighed, 301 has a cooking method that costs extra.
const QStringList kDishes = {"101", "103", "203", "301", "601", "701", "902"};
// 801 is a fixed set, 804 one whose lines may be modified.
const QStringList kSets = {"801", "804"};
const QStringList kTastes = {"-", "-", "T11", "T21"};

int envInt(const char* name, int fallback) {
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : fallback;
}

bool same(double a, double b) { return std::abs(a - b) < 1e-4; }

// Taste ids as a comma list without empty parts.
QString tasteList(const QString& text) { return text.split(u',', Qt::SkipEmptyParts).join(u','); }

bool isNumber(const QString& uid) {
    bool ok = false;
    return !uid.isEmpty() && uid.toLongLong(&ok) >= 0 && ok;
}

// One row of the order list as the terminal shows it.
struct Row {
    QString remark, id, dish;
    double qty = 0;
    int type = 0;
    QString tastes;
    int state = 0;
    QString uid, numberer;
    double surcharge = 0;
    QString kind;
    bool ticked = false;
    QString qtyLabel, stateLabel, icon;
    bool pending() const { return state == 101 || state == 102; }
};

// The terminal's answer to a command: its status and the current table.
struct View {
    QString status, desk, deskState, mode, user;
    QList<Row> rows;
    bool ok() const { return status.startsWith(QLatin1String("ok")); }
};

std::optional<View> parseView(const QString& line) {
    const QStringList parts = line.split(u'|');
    const QStringList head = parts.first().split(u'\t');
    if (head.size() < 5) return std::nullopt;
    View v{head[0], head[1], head[2], head[3], head[4], {}};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QStringList f = parts[i].split(u'\t');
        if (f.size() < 15) return std::nullopt;
        Row r;
        r.remark = f[0];
        r.id = f[1];
        r.dish = f[2];
        r.qty = f[3].toDouble();
        r.type = f[4].toInt();
        r.tastes = tasteList(f[5]);
        r.state = f[6].toInt();
        r.uid = f[7];
        r.numberer = f[8];
        r.surcharge = f[9].toDouble();
        r.kind = f[10];
        r.ticked = f[11] == QLatin1String("1");
        r.qtyLabel = f[12];
        r.stateLabel = f[13];
        r.icon = f[14];
        v.rows << r;
    }
    return v;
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
            if (line->startsWith(QLatin1String("ready"))) return true;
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
            char chunk[65536];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            m_buffer.append(chunk, n);
        }
        const qsizetype end = m_buffer.indexOf('\n');
        const QString line = QString::fromUtf8(m_buffer.left(end));
        m_buffer.remove(0, end + 1);
        return line;
    }
    // Whether the process has ended by itself (a planned stop inside a save).
    bool ended() {
        int status = 0;
        return m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid ? (m_pid = -m_pid, true) : false;
    }
    void kill() {
        if (m_pid == 0) return;
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = 0;
        ::close(m_in);
        ::close(m_out);
        m_in = m_out = -1;
    }
    bool quit() {
        if (m_pid <= 0) return false;
        write(QStringLiteral("quit"));
        int status = 0;
        bool done = false;
        for (int i = 0; i < 300 && !done; ++i) {
            done = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (done) m_pid = -m_pid;
        kill();
        return done && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_pid = 0; // negative once reaped
    int m_in = -1, m_out = -1;
    QByteArray m_buffer;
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

// The waiter's operations; a deck holds each once, ordering and sending
// more often.
enum class Op {
    Order, Set, Send, TickedSend, Edit, EditAll, Delete, Return, WholeReturn, Gift, Hasten, Weigh, GuestSend,
    OfflineNoneChosen, Table, Login, KillInSave, KillBetweenFiles, KillAfterOrderFile, KillIdle
};
const QList<Op> kDeck = {Op::Order, Op::Order, Op::Order, Op::Order, Op::Order, Op::Set, Op::Send, Op::Send,
                         Op::Send, Op::TickedSend, Op::Edit, Op::Edit, Op::EditAll, Op::Delete, Op::Return,
                         Op::WholeReturn, Op::Gift, Op::Hasten, Op::Weigh, Op::GuestSend, Op::OfflineNoneChosen,
                         Op::Table, Op::Login, Op::KillInSave, Op::KillBetweenFiles, Op::KillAfterOrderFile,
                         Op::KillIdle};

// What the waiter knows of one line, named by its remark.
struct Line {
    QString dish;
    QString table;      // where it waits to be sent ("" an offline table)
    QString uid, numberer;
    struct Values {
        double qty = 0;
        int type = 0;
        QString tastes;
        double surcharge = 0;
    } unsent, sentAs; // last shown unsent; when first shown sent
    bool deleted = false;
    QString serverId; // once shown sent
    // What the server must hold of it from then on.
    double qty = 0;
    bool gifted = false, released = false;
    int returns = 0;
    double returned = 0;
    int hastens = 0, hastenTries = 0, weighTries = 0;
    // A write the screen has not shown yet: tried again until it shows.
    enum class Open { None, Weigh, Return, Gift, Hasten } open = Open::None;
    double openValue = 0;
    // As the latest answer showed it.
    double shownQty = 0;
    int shownType = 0;
    bool shownNow = false;
};

Line newLine(const QString& dish, const QString& table) {
    Line l;
    l.dish = dish;
    l.table = table;
    return l;
}

// Tallies for the result line: once, lost and twice per kind of write.
struct Tally {
    int once = 0, lost = 0, twice = 0;
    QString text(const char* name) const {
        return QStringLiteral("%1 %2/%3/%4").arg(QString::fromLatin1(name)).arg(once).arg(lost).arg(twice);
    }
};

// Writes a value of the running server's database.
void serverExec(const QString& dbPath, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

} // namespace

TEST(Reliability, EveryWriteTakesEffectOnceWhateverTheNetworkAndCrashesDo) {
    const unsigned seed = unsigned(envInt("ORVEX_RELIABILITY_SEED", 20261214));
    const int steps = envInt("ORVEX_RELIABILITY_STEPS", kShortRunSteps);
    std::mt19937 rng(seed);
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    auto any = [&](const QStringList& list) { return list[int(rng() % list.size())]; };

    ServerProcess server;
    ASSERT_TRUE(server.start()) << qPrintable(server.log());
    // The weighed dish may be ordered without end: a refusal is not a fault.
    serverExec(server.dbPath(), "UPDATE sellout SET remaining = 1000000 WHERE dish_id = '203'");
    LoopbackRelay relay(server.port());
    relay.setDelayMs(kTimeLimitSeconds * 1000 + 500);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString doc = dir.path() + QStringLiteral("/doc");
    const QString log = dir.path() + QStringLiteral("/terminal.log");

    // Faults meet any request while the network is bad, each kind in turn;
    // the relay draws from a generator of its own.
    using Mode = LoopbackRelay::Mode;
    static const Mode kKinds[] = {Mode::DropRequest, Mode::DropReply, Mode::Delay, Mode::Close};
    std::map<Mode, int> faults;
    std::mt19937 relayRng(seed ^ 0x5bd1e995u);
    std::atomic<bool> faulty{false};
    int faultCount = 0;
    relay.setOnRequest([&](const QByteArray&) {
        Mode m = Mode::Pass;
        if (faulty && int(relayRng() % 100) < kFaultPercent) {
            m = kKinds[faultCount++ % 4];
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

    std::map<QString, Line> lines; // by remark
    std::map<QString, QString> remarkOfServerId;
    std::map<QString, QString> lastSendWaiter; // by table: who numbers its lines
    std::map<QString, int> ops;
    View view;
    bool healed = false;
    int kills = 0, killsInSave = 0, killsBetweenFiles = 0, killsAfterOrderFile = 0, unreadableFiles = 0, lineNo = 0, step = 0;
    int wrongWaiter = 0, editsLost = 0, unaskedSends = 0, vanished = 0;
    QStringList trail; // what happened, for a failure's message
    QSet<QString> told; // each fault once, however often an answer shows it
    auto fault = [&](const QString& what) {
        if (told.contains(what)) return;
        told.insert(what);
        trail << QStringLiteral("FAULT at step %1: %2").arg(step).arg(what);
        ADD_FAILURE() << "seed " << seed << " step " << step << ": " << qPrintable(what);
    };

    auto remarkOf = [&](const Row& r) -> QString {
        if (!r.remark.isEmpty()) return r.remark;
        if (r.id.isEmpty()) return {};
        auto it = remarkOfServerId.find(r.id);
        if (it != remarkOfServerId.end()) return it->second;
        const QString remark = serverdb::value(server.dbPath(), "SELECT remark FROM line WHERE id = ?", {r.id});
        remarkOfServerId[r.id] = remark;
        return remark;
    };

    // A write on a sent line that an answer shows has taken effect: the
    // waiter takes it as done and does not try it again.
    auto settle = [&](Line& l, bool answeredOk) {
        bool shown = false;
        switch (l.open) {
        case Line::Open::Weigh: shown = same(l.shownQty, l.openValue); break;
        case Line::Open::Return: shown = l.shownQty <= l.qty - l.openValue + 1e-6; break;
        case Line::Open::Gift: shown = l.shownType == 7; break;
        case Line::Open::Hasten: shown = answeredOk; break;
        case Line::Open::None: return;
        }
        if (!shown) return;
        switch (l.open) {
        case Line::Open::Weigh: l.qty = l.openValue; break;
        case Line::Open::Return:
            l.qty -= l.openValue;
            ++l.returns;
            l.returned += l.openValue;
            break;
        case Line::Open::Gift: l.gifted = true; break;
        case Line::Open::Hasten:
            ++l.hastens;
            // The first hastening of a held line sends it to the kitchen.
            l.released = l.released || l.sentAs.type == 1;
            break;
        case Line::Open::None: break;
        }
        l.open = Line::Open::None;
    };

    // Takes in what an answer shows: numbers and their waiters, the values
    // of unsent lines, the moment a line shows sent, and what sent lines show.
    auto observe = [&](const View& before, const View& v, bool asked) {
        for (auto& [remark, l] : lines) l.shownNow = false;
        QSet<QString> shown;
        for (const Row& r : v.rows) {
            // A return waiting for its confirmation is no line of its own.
            if (r.pending() && r.qty < 0) continue;
            const QString remark = remarkOf(r);
            auto it = lines.find(remark);
            if (it == lines.end()) {
                fault(QStringLiteral("a line nobody ordered: %1 %2 on %3").arg(r.id, r.dish, v.desk));
                continue;
            }
            Line& l = it->second;
            shown.insert(remark);
            if (r.pending()) {
                l.table = v.desk;
                // A line that lost its number is numbered afresh by a later send.
                if (r.uid == QLatin1String("-1")) {
                    l.uid.clear();
                    l.numberer.clear();
                }
                if (isNumber(r.uid)) {
                    if (l.uid != r.uid) {
                        l.uid = r.uid;
                        l.numberer = lastSendWaiter[v.desk];
                    }
                    if (r.numberer != l.numberer) {
                        ++wrongWaiter;
                        fault(QStringLiteral("%1 numbered %2 by %3 waits under %4").arg(remark, l.uid, l.numberer, r.numberer));
                    }
                }
                l.unsent = {r.qty, r.type, r.tastes, r.surcharge};
                continue;
            }
            if (l.serverId.isEmpty()) {
                // Shown sent for the first time: stored as it was last shown unsent.
                l.serverId = r.id;
                l.deleted = false;
                if (l.numberer.isEmpty()) l.numberer = lastSendWaiter[v.desk];
                if (!same(r.qty, l.unsent.qty) || r.type != l.unsent.type || r.tastes != l.unsent.tastes) {
                    ++editsLost;
                    fault(QStringLiteral("%1 shown unsent as %2 x%3 type %4 tastes '%5', stored as x%6 type %7 tastes '%8'")
                              .arg(remark, l.dish)
                              .arg(l.unsent.qty)
                              .arg(l.unsent.type)
                              .arg(l.unsent.tastes)
                              .arg(r.qty)
                              .arg(r.type)
                              .arg(r.tastes));
                }
                // Reported once: from here on the server's values are the line's.
                l.sentAs = {r.qty, r.type, r.tastes, l.unsent.surcharge};
                l.qty = r.qty;
            } else if (l.serverId != r.id) {
                fault(QStringLiteral("%1 shown sent as line %2 and as line %3").arg(remark, l.serverId, r.id));
                continue;
            }
            l.table = v.desk;
            l.shownQty = r.qty;
            l.shownType = r.type;
            l.shownNow = true;
            if (l.open != Line::Open::Hasten) settle(l, false);
        }
        // Unsent lines of a server table do not vanish unless deleted.
        if (!v.desk.isEmpty())
            for (auto& [remark, l] : lines)
                if (l.table == v.desk && !l.deleted && l.serverId.isEmpty() && !shown.contains(remark)) {
                    ++vanished;
                    fault(QStringLiteral("%1 (%2) is gone from %3 unsent").arg(remark, l.dish, v.desk));
                    l.deleted = true;
                }
        // Only a send the waiter asked for numbers lines.
        if (!asked && before.desk == v.desk) {
            QSet<QString> unnumbered, still;
            for (const Row& r : before.rows)
                if (r.pending() && r.uid == QLatin1String("-1")) unnumbered.insert(r.remark);
            for (const Row& r : v.rows)
                if (r.pending() && r.uid == QLatin1String("-1")) still.insert(r.remark);
            for (const QString& remark : unnumbered)
                if (!still.contains(remark) && shown.contains(remark)) {
                    ++unaskedSends;
                    fault(QStringLiteral("%1 went out with no send asked for").arg(remark));
                }
        }
    };

    // Runs a command and takes in its answer; a command that may number
    // lines names the waiter that does.
    auto run = [&](const QString& text, bool asked = false, const QString& sender = {}, bool numbers = false) -> bool {
        if (asked || numbers) lastSendWaiter[view.desk] = sender.isEmpty() ? view.user : sender;
        const std::optional<QString> a = terminal.command(text);
        if (!a) {
            trail << QStringLiteral("%1: (no answer)").arg(text);
            return false;
        }
        const std::optional<View> v = parseView(*a);
        if (!v) {
            fault(QStringLiteral("unreadable answer to %1: %2").arg(text, *a));
            return false;
        }
        QStringList shownRows;
        for (const Row& r : v->rows)
            shownRows << QStringLiteral("%1/%2/%3/x%4/t%5/%6").arg(remarkOf(r), r.uid).arg(r.state).arg(r.qty).arg(r.type).arg(r.tastes);
        trail << QStringLiteral("%1: %2 [%3 by %4]: %5 = %6")
                     .arg(step)
                     .arg(text, view.desk, view.user, v->status, shownRows.join(u' '));
        const View before = view;
        view = *v;
        observe(before, view, asked);
        return true;
    };

    auto checkFiles = [&] {
        for (const QFileInfo& f : QDir(doc + QStringLiteral("/data")).entryInfoList(QDir::Files))
            if ((f.fileName().endsWith(QLatin1String(".ATD")) || f.fileName().endsWith(QLatin1String(".ATD.WAITERS"))) &&
                unreadable(f.filePath())) {
                ++unreadableFiles;
                fault(QStringLiteral("unreadable after a kill: %1").arg(f.fileName()));
            }
    };
    auto startAgain = [&](int timeLimit = kTimeLimitSeconds) {
        checkFiles();
        view = View{};
        return terminal.start(doc, relay.port(), 0, log, timeLimit);
    };
    auto restart = [&](const char* how) {
        terminal.kill();
        ++kills;
        trail << QStringLiteral("kill %1").arg(QString::fromLatin1(how));
        faulty = false;
        return startAgain();
    };
    // After a send was stopped, its waiter looks at the table again before
    // anything else happens to it: which lines it numbered shows there.
    auto lookAgain = [&](const QString& who, const QString& code) {
        for (int i = 0; i < 5 && view.user != who; ++i)
            if (!run(QStringLiteral("login %1 1234").arg(who))) return false;
        for (int i = 0; i < 5 && view.desk != code; ++i)
            if (!run(QStringLiteral("table %1").arg(code))) return false;
        return view.desk == code;
    };
    // Writes a command and stops the terminal somewhere in its course.
    auto killDuring = [&](const QString& text, bool asked) {
        const QString who = view.user, code = view.desk;
        if (asked) lastSendWaiter[code] = who;
        if (!terminal.write(text)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 400));
        trail << QStringLiteral("%1: %2 [%3 by %4]: killed").arg(step).arg(text, code, who);
        return restart("during the command") && (!asked || lookAgain(who, code));
    };

    // Rows of the current table.
    auto rowsWhere = [&](const std::function<bool(const Row&, const Line&)>& keep) {
        QList<int> out;
        for (int i = 0; i < view.rows.size(); ++i) {
            const QString remark = remarkOf(view.rows[i]);
            auto it = lines.find(remark);
            if (it != lines.end() && keep(view.rows[i], it->second)) out << i;
        }
        return out;
    };
    auto pick = [&](const QList<int>& rows) { return rows.isEmpty() ? -1 : rows[int(rng() % rows.size())]; };
    Line none; // what a row that is no ordered line (a return waiting to go) stands for
    auto lineAt = [&](int row) -> Line& {
        auto it = lines.find(remarkOf(view.rows[row]));
        return it == lines.end() ? (none = Line{}) : it->second;
    };
    auto plainSent = [&](const Row& r, const Line& l) {
        return !r.pending() && r.kind == QLatin1String("-") && l.serverId == r.id && r.state != 4;
    };

    auto order = [&](QString dish = {}) {
        const QString remark = QStringLiteral("L%1").arg(++lineNo);
        if (dish.isEmpty()) dish = any(kDishes);
        const QString taste = any(kTastes);
        const int qty = 1 + int(rng() % 3), type = chance(20) ? 1 : 0;
        lines[remark] = newLine(dish, view.desk);
        ++ops["order"];
        return run(QStringLiteral("order %1 %2 %3 %4 %5").arg(dish).arg(qty).arg(taste).arg(type).arg(remark));
    };
    auto setMeal = [&] {
        const QString remark = QStringLiteral("S%1").arg(++lineNo);
        const QString dish = any(kSets);
        ++ops["set"];
        // The set and its components, named as the terminal names them.
        const qsizetype before = view.rows.size();
        lines[remark] = newLine(dish, view.desk);
        // Its components, not known before the answer shows them.
        for (int c = 1; c <= 6; ++c) {
            Line& component = lines[QStringLiteral("%1.%2").arg(remark).arg(c)] = newLine({}, view.desk);
            component.deleted = true;
        }
        const bool answered = run(QStringLiteral("set %1 %2").arg(dish, remark));
        for (int c = 1; c <= 6; ++c) {
            const QString r = QStringLiteral("%1.%2").arg(remark).arg(c);
            bool there = false;
            for (qsizetype i = before; i < view.rows.size(); ++i)
                if (view.rows[i].remark == r) {
                    lines[r].dish = view.rows[i].dish;
                    lines[r].deleted = false;
                    there = true;
                }
            if (!there) lines.erase(r);
        }
        return answered;
    };
    auto send = [&](bool ticked) {
        const QList<int> pending = rowsWhere([](const Row& r, const Line&) { return r.pending() && r.kind != "C"; });
        if (ticked && !pending.isEmpty()) {
            QStringList rows{QString::number(pick(pending))};
            if (pending.size() > 1 && chance(40)) rows << QString::number(pick(pending));
            ++ops["ticked send"];
            return run(QStringLiteral("tsend %1").arg(rows.join(u',')), true);
        }
        ++ops["send"];
        if (chance(25)) return killDuring(QStringLiteral("send"), true);
        return run(QStringLiteral("send"), true);
    };
    auto edit = [&] {
        // Lines whose send was never confirmed first: the edit must not ride on a repeat.
        QList<int> rows = rowsWhere([](const Row& r, const Line&) { return r.pending() && r.kind != "C" && isNumber(r.uid); });
        if (rows.isEmpty() || chance(40)) rows = rowsWhere([](const Row& r, const Line&) { return r.pending() && r.kind != "C"; });
        const int row = pick(rows);
        if (row < 0) return true;
        const Row& r = view.rows[row];
        QStringList whats{QStringLiteral("+"), QStringLiteral("hold"), QStringLiteral("taste=T12")};
        if (r.qty > 1) whats << QStringLiteral("-");
        if (r.dish == QLatin1String("301")) whats << QStringLiteral("method=Z08") << QStringLiteral("method=Z08");
        ++ops["edit"];
        return run(QStringLiteral("edit %1 %2").arg(row).arg(any(whats)));
    };
    auto editAll = [&] {
        ++ops["edit all"];
        return run(QStringLiteral("all %1").arg(any({QStringLiteral("hold"), QStringLiteral("serve"), QStringLiteral("taste=T22")})));
    };
    auto deleteLine = [&] {
        const int row = pick(rowsWhere([](const Row& r, const Line&) { return r.pending() && r.kind != "C"; }));
        if (row < 0) return true;
        const QString remark = remarkOf(view.rows[row]);
        ++ops["delete"];
        // The line goes, a set with its components; what stays shown was not deleted.
        for (auto& [name, l] : lines)
            if ((name == remark || name.startsWith(remark + u'.')) && l.serverId.isEmpty()) l.deleted = true;
        if (!run(QStringLiteral("delete %1").arg(row))) return false;
        for (const Row& r : view.rows)
            if (auto it = lines.find(remarkOf(r)); r.pending() && it != lines.end()) it->second.deleted = false;
        return true;
    };
    // A write on sent lines (a weighing, a return, a gift or a hastening of
    // one line; a whole return or a gift of several): tried, and tried again
    // while the screen does not show it.
    std::function<bool(const QList<int>&, Line::Open, const QList<double>&, bool)> tryWrite;
    auto sentWrite = [&](const QList<int>& rows, Line::Open kind, const QList<double>& values) {
        return tryWrite(rows, kind, values, true);
    };
    tryWrite = [&](const QList<int>& rows, Line::Open kind, const QList<double>& values, bool again) -> bool {
        QStringList remarks, list;
        for (int i = 0; i < rows.size(); ++i) {
            Line& l = lineAt(rows[i]);
            l.open = kind;
            l.openValue = values[i];
            l.weighTries += kind == Line::Open::Weigh;
            l.hastenTries += kind == Line::Open::Hasten;
            remarks << remarkOf(view.rows[rows[i]]);
            list << QString::number(rows[i]);
        }
        const int row = rows.first();
        QString text;
        switch (kind) {
        case Line::Open::Weigh: text = QStringLiteral("weigh %1 %2").arg(row).arg(values.first()); break;
        case Line::Open::Return:
            text = rows.size() > 1 ? QStringLiteral("returns %1").arg(list.join(u','))
                                   : QStringLiteral("return %1 %2").arg(row).arg(values.first());
            break;
        case Line::Open::Gift: text = QStringLiteral("gift %1").arg(list.join(u',')); break;
        case Line::Open::Hasten: text = QStringLiteral("hasten %1").arg(row); break;
        case Line::Open::None: return true;
        }
        if (!healed && chance(8)) return killDuring(text, false);
        if (!run(text)) return false;
        if (kind == Line::Open::Hasten)
            for (const QString& remark : remarks) settle(lines[remark], view.ok());
        // The list does not show it: the waiter tries again at once, on
        // what the list shows now.
        if (again && !healed && lines[remarks.first()].open == kind) {
            for (int row = 0; row < view.rows.size(); ++row)
                if (remarkOf(view.rows[row]) == remarks.first() && !view.rows[row].pending()) {
                    ++ops["retry"];
                    const Line& l = lines[remarks.first()];
                    return tryWrite({row}, l.open, {l.openValue}, false);
                }
        }
        return true;
    };
    // Whatever write on a sent line the screen never showed goes again.
    auto retryOpen = [&](int row) {
        const Line& l = lineAt(row);
        return sentWrite({row}, l.open, {l.openValue});
    };
    // Sent lines a write may act on; one the screen never showed it on comes first.
    auto sentCandidates = [&](Line::Open kind) {
        return rowsWhere([&](const Row& r, const Line& l) {
            if (!plainSent(r, l)) return false;
            if (l.open != Line::Open::None) return true;
            switch (kind) {
            // Weighed once, while the list shows the quantity as an estimate.
            case Line::Open::Weigh: return r.qtyLabel.startsWith(QString::fromUtf8("约")) && r.state != 0;
            case Line::Open::Gift: return r.state == 1 && r.type != 7;
            default: return true;
            }
        });
    };
    auto sentOp = [&](Line::Open kind, bool whole = false) {
        const QList<int> candidates = sentCandidates(kind);
        const int row = pick(candidates);
        if (row < 0) return true;
        if (lineAt(row).open != Line::Open::None) {
            ++ops["retry"];
            return retryOpen(row);
        }
        const Row& r = view.rows[row];
        // A second line for a whole return or a gift of several.
        int other = -1;
        for (int c : candidates)
            if (c != row && lineAt(c).open == Line::Open::None && view.rows[c].state != 0) other = c;
        switch (kind) {
        case Line::Open::Weigh: ++ops["weigh"]; return sentWrite({row}, kind, {0.5 + double(rng() % 5) / 2});
        case Line::Open::Return:
            if (other >= 0 && r.state != 0 && whole) {
                ++ops["whole return"];
                return sentWrite({row, other}, kind, {r.qty, view.rows[other].qty});
            }
            ++ops["return"];
            return sentWrite({row}, kind, {r.state == 0 || r.qty <= 1 ? r.qty : 1.0});
        case Line::Open::Gift:
            ++ops["gift"];
            if (other >= 0 && chance(30)) return sentWrite({row, other}, kind, {0, 0});
            return sentWrite({row}, kind, {0});
        case Line::Open::Hasten: ++ops["hasten"]; return sentWrite({row}, kind, {0});
        case Line::Open::None: return true;
        }
        return true;
    };
    // An offline table's lines sent in guest mode: the login panel, then
    // the server table they go to.
    auto guestSend = [&](const QString& code) {
        ++ops["guest send"];
        if (!run(QStringLiteral("offline"))) return false;
        if (!view.desk.isEmpty()) return true;
        for (int n = 0; n < 2; ++n)
            if (chance(70) && !order()) return false;
        const QString who = any(kWaiters);
        lastSendWaiter[code] = who;
        return run(QStringLiteral("gsend %1 1234 %2").arg(who, code), true, who);
    };
    auto chooseTable = [&](const QString& code) {
        ++ops["table"];
        return run(QStringLiteral("table %1").arg(code));
    };
    auto logIn = [&](const QString& who) {
        ++ops["login"];
        return run(QStringLiteral("login %1 1234").arg(who));
    };

    QList<Op> deck;
    for (step = 0; step < steps; ++step) {
        faulty = chance(60);
        if (view.user.isEmpty() || view.mode != QLatin1String("w") || chance(10)) {
            ASSERT_TRUE(logIn(any(kWaiters))) << qPrintable(trail.join(u'\n'));
        }
        if (view.user.isEmpty()) continue;
        if (!kTables.contains(view.desk) || view.deskState != QLatin1String("6")) {
            ASSERT_TRUE(chooseTable(any(kTables))) << qPrintable(trail.join(u'\n'));
        }
        if (!kTables.contains(view.desk) || view.deskState != QLatin1String("6")) continue;
        // Every kind of operation once in each deck, in an order of chance.
        if (deck.isEmpty()) {
            deck = kDeck;
            std::shuffle(deck.begin(), deck.end(), rng);
        }
        const Op op = deck.takeLast();
        bool answered = true;
        // An operation with nothing to act on yet: the waiter first orders or
        // sends what it needs and comes back to it later.
        const QList<int> unsent = rowsWhere([](const Row& r, const Line&) { return r.pending() && r.kind != "C"; });
        std::optional<Line::Open> write;
        if (op == Op::Return || op == Op::WholeReturn) write = Line::Open::Return;
        if (op == Op::Gift) write = Line::Open::Gift;
        if (op == Op::Hasten) write = Line::Open::Hasten;
        if (op == Op::Weigh) write = Line::Open::Weigh;
        bool weighable = false;
        for (int row : unsent) weighable = weighable || view.rows[row].dish == QLatin1String("203");
        const bool needsUnsent = op == Op::Edit || op == Op::Delete || op == Op::TickedSend;
        if ((needsUnsent && unsent.isEmpty()) || (write && sentCandidates(*write).isEmpty())) {
            deck.insert(int(rng() % (deck.size() + 1)), op);
            if (op == Op::Weigh && !weighable) answered = order(QStringLiteral("203"));
            else if (unsent.isEmpty()) answered = order();
            else answered = send(false);
        } else if (op == Op::Order) answered = order();
        else if (op == Op::Set) answered = setMeal();
        else if (op == Op::Send) answered = send(false);
        else if (op == Op::TickedSend) answered = send(true);
        else if (op == Op::Edit) answered = edit();
        else if (op == Op::EditAll) answered = editAll();
        else if (op == Op::Delete) answered = deleteLine();
        else if (op == Op::Return) answered = sentOp(Line::Open::Return, false);
        else if (op == Op::WholeReturn) answered = sentOp(Line::Open::Return, true);
        else if (op == Op::Gift) answered = sentOp(Line::Open::Gift);
        else if (op == Op::Hasten) answered = sentOp(Line::Open::Hasten);
        else if (op == Op::Weigh) answered = sentOp(Line::Open::Weigh);
        else if (op == Op::GuestSend) answered = guestSend(any(kTables));
        else if (op == Op::OfflineNoneChosen) {
            ++ops["offline tables, none chosen"];
            // Nothing asks for a send here; should one go, its waiter numbers.
            answered = run(QStringLiteral("nothing"), false, {}, true);
        } else if (op == Op::Table) answered = chooseTable(any(kTables));
        else if (op == Op::Login) answered = logIn(any(kWaiters));
        else if (op == Op::KillInSave) {
            ++ops["save"];
            ASSERT_TRUE(terminal.write(QStringLiteral("save 400")));
            std::this_thread::sleep_for(std::chrono::milliseconds(2 + rng() % 40));
            ++killsInSave;
            answered = restart("in a run of saves");
        } else if (op == Op::KillBetweenFiles) {
            // Stopped between the file that names the lines' waiters and the
            // order file that numbers them.
            if (!order()) answered = false;
            else {
                ++ops["send stopped between the files"];
                faulty = false;
                lastSendWaiter[view.desk] = view.user;
                ASSERT_TRUE(terminal.command(QStringLiteral("crash side")).has_value());
                ASSERT_TRUE(terminal.write(QStringLiteral("send")));
                bool ended = false;
                for (int i = 0; i < 600 && !(ended = terminal.ended()); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ASSERT_TRUE(ended) << "the send saved no new waiters";
                const QString who = view.user, code = view.desk;
                trail << QStringLiteral("%1: send [%2 by %3]: stopped between the files").arg(step).arg(code, who);
                ++killsBetweenFiles;
                answered = restart("between the files") && lookAgain(who, code);
            }
        } else if (op == Op::KillAfterOrderFile) {
            // Stopped between the order file and the file that drops the
            // waiters of the lines it confirmed, should the send confirm some
            // and leave others waiting.
            ++ops["send stopped after the order file"];
            ASSERT_TRUE(terminal.command(QStringLiteral("crash shrink")).has_value());
            const QString who = view.user, code = view.desk;
            lastSendWaiter[code] = who;
            // A ticked send leaves the other lines waiting.
            const int row = pick(unsent);
            const QString text = row >= 0 && chance(70) ? QStringLiteral("tsend %1").arg(row) : QStringLiteral("send");
            ASSERT_TRUE(terminal.write(text));
            const std::optional<QString> a = terminal.readLine(60000);
            if (a) {
                const std::optional<View> v = parseView(*a);
                ASSERT_TRUE(v.has_value()) << qPrintable(*a);
                trail << QStringLiteral("%1: %2 [%3 by %4]: %5").arg(step).arg(text, code, who, v->status);
                const View before = view;
                view = *v;
                observe(before, view, true);
                answered = run(QStringLiteral("crash off"));
            } else {
                trail << QStringLiteral("%1: send [%2 by %3]: stopped after the order file").arg(step).arg(code, who);
                ++killsAfterOrderFile;
                answered = restart("after the order file") && lookAgain(who, code);
            }
        } else {
            answered = restart("idle");
        }
        ASSERT_TRUE(answered) << qPrintable(logText()) << qPrintable(trail.join(u'\n'));
    }

    // The network heals; every offline line goes to a table, every write the
    // screen never showed goes again, every table is sent, each step tried
    // again until it went through, and read once more.
    faulty = false;
    healed = true;
    EXPECT_TRUE(terminal.quit());
    ASSERT_TRUE(startAgain(kHealedTimeLimitSeconds)) << qPrintable(logText());
    auto until = [&](const std::function<bool()>& done, const std::function<bool()>& attempt) {
        for (int i = 0; i < 5 && !done(); ++i) ASSERT_TRUE(attempt()) << qPrintable(trail.join(u'\n'));
        EXPECT_TRUE(done()) << qPrintable(trail.join(u'\n'));
    };
    const QString who = any(kWaiters);
    until([&] { return view.user == who && view.mode == QLatin1String("w"); }, [&] { return logIn(who); });
    bool offlineLeft = false;
    for (const auto& [remark, l] : lines) offlineLeft = offlineLeft || (l.table.isEmpty() && !l.deleted && l.serverId.isEmpty());
    if (offlineLeft) {
        ASSERT_TRUE(run(QStringLiteral("offline")));
        lastSendWaiter[kTables[0]] = who;
        ASSERT_TRUE(run(QStringLiteral("gsend %1 1234 %2").arg(who, kTables[0]), true, who));
        until([&] { return view.mode == QLatin1String("w"); }, [&] { return logIn(who); });
    }
    std::map<QString, View> finalViews;
    for (const QString& code : kTables) {
        until([&] { return view.desk == code && view.deskState == QLatin1String("6"); }, [&] { return chooseTable(code); });
        for (int row = 0; row < view.rows.size(); ++row)
            for (int i = 0; i < 5 && view.rows.size() > row && lineAt(row).open != Line::Open::None &&
                            lineAt(row).serverId == view.rows[row].id;
                 ++i)
                ASSERT_TRUE(retryOpen(row));
        auto nonePending = [&] {
            for (const Row& r : view.rows)
                if (r.pending()) return false;
            return true;
        };
        until(nonePending, [&] { return run(QStringLiteral("send"), true); });
        ASSERT_TRUE(chooseTable(code));
        finalViews[code] = view;
    }
    EXPECT_TRUE(terminal.quit());
    checkFiles();

    // Each table as the server holds it and as the terminal shows it.
    int tablesDiffer = 0;
    for (const auto& [code, v] : finalViews) {
        QStringList onServer, onScreen;
        for (const QString& row :
             serverdb::rows(server.dbPath(),
                            "SELECT l.id, l.dish_id, l.qty, l.serve_type, l.tastes, l.state FROM line l "
                            "JOIN desk d ON d.bill_id = l.bill_id WHERE d.id = ? ORDER BY l.id",
                            {code})) {
            const QStringList f = row.split(u'|');
            onServer << QStringLiteral("%1 %2 x%3 type %4 tastes '%5' state %6")
                            .arg(f[0], f[1])
                            .arg(f[2].toDouble())
                            .arg(f[3], tasteList(f[4]), f[5]);
        }
        for (const Row& r : v.rows) {
            onScreen << QStringLiteral("%1 %2 x%3 type %4 tastes '%5' state %6")
                            .arg(r.id, r.dish)
                            .arg(r.qty)
                            .arg(r.type)
                            .arg(r.tastes)
                            .arg(r.state);
            // The row's labels say what the line holds.
            static const std::map<int, QString> kIcons = {
                {0, "1-21.png"}, {1, "1-22.png"}, {3, "F2_stLev3.png"}, {4, "1-23.png"}, {7, "2-75.png"}};
            const auto icon = kIcons.find(r.type);
            if (!r.qtyLabel.contains(QString::number(r.qty)) || (icon != kIcons.end() && r.icon != icon->second))
                fault(QStringLiteral("row %1 of %2 shows '%3' and '%4' for x%5 type %6")
                          .arg(r.id, code, r.qtyLabel, r.icon)
                          .arg(r.qty)
                          .arg(r.type));
        }
        std::sort(onScreen.begin(), onScreen.end(), [](const QString& a, const QString& b) {
            return a.section(u' ', 0, 0).toLongLong() < b.section(u' ', 0, 0).toLongLong();
        });
        if (onServer != onScreen) {
            ++tablesDiffer;
            fault(QStringLiteral("%1 on the server:\n  %2\non the screen:\n  %3")
                      .arg(code, onServer.join(QStringLiteral("\n  ")), onScreen.join(QStringLiteral("\n  "))));
        }
    }

    // Each line, return, gift, weighing and hastening as the server booked it.
    Tally lineTally, returnTally, giftTally, weighTally, hastenTally;
    for (const auto& [remark, l] : lines) {
        const QStringList rows = serverdb::rows(
            server.dbPath(),
            "SELECT id, dish_id, entered_by, IFNULL(uid_num, ''), ordered_qty, qty, serve_type, tastes, add_amount, state "
            "FROM line WHERE remark = ? AND uid_num IS NOT NULL",
            {remark});
        const QStringList splits = serverdb::rows(
            server.dbPath(), "SELECT id FROM line WHERE remark = ? AND uid_num IS NULL", {remark});
        if (l.deleted && l.serverId.isEmpty()) {
            if (rows.isEmpty()) {
                ++lineTally.once;
            } else {
                ++lineTally.twice;
                fault(QStringLiteral("%1 stored though deleted unsent").arg(remark));
            }
            continue;
        }
        if (rows.isEmpty()) {
            ++lineTally.lost;
            fault(QStringLiteral("%1 (%2) lost").arg(remark, l.dish));
            continue;
        }
        if (rows.size() > 1) {
            ++lineTally.twice;
            fault(QStringLiteral("%1 (%2) stored %3 times: %4").arg(remark, l.dish).arg(rows.size()).arg(rows.join(u' ')));
            continue;
        }
        ++lineTally.once;
        const QStringList f = rows.first().split(u'|');
        const QString expected =
            QStringLiteral("%1 by %2 uid %3 ordered x%4 now x%5 type %6 tastes '%7' surcharge %8 state %9")
                .arg(l.dish, l.numberer, l.uid.isEmpty() ? f[3] : l.uid)
                .arg(l.sentAs.qty)
                .arg(l.qty)
                .arg(l.gifted ? 7 : l.sentAs.type)
                .arg(l.sentAs.tastes)
                .arg(l.sentAs.surcharge)
                .arg(l.qty <= 1e-6 ? 4 : (l.sentAs.type == 1 && !l.released ? 0 : 1));
        const QString stored = QStringLiteral("%1 by %2 uid %3 ordered x%4 now x%5 type %6 tastes '%7' surcharge %8 state %9")
                                   .arg(f[1], f[2], f[3])
                                   .arg(f[4].toDouble())
                                   .arg(f[5].toDouble())
                                   .arg(f[6], tasteList(f[7]))
                                   .arg(f[8].toDouble())
                                   .arg(f[9]);
        // A held line hastened may have been released by a try whose answer was lost.
        const QString storedReleased = QString(stored).replace(QLatin1String("state 1"), QLatin1String("state 0"));
        if (stored != expected && !(l.open == Line::Open::Hasten && storedReleased == expected))
            fault(QStringLiteral("%1: the waiter saw %2, the server holds %3").arg(remark, expected, stored));

        const QString id = f[0];
        const QStringList returns = serverdb::rows(
            server.dbPath(), "SELECT COUNT(*), IFNULL(SUM(qty), 0) FROM line_return WHERE line_id = ?", {id});
        const QStringList r = returns.value(0).split(u'|');
        const int booked = r.value(0).toInt();
        const int wanted = l.returns + (l.open == Line::Open::Return ? 1 : 0);
        if (wanted > 0 || booked > 0) {
            if (booked == l.returns || (l.open == Line::Open::Return && booked == wanted)) returnTally.once += booked;
            if (booked < l.returns) returnTally.lost += l.returns - booked;
            if (booked > wanted) returnTally.twice += booked - wanted;
            if (booked < l.returns || booked > wanted)
                fault(QStringLiteral("%1: %2 returns of %3 asked for, %4 booked (%5)")
                          .arg(remark)
                          .arg(l.returns)
                          .arg(l.returned)
                          .arg(booked)
                          .arg(r.value(1)));
        }
        if (l.gifted || f[6] == QLatin1String("7") || !splits.isEmpty()) {
            if (!splits.isEmpty()) {
                ++giftTally.twice;
                fault(QStringLiteral("%1: a gift split it into %2").arg(remark, splits.join(u' ')));
            } else if (f[6] == QLatin1String("7") && (l.gifted || l.open == Line::Open::Gift)) {
                ++giftTally.once;
            } else if (l.gifted) {
                ++giftTally.lost;
            } else {
                ++giftTally.twice;
                fault(QStringLiteral("%1 given though nobody gave it").arg(remark));
            }
        }
        const int hastened = serverdb::value(server.dbPath(),
                                             "SELECT COUNT(*) FROM line_event WHERE line_id = ? AND kind IN ('hasten', 'release')",
                                             {id})
                                 .toInt();
        if (l.hastenTries > 0 || hastened > 0) {
            if (hastened < l.hastens) {
                ++hastenTally.lost;
                fault(QStringLiteral("%1: a hastening lost").arg(remark));
            } else if (hastened > l.hastenTries) {
                ++hastenTally.twice;
                fault(QStringLiteral("%1: hastened more often than asked").arg(remark));
            } else {
                ++hastenTally.once;
            }
        }
        const int weighed = serverdb::value(server.dbPath(),
                                            "SELECT COUNT(*) FROM line_event WHERE line_id = ? AND kind = 'quantity'", {id})
                                .toInt();
        if (l.weighTries > 0 || weighed > 0) {
            if (weighed > l.weighTries) {
                ++weighTally.twice;
                fault(QStringLiteral("%1: weighed more often than asked").arg(remark));
            } else if (weighed == 0) {
                ++weighTally.lost;
                fault(QStringLiteral("%1: a weighing lost").arg(remark));
            } else {
                ++weighTally.once;
            }
        }
    }

    QStringList opText;
    for (const auto& [name, n] : ops) opText << QStringLiteral("%1 %2").arg(n).arg(name);
    const QString result =
        QStringLiteral("reliability seed %1, %2 steps: operations %3; faults %4 requests dropped, %5 replies dropped "
                       "after the server acted, %6 replies delayed past the time limit, %7 connections closed "
                       "mid-reply; %8 kills (%9 in a save, %10 between the waiters file and the order file, %22 after the order file); "
                       "once/lost/twice: %11, %12, %13, %14, %15; %16 tables differ from the screen; %17 lines "
                       "under another waiter, %18 edits lost, %19 unasked sends, %20 unsent lines gone; %21 unreadable files")
            .arg(seed)
            .arg(steps)
            .arg(opText.join(QStringLiteral(", ")))
            .arg(faults[Mode::DropRequest])
            .arg(faults[Mode::DropReply])
            .arg(faults[Mode::Delay])
            .arg(faults[Mode::Close])
            .arg(kills)
            .arg(killsInSave)
            .arg(killsBetweenFiles)
            .arg(lineTally.text("lines"), returnTally.text("returns"), giftTally.text("gifts"),
                 weighTally.text("weighings"), hastenTally.text("hastenings"))
            .arg(tablesDiffer)
            .arg(wrongWaiter)
            .arg(editsLost)
            .arg(unaskedSends)
            .arg(vanished)
            .arg(unreadableFiles)
            .arg(killsAfterOrderFile);
    std::printf("%s\n", result.toUtf8().constData());
    if (HasFailure()) std::printf("%s\n", trail.join(u'\n').toUtf8().constData());
}
