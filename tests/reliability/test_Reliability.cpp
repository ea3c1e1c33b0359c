// Every write to the restaurant server takes effect once under injected
// faults: the real terminal (a process of its own, driven as a waiter would)
// against the real restaurant-server through a relay that drops requests,
// drops replies after the server acted on them, holds replies past the time
// limit or closes the connection halfway, in every exchange (logins, table
// reads, re-reads and every write). The waiter orders plain lines and set
// meals, edits unsent lines (also ones whose send was never confirmed),
// sends all or the ticked lines, deletes, weighs, returns part of a line or
// whole lines, gives, hastens and marks served, sends an offline table in
// guest mode through the login panel, changes, clears and joins tables,
// prints, gives discounts, calls the waiter, imports reservations onto free
// tables, chooses tables with the list open and switches waiters; the
// terminal is stopped with SIGKILL idle, in a run of saves, in a request
// before and after the server acted, and between every two files one action
// writes, and started again on the same documents folder.
//
// What the waiter saw is the model: a line's values when it was last shown
// unsent are what the server must store, under the waiter that numbered it;
// a write the screen did not show is tried again, and the server must hold
// each once. At the end the network heals, the waiter looks at every table
// and tries again what it does not show, every table is sent and read once
// more, and the server's lines and bills must equal what the terminal shows.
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
// A05 is booked: choosing it shows its reservation.
const QStringList kTables = {"A01", "A02", "A03", "A04", "A06", "A07"};
const QStringList kWaiters = {"1001", "1002", "1003"};
// Plain dishes: 203 is weighed, 301 has a cooking method that costs extra.
const QStringList kDishes = {"101", "103", "203", "301", "601", "701", "902"};
// 801 is a fixed set, 804 one whose lines may be modified.
const QStringList kSets = {"801", "804"};
const QStringList kTastes = {"-", "-", "T11", "T21"};
const QStringList kDiscounts = {"D90", "D95"};
// Reservations booked for no table, imported onto free ones: plain dishes
// (one with a cooking method that costs extra), a set with its members and
// a held line, tastes.
constexpr int kReservations = 12;
// Each row: dish, quantity, tastes, serving type, set, the set's row (0 none).
const char* const kReservedDishes[] = {
    "'101', 2, '', 0, 0, 0; '301', 1, 'Z08', 0, 0, 0",
    "'102', 1, '', 0, 0, 0; '801', 1, '', 0, 1, 0; '101', 1, '', 0, 0, 2; '301', 1, '', 0, 0, 2; "
    "'701', 1, '', 0, 0, 2; '601', 2, '', 0, 0, 2; '902', 1, 'T23', 1, 0, 0",
    "'103', 1, 'T11', 0, 0, 0; '601', 1, '', 1, 0, 0"};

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
    QString status, desk, deskState, mode, user, bill;
    int guests = 0;
    QList<Row> rows;
    bool ok() const { return status.startsWith(QLatin1String("ok")); }
    bool open() const { return deskState == QLatin1String("6"); }
};

std::optional<View> parseView(const QString& line) {
    const QStringList parts = line.split(u'|');
    const QStringList head = parts.first().split(u'\t');
    if (head.size() < 7) return std::nullopt;
    View v{head[0], head[1], head[2], head[3], head[4], head[5], head[6].toInt(), {}};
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
    // The process, for a stop from the relay's thread (0 when none runs).
    pid_t pid() const { return m_pid > 0 ? m_pid : 0; }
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
    if (path.endsWith(QLatin1String(".NOTE"))) return Xml::children(root, "file").isEmpty();
    return path.endsWith(QLatin1String(".ATD")) && !Xml::child(root, "desk");
}

// The waiter's operations, and how the terminal is stopped in the course of
// one. A run first takes each kind once, stops included (the round), so that
// even a short run reaches every kind of write and of stop; then decks of
// them in an order of chance, ordering and sending more often.
enum class Op {
    Order, Set, Send, TickedSend, Edit, EditAll, Delete, Return, WholeReturn, Gift, Hasten, Served, Weigh,
    GuestSend, OfflineNoneChosen, Table, Login, Change, Clear, Join, Print, Discount, Call, Import, KillInSave,
    KillBetweenFiles, KillAfterOrderFile, KillIdle, KillInRequest
};
enum class Stop {
    None,
    BeforeServer, // when the command's request reaches the relay (for an import the one
                  // that carries the reserved dishes): the server never sees it
    AfterServer,  // when the server's reply reaches the relay: the server acted
    BetweenFiles, // before the K-th file write of a table change, an offline move or an import
};
struct Planned {
    Op op;
    Stop stop = Stop::None;
};
const QList<Planned> kRound = {
    {Op::Set},
    {Op::KillBetweenFiles},
    {Op::KillAfterOrderFile},
    {Op::Send, Stop::AfterServer},
    {Op::Weigh},
    {Op::Return},
    {Op::WholeReturn},
    {Op::Gift},
    {Op::Hasten},
    {Op::Served},
    {Op::GuestSend, Stop::BetweenFiles},
    {Op::Change, Stop::BetweenFiles},
    {Op::Join},
    {Op::Discount},
    {Op::Print},
    {Op::Call},
    {Op::KillInSave},
    {Op::Clear, Stop::BeforeServer},
    {Op::KillIdle},
    {Op::Edit},
    // A run under the sanitizers ends here.
    {Op::Import, Stop::AfterServer},
    {Op::Import, Stop::BetweenFiles},
    {Op::EditAll},
    {Op::Delete},
    {Op::TickedSend},
    {Op::OfflineNoneChosen},
};
const QList<Op> kDeck = {Op::Order,       Op::Order,       Op::Order,    Op::Order,    Op::Order,
                         Op::Set,         Op::Send,        Op::Send,     Op::Send,     Op::TickedSend,
                         Op::Edit,        Op::Edit,        Op::EditAll,  Op::Delete,   Op::Return,
                         Op::WholeReturn, Op::Gift,        Op::Hasten,   Op::Served,   Op::Weigh,
                         Op::GuestSend,   Op::OfflineNoneChosen,         Op::Table,    Op::Login,
                         Op::Change,      Op::Clear,       Op::Join,     Op::Print,    Op::Discount,
                         Op::Call,        Op::Import,      Op::KillInSave,              Op::KillBetweenFiles,
                         Op::KillAfterOrderFile,           Op::KillIdle, Op::KillInRequest};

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
    int hastens = 0, hastenTries = 0, weighs = 0, weighTries = 0, served = 0, servedTries = 0;
    // A write the screen has not shown yet: tried again until it shows.
    enum class Open { None, Weigh, Return, Gift, Hasten, Served } open = Open::None;
    double openValue = 0;
    // The kinds of write tried once the network had healed, after the last stop.
    QSet<int> triedHealed;
    // As the latest answer showed it.
    double shownQty = 0;
    int shownType = 0, shownState = 0;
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

// A write the screen never shows done, or shows done only sometimes (a
// print, a waiter call): how often it was tried and shown.
struct Counted {
    int tries = 0, shown = 0;
    bool triedHealed = false;
};

// Writes a value of the running server's database.
void serverExec(const QString& dbPath, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// A draw that depends only on its inputs: the relay's faults follow the
// requests of a step, whatever the machine's timing.
quint64 mix(quint64 x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// The sold-out list the terminal asks for by itself, on a timer of its own.
bool soldOutRefresh(const QByteArray& request) {
    return request.contains("<deskid/>") || request.contains("<deskid></deskid>");
}

} // namespace

TEST(Reliability, EveryWriteTakesEffectOnceWhateverTheNetworkAndCrashesDo) {
    const unsigned seed = unsigned(envInt("ORVEX_RELIABILITY_SEED", 20261214));
    const int steps = envInt("ORVEX_RELIABILITY_STEPS", kShortRunSteps);
    // Each step draws from a generator of its own, so what one step does
    // never shifts the draws of the next.
    std::mt19937 rng(seed);
    std::mt19937 deckRng(seed ^ 0x2545f491u);
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    auto any = [&](const QStringList& list) { return list[int(rng() % list.size())]; };

    ServerProcess server;
    ASSERT_TRUE(server.start()) << qPrintable(server.log());
    // The weighed dish may be ordered without end: a refusal is not a fault.
    serverExec(server.dbPath(), "UPDATE sellout SET remaining = 1000000 WHERE dish_id = '203'");
    QStringList bookings;
    for (int i = 1; i <= kReservations; ++i) {
        const QString id = QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
        bookings << id;
        QString query =
            QStringLiteral("INSERT INTO reservation (id, guest, booked_at, dining_at, guests) VALUES "
                           "('%1', '客人', datetime('now'), datetime('now', '+1 hour'), %2); "
                           "INSERT INTO reservation_dish (reservation_id, seq, dish_id, qty, tastes, "
                           "serve_type, is_set, parent_seq) SELECT * FROM (")
                .arg(id)
                .arg(2 + i % 3);
        const QStringList rows = QString::fromUtf8(kReservedDishes[i % 3]).split(u';');
        for (int r = 0; r < rows.size(); ++r)
            query += QStringLiteral("%1SELECT '%2', %3, %4")
                         .arg(r ? QStringLiteral(" UNION ALL ") : QString(), id)
                         .arg(r + 1)
                         .arg(rows[r]);
        query += QStringLiteral("); UPDATE reservation_dish SET parent_seq = NULL WHERE parent_seq = 0");
        serverExec(server.dbPath(), query.toUtf8().constData());
    }
    LoopbackRelay relay(server.port());
    relay.setDelayMs(kTimeLimitSeconds * 1000 + 500);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString doc = dir.path() + QStringLiteral("/doc");
    const QString log = dir.path() + QStringLiteral("/terminal.log");
    auto sql = [&](const char* query, const QStringList& args = {}) { return serverdb::value(server.dbPath(), query, args); };

    // While the network is bad a request meets a fault by a draw of the
    // step and its place in the step, each kind in turn. A stop in a request
    // kills the terminal when the command's request number `stopAt` reaches
    // the relay (the server never sees it) or when the server's reply to it
    // does (the server acted).
    using Mode = LoopbackRelay::Mode;
    static const Mode kKinds[] = {Mode::DropRequest, Mode::DropReply, Mode::Delay, Mode::Close};
    std::map<Mode, int> faults;
    std::atomic<bool> faulty{false}, stopAfterServer{false}, stopOnReply{false}, stopped{false};
    std::atomic<int> step{0}, inStep{0}, inCommand{0}, stopAt{0}, faultCount{0};
    std::atomic<pid_t> terminalPid{0};
    relay.setOnRequest([&](const QByteArray& request) {
        Mode m = Mode::Pass;
        if (soldOutRefresh(request)) {
            relay.setMode(m);
            return;
        }
        const int n = inStep++, c = ++inCommand;
        if ((stopAt > 0 && c == stopAt) || (stopAt < 0 && request.contains("<caip"))) {
            stopped = true;
            if (stopAfterServer) {
                m = Mode::DropReply;
                stopOnReply = true;
            } else {
                m = Mode::DropRequest;
                ::kill(terminalPid, SIGKILL);
            }
        } else if (faulty && int(mix(quint64(seed) << 32 ^ quint64(step) << 12 ^ quint64(n)) % 100) < kFaultPercent) {
            m = kKinds[faultCount++ % 4];
            ++faults[m];
        }
        relay.setMode(m);
    });
    relay.setOnReply([&](const QByteArray&) {
        if (stopOnReply.exchange(false)) ::kill(terminalPid, SIGKILL);
    });

    Terminal terminal;
    auto logText = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(4000)) : QString();
    };
    ASSERT_TRUE(terminal.start(doc, relay.port(), server.port(), log)) << "the first start with its sync:\n" << qPrintable(logText());
    terminalPid = terminal.pid();

    std::map<QString, Line> lines; // by remark
    std::map<QString, QString> remarkOfServerId;
    std::map<QString, QString> lastSendWaiter; // by table: who numbers its lines
    std::map<QString, int> ops;
    std::map<QString, int> stops; // by kind
    View view;
    bool healed = false;
    int kills = 0, unreadableFiles = 0, lineNo = 0, tablesDiffer = 0;
    int wrongWaiter = 0, editsLost = 0, unaskedSends = 0, vanished = 0;
    Tally changeTally, clearTally, joinTally;
    // Reservations the waiter imported: whether the list showed the dishes,
    // and the remark their lines take.
    struct Import {
        QString remark;
        bool shown = false;
    };
    std::map<QString, Import> imports; // by reservation
    bool unnamedImport = false;        // an import stopped before it named its lines
    QSet<QString> clearedSeen; // bills the screen showed cleared
    std::map<std::pair<QString, QString>, Counted> prints; // by bill and kind
    std::map<QString, Counted> calls;                      // by table
    // The discount a bill may hold: the template and the amount the screen
    // last showed, and those tried since.
    struct Discount {
        QSet<QString> templates{QString()};
        QSet<int> amounts{0};
    };
    std::map<QString, Discount> discounts; // by bill
    QStringList trail; // what happened, for a failure's message
    QSet<QString> told; // each fault once, however often an answer shows it
    auto fault = [&](const QString& what) {
        if (told.contains(what)) return;
        told.insert(what);
        trail << QStringLiteral("FAULT at step %1: %2").arg(int(step)).arg(what);
        ADD_FAILURE() << "seed " << seed << " step " << int(step) << ": " << qPrintable(what);
    };

    auto remarkOf = [&](const Row& r) -> QString {
        if (!r.remark.isEmpty()) return r.remark;
        if (r.id.isEmpty()) return {};
        auto it = remarkOfServerId.find(r.id);
        if (it != remarkOfServerId.end()) return it->second;
        const QString remark = sql("SELECT remark FROM line WHERE id = ?", {r.id});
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
        case Line::Open::Served: shown = l.shownState == 3; break;
        case Line::Open::None: return;
        }
        if (!shown) return;
        switch (l.open) {
        case Line::Open::Weigh:
            l.qty = l.openValue;
            ++l.weighs;
            break;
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
        case Line::Open::Served: ++l.served; break;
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
            // Reserved dishes a stop left without the remarks the import gives them.
            if (unnamedImport && r.pending() && r.remark.isEmpty() && r.id.isEmpty()) continue;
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
            l.shownState = r.state;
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

    // Takes in an answer to a command; what the screen shows done may first
    // change what the waiter expects to see (a table change).
    std::function<void(const View&)> beforeObserving;
    auto take = [&](const QString& text, const QString& answer, bool asked) -> bool {
        const std::optional<View> v = parseView(answer);
        if (!v) {
            fault(QStringLiteral("unreadable answer to %1: %2").arg(text, answer));
            return false;
        }
        if (beforeObserving) std::exchange(beforeObserving, {})(*v);
        QStringList shownRows;
        for (const Row& r : v->rows)
            shownRows << QStringLiteral("%1/%2/%3/x%4/t%5/%6").arg(remarkOf(r), r.uid).arg(r.state).arg(r.qty).arg(r.type).arg(r.tastes);
        trail << QStringLiteral("%1: %2 [%3 by %4]: %5 = %6 %7 bill %8")
                     .arg(int(step))
                     .arg(text, view.desk, view.user, v->status, v->desk, shownRows.join(u' '), v->bill);
        const View before = view;
        view = *v;
        observe(before, view, asked);
        return true;
    };

    // Runs a command and takes in its answer; a command that may number
    // lines names the waiter that does.
    auto run = [&](const QString& text, bool asked = false, const QString& sender = {}, bool numbers = false) -> bool {
        if (asked || numbers) lastSendWaiter[view.desk] = sender.isEmpty() ? view.user : sender;
        inCommand = 0;
        const std::optional<QString> a = terminal.command(text);
        if (!a) {
            trail << QStringLiteral("%1: %2 (no answer)").arg(int(step)).arg(text);
            return false;
        }
        return take(text, *a, asked);
    };

    auto checkFiles = [&] {
        for (const QFileInfo& f : QDir(doc + QStringLiteral("/data")).entryInfoList(QDir::Files))
            if ((f.fileName().endsWith(QLatin1String(".ATD")) || f.fileName().endsWith(QLatin1String(".ATD.WAITERS")) ||
                 f.fileName().endsWith(QLatin1String(".ATD.NOTE"))) &&
                unreadable(f.filePath())) {
                ++unreadableFiles;
                fault(QStringLiteral("unreadable after a kill: %1").arg(f.fileName()));
            }
    };
    auto startAgain = [&](int timeLimit = kTimeLimitSeconds) {
        checkFiles();
        view = View{};
        const bool started = terminal.start(doc, relay.port(), 0, log, timeLimit);
        terminalPid = terminal.pid();
        return started;
    };
    auto restart = [&](const QString& how) {
        terminal.kill();
        ++kills;
        ++stops[how];
        trail << QStringLiteral("%1: kill %2").arg(int(step)).arg(how);
        faulty = false;
        return startAgain();
    };
    auto logIn = [&](const QString& who) {
        ++ops["login"];
        return run(QStringLiteral("login %1 1234").arg(who));
    };
    auto chooseTable = [&](const QString& code) {
        ++ops["table"];
        return run(QStringLiteral("table %1").arg(code));
    };
    auto logInAgain = [&](const QString& who) {
        for (int i = 0; i < 5 && view.user != who; ++i)
            if (!run(QStringLiteral("login %1 1234").arg(who))) return false;
        return true;
    };
    // After a send was stopped, its waiter looks at the table again before
    // anything else happens to it: which lines it numbered shows there.
    auto lookAgain = [&](const QString& who, const QString& code) {
        if (!logInAgain(who)) return false;
        for (int i = 0; i < 5 && view.desk != code; ++i)
            if (!run(QStringLiteral("table %1").arg(code))) return false;
        return view.desk == code;
    };
    // Runs a command that the terminal may not live through: a stop in its
    // request, or before a file write (armed by the caller). Answers whether
    // it answered; a stop restarts the terminal.
    std::optional<bool> failed; // a command that neither answered nor was stopped
    auto runStopping = [&](const QString& text, Stop stop, int request, bool asked = false,
                           const QString& sender = {}) -> bool {
        if (asked) lastSendWaiter[view.desk] = sender.isEmpty() ? view.user : sender;
        stopped = false;
        stopAfterServer = stop == Stop::AfterServer;
        stopAt = stop == Stop::BeforeServer || stop == Stop::AfterServer ? request : 0;
        inCommand = 0;
        const std::optional<QString> a = terminal.command(text);
        stopAt = 0;
        stopOnReply = false;
        if (a) return take(text, *a, asked) || (failed = true, false);
        trail << QStringLiteral("%1: %2 [%3 by %4]: stopped").arg(int(step)).arg(text, view.desk, view.user);
        if (stop == Stop::None || (stop != Stop::BetweenFiles && !stopped)) {
            failed = true;
            return false;
        }
        const QString how = stop == Stop::BeforeServer  ? QStringLiteral("before the server acted")
                            : stop == Stop::AfterServer ? QStringLiteral("after the server acted")
                            : text.startsWith(QLatin1String("change"))
                                ? QStringLiteral("between the files of a table change")
                            : text.startsWith(QLatin1String("import"))
                                ? QStringLiteral("between the files of an import")
                                : QStringLiteral("between the files of an offline move");
        if (!restart(how)) failed = true;
        return false;
    };
    // A stop in a request, by chance, before and after the server in turn.
    int requestStops = 0;
    auto someStop = [&](int percent) {
        if (healed || !chance(percent)) return Stop::None;
        return requestStops++ % 2 ? Stop::AfterServer : Stop::BeforeServer;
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
    auto unsentRows = [&] { return rowsWhere([](const Row& r, const Line&) { return r.pending() && r.kind != "C"; }); };
    auto sentRows = [&] { return rowsWhere([](const Row& r, const Line& l) { return !r.pending() && l.serverId == r.id; }); };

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
    auto send = [&](bool ticked, Stop stop = Stop::None) {
        const QList<int> pending = rowsWhere([](const Row& r, const Line&) { return r.pending() && r.kind != "C"; });
        if (ticked && !pending.isEmpty()) {
            QStringList rows{QString::number(pick(pending))};
            if (pending.size() > 1 && chance(40)) rows << QString::number(pick(pending));
            ++ops["ticked send"];
            return run(QStringLiteral("tsend %1").arg(rows.join(u',')), true);
        }
        ++ops["send"];
        if (stop == Stop::None) stop = someStop(15);
        if (stop == Stop::None) return run(QStringLiteral("send"), true);
        const QString who = view.user, code = view.desk;
        if (runStopping(QStringLiteral("send"), stop, 1, true)) return true;
        return !failed && lookAgain(who, code);
    };
    auto edit = [&] {
        // Lines whose send was never confirmed first: the edit must not ride on a repeat.
        QList<int> rows = rowsWhere([](const Row& r, const Line&) { return r.pending() && r.kind != "C" && isNumber(r.uid); });
        if (rows.isEmpty() || chance(40)) rows = unsentRows();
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
        const int row = pick(unsentRows());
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
    // A write on sent lines (a weighing, a return, a gift, a hastening or a
    // mark as served of one line; a whole return or a gift of several):
    // tried, and tried again while the screen does not show it.
    std::function<bool(const QList<int>&, Line::Open, const QList<double>&, bool, Stop)> tryWrite;
    auto sentWrite = [&](const QList<int>& rows, Line::Open kind, const QList<double>& values, Stop stop = Stop::None) {
        return tryWrite(rows, kind, values, true, stop);
    };
    tryWrite = [&](const QList<int>& rows, Line::Open kind, const QList<double>& values, bool again, Stop stop) -> bool {
        QStringList remarks, list;
        for (int i = 0; i < rows.size(); ++i) {
            Line& l = lineAt(rows[i]);
            l.open = kind;
            l.openValue = values[i];
            l.weighTries += kind == Line::Open::Weigh;
            l.hastenTries += kind == Line::Open::Hasten;
            l.servedTries += kind == Line::Open::Served;
            if (healed) l.triedHealed.insert(int(kind));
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
        case Line::Open::Served: text = QStringLiteral("served %1").arg(row); break;
        case Line::Open::None: return true;
        }
        if (stop == Stop::None) stop = someStop(5);
        if (stop != Stop::None) return runStopping(text, stop, 1) || !failed;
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
                    return tryWrite({row}, l.open, {l.openValue}, false, Stop::None);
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
            case Line::Open::Served: return r.state == 1;
            default: return true;
            }
        });
    };
    auto sentOp = [&](Line::Open kind, bool whole, Stop stop) {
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
        case Line::Open::Weigh: ++ops["weigh"]; return sentWrite({row}, kind, {0.5 + double(rng() % 5) / 2}, stop);
        case Line::Open::Return:
            if (other >= 0 && r.state != 0 && whole) {
                ++ops["whole return"];
                return sentWrite({row, other}, kind, {r.qty, view.rows[other].qty}, stop);
            }
            ++ops["return"];
            return sentWrite({row}, kind, {r.state == 0 || r.qty <= 1 ? r.qty : 1.0}, stop);
        case Line::Open::Gift:
            ++ops["gift"];
            if (other >= 0 && chance(30)) return sentWrite({row, other}, kind, {0, 0}, stop);
            return sentWrite({row}, kind, {0}, stop);
        case Line::Open::Hasten: ++ops["hasten"]; return sentWrite({row}, kind, {0}, stop);
        case Line::Open::Served: ++ops["served"]; return sentWrite({row}, kind, {0}, stop);
        case Line::Open::None: return true;
        }
        return true;
    };
    // Stops before the K-th file write of a table change or of an offline
    // move, K in turn: between every two files the action writes.
    int fileStops = 0;
    auto armFileStop = [&](Stop stop) {
        if (stop != Stop::BetweenFiles) return true;
        return run(QStringLiteral("crash write %1").arg(1 + (1 + fileStops++) % 4));
    };
    auto disarm = [&](Stop stop) { return stop != Stop::BetweenFiles || run(QStringLiteral("crash off")); };
    // An offline table's lines sent in guest mode: the login panel, then
    // the server table they go to.
    auto guestSend = [&](const QString& code, Stop stop) {
        ++ops["guest send"];
        if (!run(QStringLiteral("offline"))) return false;
        if (!view.desk.isEmpty()) return true;
        for (int n = 0; n < 2; ++n)
            if ((chance(70) || view.rows.isEmpty()) && !order()) return false;
        const QString who = any(kWaiters);
        lastSendWaiter[code] = who;
        if (stop == Stop::None && !healed && chance(30)) stop = Stop::BetweenFiles;
        if (!armFileStop(stop)) return false;
        if (runStopping(QStringLiteral("gsend %1 1234 %2").arg(who, code), stop, 0, true, who)) return disarm(stop);
        return !failed && lookAgain(who, code);
    };
    // Free tables on the server, for a change; the waiter sees them on the map.
    auto freeTables = [&] {
        QStringList out;
        for (const QString& code : kTables)
            if (code != view.desk && sql("SELECT IFNULL(bill_id, '') FROM desk WHERE id = ?", {code}).isEmpty()) out << code;
        return out;
    };
    auto billTables = [&](const QString& bill) {
        return serverdb::rows(server.dbPath(), "SELECT id FROM desk WHERE bill_id = ? ORDER BY id", {bill});
    };
    // A table change the screen showed done: the bill is on the new table.
    auto changeShown = [&](const QString& bill, const QString& from, const QString& to) {
        const QStringList on = billTables(bill);
        if (on.contains(to) && !on.contains(from)) {
            ++changeTally.once;
        } else {
            ++changeTally.lost;
            fault(QStringLiteral("bill %1 shown moved from %2 to %3 is on %4").arg(bill, from, to, on.join(u',')));
        }
    };
    // The unsent lines the new table held on the tablet go to the old one
    // when the screen shows the change done.
    auto expectSwap = [&](const QString& bill, const QString& from, const QString& to) {
        beforeObserving = [&lines, bill, from, to](const View& v) {
            if (v.desk != to || !v.open() || v.bill != bill) return;
            for (auto& [remark, l] : lines)
                if (l.table == to && l.serverId.isEmpty()) l.table = from;
        };
    };
    auto change = [&](Stop stop) {
        const QStringList free = freeTables();
        if (free.isEmpty()) return true;
        const QString to = any(free), from = view.desk, bill = view.bill, who = view.user;
        ++ops["table change"];
        if (stop == Stop::None && !healed && chance(30)) stop = Stop::BetweenFiles;
        if (stop == Stop::None) stop = someStop(10);
        if (!armFileStop(stop)) return false;
        const QString text = QStringLiteral("change %1").arg(to);
        expectSwap(bill, from, to);
        // The request that moves the bill comes after the table states.
        if (runStopping(text, stop, 2)) {
            // Read before the stop is disarmed, whose own answer is "ok".
            const bool shown = view.ok();
            if (!disarm(stop)) return false;
            if (shown) {
                changeShown(bill, from, to);
                return true;
            }
            // Not shown: the waiter tries again at once.
            expectSwap(bill, from, to);
            if (!run(text)) return false;
            if (view.ok()) changeShown(bill, from, to);
            return true;
        }
        if (failed) return false;
        // Stopped: the waiter looks at the new table, and goes on from the
        // old one when the bill is not there.
        if (!logInAgain(who)) return false;
        expectSwap(bill, from, to);
        if (!run(QStringLiteral("look %1").arg(to))) return false;
        if (view.desk == to && view.open() && view.bill == bill) {
            changeShown(bill, from, to);
            return true;
        }
        if (!chooseTable(from)) return false;
        if (!view.open() || view.bill != bill) return true;
        expectSwap(bill, from, to);
        if (!run(text)) return false;
        if (view.ok()) changeShown(bill, from, to);
        return true;
    };
    auto clearShown = [&](const QString& bill, const QString& table) {
        clearedSeen.insert(bill);
        // A line whose send was never confirmed and that the server stored
        // leaves with the bill: the clear reads the table first.
        for (auto& [remark, l] : lines) {
            if (l.table != table || l.deleted || !l.serverId.isEmpty() || !isNumber(l.uid)) continue;
            // The end checks it against what the list showed it unsent.
            const QString id = serverdb::value(
                server.dbPath(),
                "SELECT id FROM line WHERE remark = ? AND bill_id = ? AND uid_num IS NOT NULL",
                {remark, bill});
            if (id.isEmpty()) continue;
            l.serverId = id;
            l.sentAs = l.unsent;
            l.qty = l.unsent.qty;
        }
        if (!billTables(bill).contains(table)) {
            ++clearTally.once;
        } else {
            ++clearTally.lost;
            fault(QStringLiteral("bill %1 shown cleared from %2 is still there").arg(bill, table));
        }
    };
    auto clear = [&](Stop stop) {
        const QString table = view.desk, bill = view.bill, who = view.user;
        ++ops["clear"];
        if (stop == Stop::None) stop = someStop(10);
        if (runStopping(QStringLiteral("clear"), stop, 1)) {
            if (view.ok()) {
                clearShown(bill, table);
                return true;
            }
            if (view.desk != table || !run(QStringLiteral("clear"))) return !failed;
            if (view.ok()) clearShown(bill, table);
            return true;
        }
        if (failed) return false;
        // Stopped: the waiter looks at the table; free, it was cleared.
        if (!logInAgain(who) || !run(QStringLiteral("look %1").arg(table))) return false;
        if (view.desk == table && !view.open()) {
            clearShown(bill, table);
            return true;
        }
        if (view.desk != table || view.bill != bill) return true;
        if (!run(QStringLiteral("clear"))) return false;
        if (view.ok()) clearShown(bill, table);
        return true;
    };
    auto joinShown = [&](const QString& bill, const QString& other) {
        if (billTables(bill).contains(other)) {
            ++joinTally.once;
        } else {
            ++joinTally.lost;
            fault(QStringLiteral("%1 shown joined to bill %2 is not on it").arg(other, bill));
        }
    };
    auto join = [&](Stop stop) {
        const QString table = view.desk, bill = view.bill, who = view.user;
        const QStringList joined = billTables(bill);
        QStringList others;
        for (const QString& code : kTables)
            if (!joined.contains(code)) others << code;
        if (others.isEmpty()) return true;
        const QString other = any(others);
        ++ops["join"];
        if (stop == Stop::None) stop = someStop(10);
        const QString text = QStringLiteral("join %1").arg(other);
        // The join comes after the table states and the other table's contents.
        if (runStopping(text, stop, 3)) {
            if (view.ok()) {
                joinShown(bill, other);
                return true;
            }
            if (view.desk != table || !run(text)) return !failed;
            if (view.ok()) joinShown(bill, other);
            return true;
        }
        if (failed) return false;
        if (!logInAgain(who) || !run(QStringLiteral("look %1").arg(other))) return false;
        if (view.desk == other && view.bill == bill) {
            joinShown(bill, other);
            return true;
        }
        if (!chooseTable(table) || view.bill != bill) return !failed;
        if (!run(text)) return false;
        if (view.ok()) joinShown(bill, other);
        return true;
    };
    // A print: 1.0 s later, as the list prints. Opening the panel sets the
    // bill's discount amount to 0.
    auto print = [&](const QString& kind, Stop stop) {
        const QString bill = view.bill;
        Counted& c = prints[{bill, kind}];
        ++c.tries;
        c.triedHealed = c.triedHealed || healed;
        discounts[bill].amounts.insert(0);
        ++ops[kind == QLatin1String("guest") ? "guest bill" : "statement"];
        if (stop == Stop::None) stop = someStop(10);
        // The print goes after the discounts and the panel's preview.
        if (!runStopping(QStringLiteral("print %1").arg(kind), stop, 3)) return !failed;
        if (view.ok()) ++c.shown;
        return true;
    };
    // A discount, and the statement printed with it; a panel that stays
    // open is cancelled, which withdraws the discount.
    auto discount = [&](Stop stop) {
        const QString bill = view.bill, id = any(kDiscounts);
        const int amount = int(rng() % 20);
        Discount& d = discounts[bill];
        d.templates += {id, QString()};
        d.amounts += {0, amount};
        Counted& c = prints[{bill, QStringLiteral("statement")}];
        ++c.tries;
        c.triedHealed = c.triedHealed || healed;
        ++ops["discount"];
        if (stop == Stop::None) stop = someStop(10);
        if (!runStopping(QStringLiteral("discount %1 %2").arg(id).arg(amount), stop, 4)) return !failed;
        if (view.ok()) d = Discount{{id}, {amount}};
        if (view.status == QLatin1String("ok printed")) ++c.shown;
        return true;
    };
    auto call = [&](Stop stop) {
        Counted& c = calls[view.desk];
        ++c.tries;
        c.triedHealed = c.triedHealed || healed;
        ++ops["waiter call"];
        if (stop == Stop::None) stop = someStop(10);
        return runStopping(QStringLiteral("call"), stop, 1) || !failed;
    };
    // A reservation imported onto a free table: its dishes become lines of
    // the run, named after the import. An import the list did not show is
    // looked at again and tried again (the search offers it until its dishes
    // are on the table), from the table the server opened.
    int importFileStops = 3;
    auto importOnce = [&](const QString& id, const QString& code, Stop stop) -> bool {
        Import& im = imports[id];
        const QString remark = im.remark;
        const QString text = QStringLiteral("import %1 %2 %3").arg(id, code, remark);
        const QString who = view.user;
        auto named = [&] {
            beforeObserving = [&lines, remark](const View& v) {
                for (const Row& r : v.rows)
                    if (r.remark.startsWith(remark + u'.') && !lines.count(r.remark))
                        lines[r.remark] = newLine(r.dish, v.desk);
            };
        };
        auto shown = [&] {
            for (const Row& r : view.rows)
                im.shown = im.shown || (view.ok() && r.remark.startsWith(remark + u'.'));
        };
        // Stopped before each of its writes in turn: the entry that keeps it,
        // the table's order file, the entry's count, the file with the dishes,
        // the file with their remarks.
        if (stop == Stop::BetweenFiles &&
            !run(QStringLiteral("crash write %1").arg(1 + importFileStops++ % 5)))
            return false;
        unnamedImport = true;
        named();
        const bool answered = runStopping(text, stop, -1);
        beforeObserving = {};
        if (answered) {
            shown();
            unnamedImport = false;
            return stop != Stop::BetweenFiles || run(QStringLiteral("crash off"));
        }
        if (failed || !logInAgain(who)) return false;
        // Stopped: the waiter looks at the table, and names the dishes that
        // came without their remarks.
        named();
        if (!run(QStringLiteral("look %1").arg(code))) return false;
        bool unnamed = false;
        for (const Row& r : view.rows)
            unnamed = unnamed || (r.pending() && r.remark.isEmpty() && r.id.isEmpty());
        named();
        if (unnamed && !run(QStringLiteral("name %1").arg(remark))) return false;
        beforeObserving = {};
        unnamedImport = false;
        shown();
        return true;
    };
    auto importReservation = [&](Stop stop) {
        QString id;
        for (const QString& b : bookings)
            if (id.isEmpty() && !imports.count(b)) id = b;
        const QStringList free = freeTables();
        if (id.isEmpty() || free.isEmpty()) return true;
        imports[id].remark = QStringLiteral("I%1").arg(++lineNo);
        ++ops["import"];
        if (stop == Stop::None && !healed && chance(30)) stop = Stop::BetweenFiles;
        if (stop == Stop::None) stop = someStop(20);
        const QString code = any(free);
        if (!importOnce(id, code, stop)) return false;
        const bool wasFaulty = faulty;
        for (int i = 0; i < 4 && !imports[id].shown; ++i) {
            faulty = i > 0 ? false : bool(faulty);
            ++ops["retry"];
            if (!importOnce(id, code, Stop::None)) return false;
        }
        faulty = wasFaulty;
        return true;
    };
    // What an operation needs first (lines to act on, a free table), made
    // while the network is good: the operation itself then always goes.
    auto prepare = [&](Op op) -> bool {
        const bool wasFaulty = faulty;
        faulty = false;
        auto sentFor = [&](Line::Open kind, int wanted, const QString& dish) {
            for (int n = 0; n < 2 && sentCandidates(kind).size() < wanted; ++n) {
                for (int k = 0; k < wanted; ++k)
                    if (!order(dish)) return false;
                if (!run(QStringLiteral("send"), true)) return false;
            }
            return true;
        };
        bool ok = true;
        switch (op) {
        case Op::Edit:
        case Op::Delete:
        case Op::Send:
        case Op::TickedSend:
        case Op::KillBetweenFiles:
        case Op::KillAfterOrderFile:
        case Op::KillInRequest: ok = !unsentRows().isEmpty() || order(); break;
        case Op::Weigh: ok = sentFor(Line::Open::Weigh, 1, QStringLiteral("203")); break;
        case Op::Return:
        case Op::Hasten: ok = sentFor(Line::Open::Return, 1, {}); break;
        case Op::WholeReturn: ok = sentFor(Line::Open::Served, 2, {}); break;
        case Op::Gift: ok = sentFor(Line::Open::Gift, 1, {}); break;
        case Op::Served: ok = sentFor(Line::Open::Served, 1, {}); break;
        case Op::Print:
        case Op::Discount: ok = !sentRows().isEmpty() || sentFor(Line::Open::Return, 1, {}); break;
        default: break;
        }
        faulty = wasFaulty;
        return ok;
    };

    QList<Op> deck;
    for (step = 0; step < steps; ++step) {
        rng.seed(seed * 2654435761u + unsigned(step));
        inStep = 0;
        const bool inRound = step < kRound.size();
        faulty = chance(60);
        // The round goes on whatever the network did to the login and the
        // table choice: they are tried again while it is good.
        for (int attempt = 0; attempt < (inRound ? 2 : 1); ++attempt) {
            if (attempt) faulty = false;
            if (view.user.isEmpty() || view.mode != QLatin1String("w") || (!inRound && chance(10))) {
                ASSERT_TRUE(logIn(any(kWaiters))) << qPrintable(trail.join(u'\n'));
            }
            if (view.user.isEmpty()) continue;
            if (!kTables.contains(view.desk) || !view.open()) {
                ASSERT_TRUE(chooseTable(any(kTables))) << qPrintable(trail.join(u'\n'));
            }
        }
        if (view.user.isEmpty() || !kTables.contains(view.desk) || !view.open()) continue;
        Planned planned;
        if (inRound) {
            planned = kRound[step];
        } else {
            if (deck.isEmpty()) {
                deck = kDeck;
                std::shuffle(deck.begin(), deck.end(), deckRng);
            }
            planned.op = deck.takeLast();
        }
        const Op op = planned.op;
        const Stop stop = planned.stop;
        ASSERT_TRUE(prepare(op)) << qPrintable(logText()) << qPrintable(trail.join(u'\n'));
        // The round's writes reach the server but for the stops it plans.
        if (inRound) faulty = false;
        failed.reset();
        bool answered = true;
        if (op == Op::Order) answered = order();
        else if (op == Op::Set) answered = setMeal();
        else if (op == Op::Send) answered = send(false, stop);
        else if (op == Op::KillInRequest) answered = send(false, requestStops++ % 2 ? Stop::AfterServer : Stop::BeforeServer);
        else if (op == Op::TickedSend) answered = send(true);
        else if (op == Op::Edit) answered = edit();
        else if (op == Op::EditAll) answered = editAll();
        else if (op == Op::Delete) answered = deleteLine();
        else if (op == Op::Return) answered = sentOp(Line::Open::Return, false, stop);
        else if (op == Op::WholeReturn) answered = sentOp(Line::Open::Return, true, stop);
        else if (op == Op::Gift) answered = sentOp(Line::Open::Gift, false, stop);
        else if (op == Op::Hasten) answered = sentOp(Line::Open::Hasten, false, stop);
        else if (op == Op::Served) answered = sentOp(Line::Open::Served, false, stop);
        else if (op == Op::Weigh) answered = sentOp(Line::Open::Weigh, false, stop);
        else if (op == Op::GuestSend) answered = guestSend(any(kTables), stop);
        else if (op == Op::OfflineNoneChosen) {
            ++ops["offline tables, none chosen"];
            // Nothing asks for a send here; should one go, its waiter numbers.
            answered = run(QStringLiteral("nothing"), false, {}, true);
        } else if (op == Op::Table) answered = chooseTable(any(kTables));
        else if (op == Op::Login) answered = logIn(any(kWaiters));
        else if (op == Op::Change) answered = change(stop);
        else if (op == Op::Clear) answered = clear(stop);
        else if (op == Op::Join) answered = join(stop);
        else if (op == Op::Print) answered = print(chance(50) ? QStringLiteral("statement") : QStringLiteral("guest"), stop);
        else if (op == Op::Discount) answered = discount(stop);
        else if (op == Op::Call) answered = call(stop);
        else if (op == Op::Import) answered = importReservation(stop);
        else if (op == Op::KillInSave) {
            ++ops["save"];
            // Stopped at a write of a run of saves.
            ASSERT_TRUE(run(QStringLiteral("crash write %1").arg(1 + rng() % 300)));
            ASSERT_TRUE(terminal.write(QStringLiteral("save 400")));
            ASSERT_FALSE(terminal.readLine(60000).has_value()) << "the saves were not stopped";
            answered = restart(QStringLiteral("in a save"));
        } else if (op == Op::KillBetweenFiles) {
            // Stopped between the file that names the lines' waiters and the
            // order file that numbers them.
            if (!order()) answered = false;
            else {
                ++ops["send stopped between the files"];
                faulty = false;
                lastSendWaiter[view.desk] = view.user;
                ASSERT_TRUE(run(QStringLiteral("crash side")));
                const QString who = view.user, code = view.desk;
                ASSERT_TRUE(terminal.write(QStringLiteral("send")));
                bool ended = false;
                for (int i = 0; i < 600 && !(ended = terminal.ended()); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ASSERT_TRUE(ended) << "the send saved no new waiters";
                trail << QStringLiteral("%1: send [%2 by %3]: stopped between the files").arg(int(step)).arg(code, who);
                answered = restart(QStringLiteral("between the waiters file and the order file")) && lookAgain(who, code);
            }
        } else if (op == Op::KillAfterOrderFile) {
            // Stopped between the order file and the file that drops the
            // waiters of the lines it confirmed, should the send confirm some
            // and leave others waiting.
            ++ops["send stopped after the order file"];
            ASSERT_TRUE(run(QStringLiteral("crash shrink")));
            const QString who = view.user, code = view.desk;
            lastSendWaiter[code] = who;
            // A ticked send leaves the other lines waiting.
            const int row = pick(unsentRows());
            const QString text = row >= 0 && chance(70) ? QStringLiteral("tsend %1").arg(row) : QStringLiteral("send");
            inCommand = 0;
            const std::optional<QString> a = terminal.command(text);
            if (a) {
                answered = take(text, *a, true) && run(QStringLiteral("crash off"));
            } else {
                trail << QStringLiteral("%1: %2 [%3 by %4]: stopped after the order file").arg(int(step)).arg(text, code, who);
                answered = restart(QStringLiteral("after the order file")) && lookAgain(who, code);
            }
        } else {
            answered = restart(QStringLiteral("idle"));
        }
        ASSERT_TRUE(answered && !failed) << qPrintable(logText()) << qPrintable(trail.join(u'\n'));
    }

    // The network heals. The waiter looks at every table once more and
    // tries again what the screen does not show, as after any other stop:
    // every offline line goes to a table, every write on a sent line still
    // open, every print the screen never said was printed and a waiter call
    // where one was asked for; every table is sent and read once more.
    faulty = false;
    healed = true;
    rng.seed(seed ^ 0x6a09e667u);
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
    for (auto& [id, im] : imports)
        for (int i = 0; i < 5 && !im.shown; ++i) {
            const QStringList free = freeTables();
            ASSERT_TRUE(importOnce(id, free.isEmpty() ? kTables[0] : free.first(), Stop::None))
                << qPrintable(trail.join(u'\n'));
        }
    std::map<QString, View> finalViews;
    for (const QString& code : kTables) {
        until([&] { return view.desk == code && view.open(); }, [&] { return chooseTable(code); });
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
        for (const QString& kind : {QStringLiteral("statement"), QStringLiteral("guest")}) {
            const auto it = prints.find({view.bill, kind});
            if (it != prints.end() && it->second.shown == 0) {
                ASSERT_TRUE(print(kind, Stop::None));
            }
        }
        if (calls.count(code)) {
            ASSERT_TRUE(call(Stop::None));
        }
    }
    // Read once more when all is sent: tables may share a bill.
    for (const QString& code : kTables) {
        ASSERT_TRUE(chooseTable(code));
        finalViews[code] = view;
    }
    EXPECT_TRUE(terminal.quit());
    checkFiles();

    // Each table as the server holds it and as the terminal shows it: its
    // bill and its lines. (The guests shown are those the table's order file
    // keeps, whatever the server counts.)
    for (const auto& [code, v] : finalViews) {
        QStringList onServer, onScreen;
        onServer << QStringLiteral("bill %1").arg(sql("SELECT IFNULL(bill_id, '') FROM desk WHERE id = ?", {code}));
        onScreen << QStringLiteral("bill %1").arg(v.bill);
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
        QStringList rows;
        for (const Row& r : v.rows) {
            rows << QStringLiteral("%1 %2 x%3 type %4 tastes '%5' state %6")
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
        std::sort(rows.begin(), rows.end(), [](const QString& a, const QString& b) {
            return a.section(u' ', 0, 0).toLongLong() < b.section(u' ', 0, 0).toLongLong();
        });
        onScreen << rows;
        if (onServer != onScreen) {
            ++tablesDiffer;
            fault(QStringLiteral("%1 on the server:\n  %2\non the screen:\n  %3")
                      .arg(code, onServer.join(QStringLiteral("\n  ")), onScreen.join(QStringLiteral("\n  "))));
        }
    }

    // A write counts as lost only when the screen showed it done, or it was
    // tried once the network had healed, after the last stop; twice when the
    // server holds it more often than it was tried.
    auto judge = [&](Tally& t, int onServer, int shown, int tries, bool triedHealed, const QString& what) {
        if (onServer > tries) {
            ++t.twice;
            fault(QStringLiteral("%1: %2 on the server, %3 tried").arg(what).arg(onServer).arg(tries));
        } else if (onServer < shown || (onServer == 0 && triedHealed)) {
            ++t.lost;
            fault(QStringLiteral("%1 lost: %2 on the server, %3 shown").arg(what).arg(onServer).arg(shown));
        } else if (onServer > 0 || shown > 0) {
            ++t.once;
        }
    };

    // Each line, return, gift, weighing, hastening and mark as served as the
    // server booked it.
    Tally lineTally, returnTally, giftTally, weighTally, hastenTally, servedTally;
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
        const int state = l.qty <= 1e-6 ? 4 : l.served > 0 ? 3 : (l.sentAs.type == 1 && !l.released ? 0 : 1);
        const QString expected =
            QStringLiteral("%1 by %2 uid %3 ordered x%4 now x%5 type %6 tastes '%7' surcharge %8 state %9")
                .arg(l.dish, l.numberer, l.uid.isEmpty() ? f[3] : l.uid)
                .arg(l.sentAs.qty)
                .arg(l.qty)
                .arg(l.gifted ? 7 : l.sentAs.type)
                .arg(l.sentAs.tastes)
                .arg(l.sentAs.surcharge)
                .arg(state);
        const QString stored = QStringLiteral("%1 by %2 uid %3 ordered x%4 now x%5 type %6 tastes '%7' surcharge %8 state %9")
                                   .arg(f[1], f[2], f[3])
                                   .arg(f[4].toDouble())
                                   .arg(f[5].toDouble())
                                   .arg(f[6], tasteList(f[7]))
                                   .arg(f[8].toDouble())
                                   .arg(f[9]);
        // A held line hastened may have been released by a try whose answer
        // was lost; a line marked served by a try whose answer was lost is.
        QString storedAsSeen = stored;
        if (l.open == Line::Open::Hasten) storedAsSeen.replace(QLatin1String("state 1"), QLatin1String("state 0"));
        if (l.open == Line::Open::Served && l.served == 0) storedAsSeen.replace(QLatin1String("state 3"), QStringLiteral("state %1").arg(state));
        if (stored != expected && storedAsSeen != expected)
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
        auto events = [&](const char* kinds) {
            return sql(qPrintable(QStringLiteral("SELECT COUNT(*) FROM line_event WHERE line_id = ? AND kind IN (%1)")
                                      .arg(QString::fromLatin1(kinds))),
                       {id})
                .toInt();
        };
        const int hastened = events("'hasten', 'release'");
        if (l.hastenTries > 0 || hastened > 0)
            judge(hastenTally, hastened, l.hastens, l.hastenTries, l.triedHealed.contains(int(Line::Open::Hasten)),
                  remark + QStringLiteral(": a hastening"));
        const int weighed = events("'quantity'");
        if (l.weighTries > 0 || weighed > 0)
            judge(weighTally, weighed, std::min(l.weighs, 1), l.weighTries, l.triedHealed.contains(int(Line::Open::Weigh)),
                  remark + QStringLiteral(": a weighing"));
        const int served = events("'serve'");
        if (l.servedTries > 0 || served > 0)
            judge(servedTally, served, std::min(l.served, 1), l.servedTries,
                  l.triedHealed.contains(int(Line::Open::Served)), remark + QStringLiteral(": a mark as served"));
    }

    // Bills: each clear the screen showed was one (a clear closed no other
    // bill), each print and waiter call went as often as the screen said and
    // no more often than asked, each bill holds a discount the screen showed
    // or the waiter tried since.
    for (const QString& bill : serverdb::rows(server.dbPath(), "SELECT id FROM bill WHERE status = 'cleared'"))
        if (!clearedSeen.contains(bill)) {
            ++clearTally.twice;
            fault(QStringLiteral("bill %1 cleared though the screen never showed it cleared").arg(bill));
        }
    // Each reservation imported: marked arrived on one bill opened for it,
    // each of its dishes a line of the table once.
    Tally importTally;
    for (const auto& [id, im] : imports) {
        const int opened = sql("SELECT COUNT(*) FROM bill WHERE reservation_id = ?", {id}).toInt();
        const QString status =
            sql("SELECT status || '|' || IFNULL(bill_id, '') FROM reservation WHERE id = ?", {id});
        const int reserved =
            sql("SELECT COUNT(*) FROM reservation_dish WHERE reservation_id = ?", {id}).toInt();
        int landed = 0;
        for (const auto& [remark, l] : lines)
            landed += remark.startsWith(im.remark + u'.');
        if (opened > 1 || landed > reserved) {
            ++importTally.twice;
            fault(QStringLiteral("reservation %1: %2 bills opened, %3 of its %4 dishes on the table")
                      .arg(id)
                      .arg(opened)
                      .arg(landed)
                      .arg(reserved));
        } else if (!im.shown || opened == 0 || !status.startsWith(QLatin1String("arrived|")) ||
                   landed < reserved) {
            ++importTally.lost;
            fault(QStringLiteral("reservation %1 (%2) imported: %3 bills opened, %4 of its %5 dishes shown")
                      .arg(id, status)
                      .arg(opened)
                      .arg(landed)
                      .arg(reserved));
        } else {
            ++importTally.once;
        }
    }
    Tally printTally, callTally, discountTally;
    for (const auto& [key, c] : prints)
        judge(printTally,
              sql("SELECT COUNT(*) FROM print_job WHERE bill_id = ? AND kind = ?", {key.first, key.second}).toInt(),
              std::min(c.shown, 1), c.tries, c.triedHealed, QStringLiteral("a %1 of bill %2").arg(key.second, key.first));
    for (const auto& [table, c] : calls)
        judge(callTally, sql("SELECT COUNT(*) FROM waiter_call WHERE desk_id = ?", {table}).toInt(), 0, c.tries,
              c.triedHealed, QStringLiteral("a waiter call from %1").arg(table));
    for (const auto& [bill, d] : discounts) {
        const QStringList held = sql("SELECT IFNULL(discount_id, '') || '|' || CAST(discount_amount AS INTEGER) "
                                     "FROM bill WHERE id = ?",
                                     {bill})
                                     .split(u'|');
        if (d.templates.contains(held.value(0)) && d.amounts.contains(held.value(1).toInt())) {
            ++discountTally.once;
        } else {
            ++discountTally.lost;
            fault(QStringLiteral("bill %1 holds the discount %2 %3, the screen showed or the waiter tried %4 and %5")
                      .arg(bill, held.value(0), held.value(1), QStringList(d.templates.values()).join(u','))
                      .arg(d.amounts.size()));
        }
    }

    QStringList opText;
    for (const auto& [name, n] : ops) opText << QStringLiteral("%1 %2").arg(n).arg(name);
    auto stopsOf = [&](const char* how) { return stops[QString::fromLatin1(how)]; };
    const std::pair<const char*, const Tally*> written[] = {
        {"lines", &lineTally},           {"returns", &returnTally},     {"gifts", &giftTally},
        {"weighings", &weighTally},      {"hastenings", &hastenTally},  {"marks as served", &servedTally},
        {"table changes", &changeTally}, {"clears", &clearTally},       {"joins", &joinTally},
        {"prints", &printTally},         {"discounts", &discountTally}, {"waiter calls", &callTally},
        {"imports", &importTally}};
    // A run that takes the whole round, as the short one does, reaches every
    // kind of write and of stop: what it leaves out it could never catch.
    if (steps >= kRound.size()) {
        for (const char* how :
             {"in a save", "between the waiters file and the order file", "after the order file", "idle",
              "before the server acted", "after the server acted", "between the files of a table change",
              "between the files of an offline move", "between the files of an import"})
            EXPECT_GT(stopsOf(how), 0) << "no stop " << how;
        for (const auto& [name, tally] : written)
            EXPECT_GT(tally->once + tally->lost + tally->twice, 0) << "no write judged among the " << name;
    }
    QStringList writtenText;
    for (const auto& [name, tally] : written) writtenText << tally->text(name);
    const QString result =
        QStringLiteral(
            "reliability seed %1, %2 steps: operations %3; faults %4 requests dropped, %5 replies dropped "
            "after the server acted, %6 replies delayed past the time limit, %7 connections closed "
            "mid-reply; %8 kills (%9 in a save, %10 between the waiters file and the order file, %11 after "
            "the order file, %12 idle, %13 in a request before the server acted, %14 after it acted, %15 "
            "between the files of a table change, %16 between the files of an offline move, %17 between the "
            "files "
            "of an import); ")
            .arg(seed)
            .arg(steps)
            .arg(opText.join(QStringLiteral(", ")))
            .arg(faults[Mode::DropRequest])
            .arg(faults[Mode::DropReply])
            .arg(faults[Mode::Delay])
            .arg(faults[Mode::Close])
            .arg(kills)
            .arg(stopsOf("in a save"))
            .arg(stopsOf("between the waiters file and the order file"))
            .arg(stopsOf("after the order file"))
            .arg(stopsOf("idle"))
            .arg(stopsOf("before the server acted"))
            .arg(stopsOf("after the server acted"))
            .arg(stopsOf("between the files of a table change"))
            .arg(stopsOf("between the files of an offline move"))
            .arg(stopsOf("between the files of an import")) +
        QStringLiteral(
            "once/lost/twice: %1; %2 tables differ from the screen; %3 lines under another waiter, %4 edits "
            "lost, %5 unasked sends, %6 unsent lines gone; %7 unreadable files")
            .arg(writtenText.join(QStringLiteral(", ")))
            .arg(tablesDiffer)
            .arg(wrongWaiter)
            .arg(editsLost)
            .arg(unaskedSends)
            .arg(vanished)
            .arg(unreadableFiles);
    std::printf("%s\n", result.toUtf8().constData());
    if (HasFailure() || qEnvironmentVariableIsSet("ORVEX_RELIABILITY_TRAIL")) std::printf("%s\n", trail.join(u'\n').toUtf8().constData());
}
