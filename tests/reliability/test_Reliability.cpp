// Every write to the restaurant server takes effect once under injected
// faults, from two tablets that work the same tables: the real terminal (a
// process of its own per tablet, each with its own data folder, terminal
// identifier and waiters, driven as a waiter would) against the real
// restaurant-server, each through a relay of its own that drops requests,
// drops replies after the server acted on them, holds replies past the time
// limit or closes the connection halfway, in every exchange (logins, table
// reads, re-reads and every write).
//
// The first tablet's waiter orders plain lines and set meals, edits unsent
// lines (also ones whose send was never confirmed), sends all or the ticked
// lines, deletes, weighs, returns part of a line or whole lines, gives,
// hastens and marks served, sends an offline table in guest mode through
// the login panel, changes, clears and joins tables, prints, gives
// discounts, calls the waiter, imports reservations onto free tables,
// pastes copied lines onto another table, changes the guest count, opens
// the booked table from the map, chooses tables with the list open,
// switches waiters and clears one table of a bill joined over several. The
// second tablet's waiters open, order on, send to, change, join, clear and
// import onto the tables the first one holds or reads as free, and return,
// give, print, give discounts, paste, count guests and open the booked
// table: between the first one's commands, and in the middle of them (the
// first tablet's relay holds the request that changes the table, returns,
// prints or gives a discount until the second tablet has acted).
// A second device under the first tablet's identifier (a raw client of the
// test's, logged in as the same waiter) orders and returns under the
// numbers the first tablet uses; the waiters' sessions expire; the server
// is killed and started again on its database, idle and once it acted on a
// request; a request arrives while the server's writer is held from
// outside; and a tablet starts again with its kept answers aged out or
// trimmed on the server, or without its keyring.
// Both terminals are stopped with SIGKILL idle, in a run of saves, in a
// request before and after the server acted, and before every file a job
// writes, and started again on the same documents folder; now and then a
// table's waiters file is gone when one starts again, or a table's order
// file, the jobs' journal or the note is damaged (then it must be kept
// aside and the waiter told, and the unsent lines only it held are no
// longer promised).
//
// What each tablet showed is the model: a line's values when it was last
// shown unsent are what the server must store, under the waiter that
// numbered it, on the bill of the party it was ordered for (or the bill
// that party moved to or joined); an unsent line leaves its table only when
// deleted, sent, moved with its party, or dropped because its party's bill
// was cleared (a clear of one of its bill's tables while the bill stays open
// at another drops nothing). A set's members, an import's lines and a
// pasted line's values come from the set the waiter chose and the menu's
// groups, the booking and the line copied, never from a screen. A write the
// screen did not show is tried again, and the server must hold each once; a write the server refused (another tablet
// changed the bill it named) is no write. At the end the network heals,
// each tablet's waiter looks at every table and tries again what it does
// not show, every table is sent and read once more on each tablet, and the
// server's lines and bills must equal what each tablet shows.
//
// ORVEX_RELIABILITY_SEED replays a run; ORVEX_RELIABILITY_STEPS makes it
// longer (the short run of ./test takes its first round and a few steps
// more). A failing run prints its trail, which is also written as it goes
// to reliability-<seed>.trail in the build folder.
#include "LoopbackRelay.h"
#include "NSEncDec.h"
#include "Orders.h"
#include "ServerDb.h"
#include "ServerProcess.h"
#include "TestSupport.h"
#include "WireClient.h"
#include "XMLDocument.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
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
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <vector>
#include <thread>
#include <utility>

namespace {

constexpr int kTimeLimitSeconds = 1;
// Once the network heals: time enough for a slow machine, which would
// otherwise be one more fault.
constexpr int kHealedTimeLimitSeconds = 10;
// While the second tablet acts in the middle of the first one's request,
// the first one's exchange waits for it.
constexpr int kCutInTimeLimitSeconds = 120;
// How long the test waits for an answer, or for a start, before it gives
// up on the terminal: far beyond what any command takes.
constexpr int kAnswerMs = 180000;
// The steps after the first round in the short run of ./test.
#ifdef ORVEX_SANITIZED
constexpr int kShortRunDeckSteps = 0;
#else
constexpr int kShortRunDeckSteps = 6;
#endif
// One request in so many meets a fault while the network is bad.
constexpr int kFaultPercent = 22;
// A05 is booked: choosing it shows its reservation.
const QStringList kTables = {"A01", "A02", "A03", "A04", "A06", "A07"};
// Each tablet's waiters; the second tablet's are added to the demo staff.
const QStringList kWaiters[] = {{"1001", "1002", "1003"}, {"2001", "2002"}};
const char* const kTabletNames[] = {"A", "B"};
// Plain dishes: 203 is weighed, 301 has a cooking method that costs extra.
const QStringList kDishes = {"101", "103", "203", "301", "601", "701", "902"};
// 801 is a fixed set, 804 one whose lines may be modified.
const QStringList kSets = {"801", "804"};
const QStringList kTastes = {"-", "-", "T11", "T21"};
const QStringList kDiscounts = {"D90", "D95"};
// Reservations booked for no table, imported onto free ones: plain dishes
// (one with a cooking method that costs extra), a set with its members and
// a held line, tastes.
constexpr int kReservations = 36;
// Each row: dish, quantity, tastes, serving type, set, the set's row (0 none).
const char* const kReservedDishes[] = {
    "'101', 2, '', 0, 0, 0; '301', 1, 'Z08', 0, 0, 0",
    ("'102', 1, '', 0, 0, 0; '801', 1, '', 0, 1, 0; '101', 1, '', 0, 0, 2; '301', 1, '', 0, 0, 2; "
     "'701', 1, '', 0, 0, 2; '601', 2, '', 0, 0, 2; '902', 1, 'T23', 1, 0, 0"),
    "'103', 1, 'T11', 0, 0, 0; '601', 1, '', 1, 0, 0"};

int envInt(const char* name, int fallback) {
    const QByteArray v = qgetenv(name);
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : fallback;
}

bool same(double a, double b) { return std::abs(a - b) < 1e-4; }

// The lines a file of the tablet holds, by remark: the order file's own,
// and those of the files kept inside it as base64 (the journal's follow
// jobs, the note), each with the party its file names and where it sits.
struct HeldLine {
    QString remark, where, party;
};
QList<HeldLine> linesHeld(const QByteArray& bytes, const QString& file) {
    static const QRegularExpression remarkTag(QStringLiteral("<m_strRemark>([^<]+)</m_strRemark>"));
    static const QRegularExpression party(QStringLiteral("m_strLinesBill=\"([^\"]*)\""));
    static const QRegularExpression inner(
        QStringLiteral("(<job [^>]*>)?\\s*<(\\w+)>([A-Za-z0-9+/=\\s]{16,})</\\2>"));
    QList<HeldLine> out;
    auto take = [&](const QString& text, const QString& where) {
        const QRegularExpressionMatch p = party.match(text);
        for (QRegularExpressionMatchIterator it = remarkTag.globalMatch(text); it.hasNext();)
            out.push_back({it.next().captured(1), where, p.hasMatch() ? p.captured(1) : QString()});
    };
    const QString text = QString::fromUtf8(bytes);
    take(text, file);
    for (QRegularExpressionMatchIterator it = inner.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        take(QString::fromUtf8(QByteArray::fromBase64(m.captured(3).toLatin1())),
             QStringLiteral("%1:%2%3").arg(file, m.captured(2), m.captured(1)));
    }
    return out;
}

// ORVEX_RELIABILITY_WATCH (remarks, comma-separated) traces, after each
// answer, which of a tablet's files hold those lines, with their party.
QStringList watchedRemarks() {
    return QString::fromLocal8Bit(qgetenv("ORVEX_RELIABILITY_WATCH")).split(u',', Qt::SkipEmptyParts);
}

// Every place a tablet's files hold a line.
QList<HeldLine> holding(const QString& dataDir, const QString& remark) {
    QList<HeldLine> out;
    for (const QFileInfo& f : QDir(dataDir).entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(f.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        for (const HeldLine& h : linesHeld(file.readAll(), f.fileName()))
            if (h.remark == remark) out << h;
    }
    return out;
}

QString whereHeld(const QString& dataDir, const QString& remark) {
    QStringList places;
    for (const HeldLine& h : holding(dataDir, remark)) places << QStringLiteral("%1[%2]").arg(h.where, h.party);
    return places.isEmpty() ? QStringLiteral("nowhere") : places.join(u' ');
}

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

// The command a request names: its "cmd" enciphered with the tablet's id.
QString commandOf(const QByteArray& request) {
    const Xml::Doc doc = XMLDocument(request);
    xmlNode* root = Xml::root(doc);
    if (!root) return {};
    const QString cmd = Xml::attr(root, "cmd");
    if (cmd == QLatin1String("disconnect")) return cmd;
    bool ok = false;
    const QByteArray enciphered = NSEncDec::decodeBase64(cmd.toLatin1(), &ok);
    if (!ok || enciphered.isEmpty()) return {};
    return QString::fromLatin1(NSEncDec().Encrypt(enciphered, Xml::attr(root, "UID").toUtf8()));
}

// The terminal process and its command pipe.
class Terminal {
public:
    ~Terminal() { kill(); }

    bool start(const QString& doc, int port, int syncPort, const QString& log, int timeLimit,
               const QString& tablet) {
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
                             t = QByteArray::number(timeLimit), s = QByteArray::number(syncPort),
                             name = tablet.toLatin1();
            if (syncPort > 0)
                ::execl(RELIABILITY_TERMINAL_BIN, RELIABILITY_TERMINAL_BIN, d.constData(), p.constData(),
                        t.constData(), "sync", s.constData(), "tablet", name.constData(), nullptr);
            else
                ::execl(RELIABILITY_TERMINAL_BIN, RELIABILITY_TERMINAL_BIN, d.constData(), p.constData(),
                        t.constData(), "tablet", name.constData(), nullptr);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        m_buffer.clear();
        m_closed = false;
        if (m_pid <= 0) return false;
        // Whatever the start-up prints before it is ready goes by.
        for (;;) {
            const std::optional<QString> line = readLine(kAnswerMs);
            if (!line) return false;
            if (line->startsWith(QLatin1String("ready"))) return true;
        }
    }
    // Sends a command; the answer when it comes within the time.
    std::optional<QString> command(const QString& text, int ms = kAnswerMs) {
        if (!write(text)) return std::nullopt;
        return readLine(ms);
    }
    bool write(const QString& text) {
        const QByteArray bytes = text.toUtf8() + '\n';
        return m_pid > 0 && ::write(m_in, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // The next answer: nothing when the process ended first or the time ran
    // out. `waiting` is called now and then while none has come.
    std::optional<QString> readLine(int ms, const std::function<void()>& waiting = {}) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_buffer.contains('\n')) {
            if (waiting) waiting();
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
            if (left <= 0 || m_out < 0 || m_closed) return std::nullopt;
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, waiting ? std::min(left, 20) : left) <= 0) continue;
            char chunk[65536];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n <= 0) {
                m_closed = true;
                return std::nullopt;
            }
            m_buffer.append(chunk, n);
        }
        const qsizetype end = m_buffer.indexOf('\n');
        const QString line = QString::fromUtf8(m_buffer.left(end));
        m_buffer.remove(0, end + 1);
        return line;
    }
    // Sends a command that must stop the process (a stop armed inside it):
    // true once the process ended without answering.
    bool stoppedBy(const QString& text) {
        if (!write(text) || readLine(kAnswerMs) || !m_closed) return false;
        reap();
        return true;
    }
    // The process, for a stop from the relay's thread (0 when none runs).
    pid_t pid() const { return m_pid > 0 ? m_pid : 0; }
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
        while (readLine(kAnswerMs)) {
        }
        int status = 0;
        const bool ended = m_closed && ::waitpid(m_pid, &status, 0) == m_pid;
        if (ended) m_pid = -m_pid;
        kill();
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    void reap() {
        if (m_pid > 0 && ::waitpid(m_pid, nullptr, 0) == m_pid) m_pid = -m_pid;
    }
    pid_t m_pid = 0; // negative once reaped
    int m_in = -1, m_out = -1;
    bool m_closed = false;
    QByteArray m_buffer;
};

// The files of the data folder a stop may leave half done: an order file,
// the files beside it, the jobs under way and the imports.
bool keptWhole(const QString& name) {
    return name.endsWith(QLatin1String(".ATD")) || name.endsWith(QLatin1String(".ATD.WAITERS")) ||
           name.endsWith(QLatin1String(".ATD.NOTE")) || name == QLatin1String("TABLE.JOBS") ||
           name == QLatin1String("RESERVATION.IMPORTS");
}

// One of them that libxml2 cannot read as one.
bool unreadable(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return true;
    const Xml::Doc doc = XMLDocument(f.readAll());
    xmlNode* root = Xml::root(doc);
    if (!root || Xml::name(root) != QLatin1String("quorvin")) return true;
    if (path.endsWith(QLatin1String(".NOTE"))) return Xml::children(root, "file").isEmpty();
    if (path.endsWith(QLatin1String("TABLE.JOBS"))) return Xml::children(root, "job").isEmpty();
    // The offline tables' file keeps no empty table, so it may hold none.
    return path.endsWith(QLatin1String(".ATD")) && !path.endsWith(QLatin1String("OUTDESK.ATD")) &&
           !Xml::child(root, "desk");
}

// The waiter's operations, and how the terminal is stopped in the course of
// one. A run first takes the round: each kind of operation and of stop on
// the first tablet, the second tablet's own and in the middle of the first
// one's requests, and every job stopped before each file it writes; so even
// a short run reaches every kind of write and of stop. Then decks of them
// in an order of chance, ordering and sending more often.
enum class Op {
    Order,
    Set,
    Send,
    TickedSend,
    Edit,
    EditAll,
    Delete,
    Return,
    WholeReturn,
    Gift,
    Hasten,
    Served,
    Weigh,
    GuestSend,
    OfflineNoneChosen,
    Table,
    OthersTable,
    Login,
    Change,
    Clear,
    Join,
    Print,
    Discount,
    Call,
    Import,
    Paste,
    Guests,
    OpenReserved,
    JoinedClear,   // a bill over two tables or more, one of them cleared
    SecondDevice,  // a device under the first tablet's identifier orders and returns
    ExpireSessions, // the tablet's waiters' sessions idle past the server's time
    ServerRestart, // the server killed and started again on its database
    Damage,
    KillInSave,
    KillBetweenFiles,
    KillAfterOrderFile,
    KillIdle,
    KillInRequest,
    CutIn
};
enum class Stop {
    None,
    BeforeServer, // when the job's request reaches the relay: the server never sees it
    AfterServer,  // when the server's reply to it reaches the relay: the server acted
    BeforeFile,   // before the K-th file the job writes
    EachFile,     // (the round) before each file the job writes, one run of it per file
    ServerKilled, // the server killed once it acted on the request (its reply lost), and started again
    WriterBusy,   // the request arrives while the server's writer is held from outside
};
// What the second tablet does while the first one's request that changes a
// table waits at the relay: the first one read the table before it.
enum class CutIn {
    None,
    OpensTable,
    ClearsTable,
    ReopensTable,
    ChangesTable,
    JoinsTable,
    ImportsSame,
    ReturnsSame, // returns part of the line the first one returns
    Discounts    // gives the bill a discount and prints its statement
};
// A file of the data folder damaged while the terminal is stopped (cut
// short, garbage or a folder in its place): a table's order file, the
// jobs' journal or the note that keeps several files together.
enum class Damage { None, OrderFile, Journal, Note };
const char* const kDamageWays[] = {"cut short", "garbage", "a folder in its place"};
// What the server keeps of the stopped tablet's answers when the tablet
// starts again: all; none (aged out, as days would take them); its newest
// few (trimmed, as its bound of kept answers does after many requests).
enum class Answers { Kept, Aged, Trimmed };
struct Planned {
    int tablet = 0;
    Op op = Op::Order;
    Stop stop = Stop::None;
    CutIn cut = CutIn::None;
    int file = 0; // for BeforeFile
    // The stop's start again finds the table's waiters file gone.
    bool waitersGone = false;
    Damage damage = Damage::None;
    Answers answers = Answers::Kept;
    // The stop's start again finds no session in the keyring.
    bool keyringLost = false;
};
// The jobs that write several files or change a table, by the command of
// the request that does it.
enum class Job { Send, Change, Join, Clear, OfflineMove, Import, None };
const char* const kJobNames[] = {"send", "table change", "join", "clear", "offline move", "import"};
const char* const kJobRequests[] = {"adddish", "changedesk", "deskunion", "cleardesk", "adddish", "yudopen2"};
// How a stop before one of a job's files is counted.
QString beforeFilesOf(Job job) {
    return QStringLiteral("before the files of a%1 %2")
        .arg(job == Job::OfflineMove || job == Job::Import ? "n" : "")
        .arg(QString::fromLatin1(kJobNames[int(job)]));
}
Job jobOf(Op op) {
    switch (op) {
    case Op::Send:
        return Job::Send;
    case Op::Change:
        return Job::Change;
    case Op::Join:
        return Job::Join;
    case Op::Clear:
        return Job::Clear;
    case Op::GuestSend:
        return Job::OfflineMove;
    case Op::Import:
        return Job::Import;
    default:
        return Job::None;
    }
}

// The first tablet's operations the second one cuts into, and how.
const std::pair<Op, CutIn> kCutIns[] = {
    {Op::Change, CutIn::OpensTable},  {Op::Join, CutIn::OpensTable},     {Op::Import, CutIn::ImportsSame},
    {Op::Import, CutIn::OpensTable},  {Op::Send, CutIn::ClearsTable},    {Op::Send, CutIn::ChangesTable},
    {Op::Send, CutIn::JoinsTable},    {Op::Clear, CutIn::ReopensTable},  {Op::Return, CutIn::ReturnsSame},
    {Op::Print, CutIn::Discounts},    {Op::Discount, CutIn::Discounts}};
int cutKey(Op op, CutIn cut) { return int(op) * 16 + int(cut); }

constexpr int A = 0, B = 1;
const QList<Planned> kRound = {
    {A, Op::Set},
    {A, Op::KillBetweenFiles},
    {A, Op::KillAfterOrderFile},
    {A, Op::Send, Stop::AfterServer},
    {A, Op::Weigh},
    {A, Op::Return},
    {A, Op::WholeReturn},
    {A, Op::Gift},
    {A, Op::Hasten},
    {A, Op::Served},
    {A, Op::GuestSend},
    {A, Op::Change},
    {A, Op::Join},
    {A, Op::Discount},
    {A, Op::Print},
    {A, Op::Call},
    {A, Op::KillInSave},
    {A, Op::Clear, Stop::BeforeServer},
    {A, Op::KillIdle},
    {A, Op::Edit},
    {A, Op::Import, Stop::AfterServer},
    {A, Op::Import},
    {A, Op::EditAll},
    {A, Op::Delete},
    {A, Op::TickedSend},
    {A, Op::OfflineNoneChosen},
    {A, Op::Clear},
    {A, Op::Send},
    // The second tablet on the first one's table and its own.
    {B, Op::OthersTable},
    {B, Op::Order},
    {B, Op::Send},
    {B, Op::Change, Stop::AfterServer},
    {B, Op::Join, Stop::AfterServer},
    {B, Op::Import, Stop::AfterServer},
    {B, Op::Clear, Stop::AfterServer},
    {B, Op::OthersTable},
    {B, Op::Change},
    {B, Op::Join},
    {B, Op::Import},
    {B, Op::Clear},
    {B, Op::KillIdle},
    // The second tablet in the middle of the first one's request.
    {A, Op::Change, Stop::None, CutIn::OpensTable},
    {A, Op::Join, Stop::None, CutIn::OpensTable},
    {A, Op::Import, Stop::None, CutIn::ImportsSame},
    {A, Op::Send, Stop::None, CutIn::ClearsTable},
    {A, Op::Send, Stop::None, CutIn::ChangesTable},
    {A, Op::Send, Stop::None, CutIn::JoinsTable},
    {A, Op::Clear, Stop::None, CutIn::ReopensTable},
    {A, Op::Import, Stop::None, CutIn::OpensTable},
    {A, Op::Return, Stop::None, CutIn::ReturnsSame},
    {A, Op::Print, Stop::None, CutIn::Discounts},
    {A, Op::Discount, Stop::None, CutIn::Discounts},
    // The first tablet's jobs stopped in their request and before each file.
    {A, Op::Change, Stop::AfterServer},
    {A, Op::Change, Stop::BeforeServer},
    {A, Op::Join, Stop::AfterServer},
    {A, Op::Join, Stop::BeforeServer},
    {A, Op::Clear, Stop::AfterServer},
    {A, Op::Import, Stop::BeforeServer},
    {A, Op::Send, Stop::BeforeServer},
    {A, Op::Send, Stop::AfterServer, CutIn::None, 0, true},
    // The writes on sent lines and at the bill, each stopped once in its request.
    {A, Op::Return, Stop::AfterServer},
    {A, Op::WholeReturn, Stop::BeforeServer},
    {A, Op::Gift, Stop::AfterServer},
    {A, Op::Weigh, Stop::AfterServer},
    {A, Op::Hasten, Stop::AfterServer},
    {A, Op::Served, Stop::BeforeServer},
    {A, Op::Print, Stop::AfterServer},
    {A, Op::Discount, Stop::AfterServer},
    {A, Op::Call, Stop::AfterServer},
    // Pasting, the guest count, a booked table opened from the map, each
    // once and stopped once; damaged files before a start.
    {A, Op::Paste},
    {A, Op::Paste, Stop::BeforeFile},
    {A, Op::Guests, Stop::AfterServer},
    {A, Op::OpenReserved, Stop::AfterServer},
    {B, Op::Paste},
    {B, Op::Guests},
    {B, Op::OpenReserved},
    {A, Op::Damage, Stop::None, CutIn::None, 0, false, Damage::OrderFile},
    {A, Op::Change, Stop::AfterServer, CutIn::None, 0, false, Damage::Journal},
    {A, Op::Change, Stop::BeforeFile, CutIn::None, 0, false, Damage::Note},
    // A bill over several tables, one of them cleared; a second device
    // under the first tablet's identifier; sessions that expire; the server
    // killed idle and in a request once it acted, its writer held busy; the
    // tablet's answers aged out or trimmed, and its keyring lost, at a start.
    {A, Op::JoinedClear},
    {A, Op::JoinedClear, Stop::AfterServer},
    {A, Op::SecondDevice},
    {A, Op::ExpireSessions},
    {A, Op::ServerRestart},
    {A, Op::Send, Stop::ServerKilled},
    {A, Op::Return, Stop::ServerKilled},
    {A, Op::Clear, Stop::WriterBusy},
    {A, Op::Send, Stop::WriterBusy},
    {A, Op::Clear, Stop::AfterServer, CutIn::None, 0, false, Damage::None, Answers::Aged},
    {A, Op::Send, Stop::AfterServer, CutIn::None, 0, false, Damage::None, Answers::Trimmed},
    {A, Op::Change, Stop::AfterServer, CutIn::None, 0, false, Damage::None, Answers::Kept, true},
    // The second tablet's writes on sent lines and at the bill, a stop in a
    // run of saves, a clear of one table of a joined bill.
    {B, Op::Return, Stop::AfterServer},
    {B, Op::Gift},
    {B, Op::Print},
    {B, Op::Discount, Stop::AfterServer},
    {B, Op::KillInSave},
    {B, Op::JoinedClear},
    {A, Op::Send, Stop::EachFile},
    {A, Op::Change, Stop::EachFile},
    {A, Op::Join, Stop::EachFile},
    {A, Op::Clear, Stop::EachFile},
    {A, Op::GuestSend, Stop::EachFile},
    {A, Op::Import, Stop::EachFile},
};
const QList<Op> kDeck[] = {
    {Op::Order,
     Op::Order,
     Op::Order,
     Op::Order,
     Op::Order,
     Op::Set,
     Op::Send,
     Op::Send,
     Op::Send,
     Op::TickedSend,
     Op::Edit,
     Op::Edit,
     Op::EditAll,
     Op::Delete,
     Op::Return,
     Op::WholeReturn,
     Op::Gift,
     Op::Hasten,
     Op::Served,
     Op::Weigh,
     Op::GuestSend,
     Op::OfflineNoneChosen,
     Op::Table,
     Op::Login,
     Op::Change,
     Op::Change,
     Op::Clear,
     Op::Join,
     Op::Join,
     Op::Print,
     Op::Discount,
     Op::Call,
     Op::Import,
     Op::Import,
     Op::Paste,
     Op::Guests,
     Op::OpenReserved,
     Op::JoinedClear,
     Op::SecondDevice,
     Op::ExpireSessions,
     Op::ServerRestart,
     Op::Damage,
     Op::KillInSave,
     Op::KillBetweenFiles,
     Op::KillAfterOrderFile,
     Op::KillIdle,
     Op::KillInRequest,
     Op::CutIn,
     Op::CutIn},
    {Op::OthersTable, Op::OthersTable, Op::Table, Op::Order, Op::Order, Op::Order, Op::Send, Op::Send,
     Op::Change, Op::Change, Op::Join, Op::Join, Op::Join, Op::Join, Op::Clear, Op::Import, Op::Import, Op::Import,
     Op::Paste, Op::Guests, Op::OpenReserved, Op::Damage, Op::KillIdle, Op::Return, Op::Gift, Op::Print,
     Op::Discount, Op::JoinedClear, Op::KillInSave},
};

// What the waiter knows of one line, named by its remark.
struct Line {
    QString dish;
    int tablet = 0;     // the tablet that ordered it, where it waits unsent
    QString table;      // where it waits to be sent ("" an offline table)
    // Tables of its party's bill that did not show it since it last showed
    // or followed its party: a bill over several tables keeps it at one of
    // them, the one that held the bill when the tablet sent it after its
    // party, which need not be the one the server names when the judge does.
    QSet<QString> notAt;
    QString party;      // the bill it is ordered for ("" a table read as free)
    QSet<QString> parties; // every bill it was shown waiting for
    QString uid, numberer;
    QSet<QString> mayNumber; // who sent from its table while it waited without a number
    struct Values {
        double qty = 0;
        int type = 0;
        QString tastes;
        double surcharge = 0;
    } unsent, sentAs; // last shown unsent; when first shown sent
    // The judge's record: what the waiter's commands made of the line while
    // it waits unsent (the order's quantity, taste and serving type, then
    // each edit), never what a list showed. A set's head and its members
    // start from the set the waiter chose and the menu's groups, a
    // reservation's dishes from the booking, a pasted line from the line it
    // copies; a member moves with its head's portions by its share.
    bool recorded = false;
    QString head;     // a set member's head (its remark)
    double share = 0; // a member's quantity for one portion of its head
    Values asked;
    QList<Values> mayBecome; // what the edit under way may make of it; a refused edit leaves it as it was
    int orderedAt = -1;      // the step that ordered it
    bool deleted = false;
    bool deletedNumbered = false; // deleted while its send waited for a confirmation: the server may hold it
    bool dropped = false;        // its party's bill was cleared while it was unsent
    bool waitersLost = false;    // its waiters file was gone at a start while it waited numbered
    // Its table was cleared (or a clear stopped) while its bill stayed open
    // at another: it goes there, never dropped while the bill is open.
    bool droppedOrMoved = false;
    // A return of it shows waiting to go on that tablet: its waiter does not
    // return it again.
    bool returnWaits[2] = {};
    bool damaged = false;        // a file that held it was damaged: not promised unless it shows again
    QString serverId; // once shown sent
    // What the server must hold of it from then on.
    double qty = 0;
    bool gifted = false, released = false;
    int giftedBy = -1;
    // Returns each tablet's screen showed booked, and how much they took.
    int returns[2] = {};
    double returned[2] = {};
    int hastens = 0, hastenTries = 0, weighs = 0, weighTries = 0, served = 0, servedTries = 0;
    // A write a tablet's screen has not shown yet: its waiter tries it again
    // until it shows.
    enum class Open { None, Weigh, Return, Gift, Hasten, Served };
    Open open[2] = {Open::None, Open::None};
    double openValue[2] = {};
    // The kinds of write tried once the network had healed, after the last stop.
    QSet<int> triedHealed;
    // As the latest answer showed it.
    double shownQty = 0;
    int shownType = 0, shownState = 0;
    bool shownEstimate = false; // its quantity shown as provisional ("约"): not weighed yet
    bool unsentGone() const { return deleted || dropped || damaged || !serverId.isEmpty(); }
};

// Tastes as a set: the list may show them in another order.
bool sameTastes(const QString& a, const QString& b) {
    QStringList x = a.split(u',', Qt::SkipEmptyParts), y = b.split(u',', Qt::SkipEmptyParts);
    x.sort();
    y.sort();
    return x == y;
}
bool sameValues(const Line::Values& a, const Line::Values& b) {
    return same(a.qty, b.qty) && a.type == b.type && sameTastes(a.tastes, b.tastes);
}
QString valuesText(const Line::Values& v) {
    return QStringLiteral("x%1 type %2 tastes '%3'").arg(v.qty).arg(v.type).arg(v.tastes);
}
// A taste the form or the dialog for all lines switches on or off.
QString toggledTaste(const QString& tastes, const QString& taste) {
    QStringList list = tastes.split(u',', Qt::SkipEmptyParts);
    if (!list.removeAll(taste)) list << taste;
    return list.join(u',');
}

Line newLine(const QString& dish, int tablet, const QString& table, const QString& party) {
    Line l;
    l.dish = dish;
    l.tablet = tablet;
    l.table = table;
    l.party = party;
    return l;
}

// The lines an import of reservation `i` (kReservedDishes[i % 3]) makes, by
// the remark the waiter gives each after the import's own ("1", "2", a set's
// members "2.1", ...): what the booking holds, a serving type a waiter
// gives, a member's share of its head.
struct BookedLine {
    QString dish, head;
    double share = 0;
    Line::Values values;
};
std::map<QString, BookedLine> bookedLines(int i) {
    std::map<QString, BookedLine> out;
    std::map<int, QString> bySeq; // seq -> remark of a head
    std::map<int, double> headQty;
    std::map<QString, int> members;
    int k = 0;
    const QStringList rows = QString::fromUtf8(kReservedDishes[i % 3]).split(u';');
    for (int r = 0; r < rows.size(); ++r) {
        QStringList f = rows[r].split(u',');
        for (QString& x : f) x = x.trimmed().remove(u'\'');
        const int seq = r + 1, parent = f.value(5).toInt();
        const int type = f.value(3).toInt();
        BookedLine b;
        b.dish = f.value(0);
        b.values = {f.value(1).toDouble(), type == 0 || type == 1 || type == 4 ? type : 0, f.value(2), 0};
        QString name;
        if (parent > 0 && bySeq.count(parent)) {
            b.head = bySeq[parent];
            b.share = b.values.qty / headQty[parent];
            name = QStringLiteral("%1.%2").arg(b.head).arg(++members[b.head]);
        } else {
            name = QString::number(++k);
            bySeq[seq] = name;
            headQty[seq] = b.values.qty;
        }
        out[name] = b;
    }
    return out;
}

// Tallies for the result line: once, lost and twice per kind of write.
struct Tally {
    int once = 0, lost = 0, twice = 0;
    QString text(const char* name) const {
        return QStringLiteral("%1 %2/%3/%4").arg(QString::fromLatin1(name)).arg(once).arg(lost).arg(twice);
    }
};

// A tablet's writes as the server booked them, and what it did not do.
struct Tallies {
    Tally lines, returns, gifts, weighings, hastenings, served, changes, clears, joins, prints, discounts,
        calls, imports, guests, openings, pastes;
    // Refused by the server or not shown done: no write.
    int changesNotDone = 0, joinsNotDone = 0, clearsNotDone = 0, importsNotDone = 0, guestsNotDone = 0,
        openingsNotDone = 0;
    // Unsent lines that left a table with their party, or whose file was damaged.
    int dropped = 0, moved = 0, damaged = 0;
};

// A write the screen never shows done, or shows done only sometimes (a
// print, a waiter call): how often it was tried and shown.
struct Counted {
    int tries = 0, shown = 0;
    bool triedHealed = false;
    unsigned by = 0; // a bit for each tablet that tried it
};

// A draw that depends only on its inputs: the relay's faults follow the
// requests of a step, whatever the machine's timing.
quint64 mix(quint64 x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// The sold-out list the terminal asks for by itself, on a timer of its own:
// a table read that names no table.
bool soldOutRefresh(const QString& command, const QByteArray& request) {
    return command == QLatin1String("updatemenu") &&
           (request.contains("<deskid/>") || request.contains("<deskid></deskid>"));
}

using Mode = LoopbackRelay::Mode;
// The relay's faults, and a request that arrives while the server's one
// writer is busy (held by BusyWriter) past the tablet's time limit.
constexpr Mode kKinds[] = {Mode::DropRequest, Mode::DropReply, Mode::Delay, Mode::Close, Mode::Pass};
constexpr int kFaultKinds = int(std::size(kKinds));
constexpr int kWriterBusy = 4;

// The server's write lock, held from outside by a connection of the test's
// own, as a long change of another program would hold it: taken when a
// request of the acting tablet reaches the relay, released when that
// tablet's next request arrives (it gave up on the first after its time
// limit) or its command answers.
class BusyWriter {
public:
    ~BusyWriter() { release(); }
    bool hold(const QString& path) {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_db) return true;
        if (m_paused) return false;
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            return false;
        }
        sqlite3_busy_timeout(m_db, 10000);
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
            return false;
        }
        ++m_holds;
        return true;
    }
    // How often it was held.
    int holds() const { return m_holds; }
    void release() {
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_db) return;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    bool held() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_db != nullptr;
    }
    // While the server starts, no request holds the writer: a relay's retry
    // would keep the new server's first transaction from ever beginning.
    void pause(bool paused) {
        std::lock_guard<std::mutex> g(m_lock);
        m_paused = paused;
    }

private:
    std::mutex m_lock;
    bool m_paused = false;
    sqlite3* m_db = nullptr;
    std::atomic<int> m_holds{0};
};

// One tablet: its terminal, its relay, what it showed last and what it did.
struct Tablet {
    int index = 0;
    QString name;
    QString doc, log;
    Terminal terminal;
    std::unique_ptr<LoopbackRelay> relay;
    View view;
    std::map<QString, QString> lastSendWaiter; // by table: who numbers its lines
    std::map<QString, int> ops, stops;         // by kind
    int kills = 0, requestStops = 0;
    int fileStops[6] = {};
    Tallies tally;
    // The relay's side, on its threads: a fault by chance while the network
    // is bad, a stop on the request of a command, and a request held until
    // the other tablet has acted.
    std::atomic<bool> faulty{false}, stopAfterServer{false}, stopOnReply{false}, stopped{false};
    // The stop on the reply kills the server instead of the terminal; the
    // stop on the request holds the writer busy instead.
    std::atomic<bool> stopServer{false}, holdWriter{false};
    // This tablet's request holds the writer busy until its next one.
    std::atomic<bool> writerHeld{false};
    std::atomic<int> inStep{0}, faultCount{0};
    std::atomic<int> faults[kFaultKinds] = {};
    std::atomic<pid_t> pid{0};
    std::mutex lock;
    std::condition_variable gate;
    QString stopOn, cutInOn; // guarded by lock
    // The next request of this command meets this fault (guarded by lock).
    QString faultOn;
    Mode faultMode = Mode::Pass;
    int stopOccurrence = 0, seen = 0, cutInOccurrence = 1, cutInSeen = 0;
    bool gateReached = false, gateOpen = true;

    ~Tablet() {
        terminal.kill();
        {
            std::lock_guard<std::mutex> g(lock);
            gateOpen = true;
        }
        gate.notify_all();
        relay.reset();
    }
    void planStop(const QString& command, Stop stop, int occurrence = 1) {
        std::lock_guard<std::mutex> g(lock);
        stopOn = command;
        stopOccurrence = occurrence;
        seen = 0;
        stopAfterServer = stop == Stop::AfterServer || stop == Stop::ServerKilled;
        stopServer = stop == Stop::ServerKilled;
        holdWriter = stop == Stop::WriterBusy;
        stopped = false;
    }
    void clearStop() {
        std::lock_guard<std::mutex> g(lock);
        stopOn.clear();
        stopOnReply = false;
        stopServer = false;
        holdWriter = false;
    }
};

// What happened, line by line: kept for a failure's message and written to
// a file as it goes, so that a run cut short still leaves it.
class Trail {
public:
    Trail(const QString& path, const std::atomic<int>& step) : m_file(path), m_step(step) {
        m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    Trail& operator<<(const QString& line) {
        m_lines << line;
        m_steps.push_back(int(m_step));
        if (m_file.isOpen()) {
            m_file.write(line.toUtf8() + '\n');
            m_file.flush();
        }
        return *this;
    }
    // Into the file only.
    void keep(const QString& line) {
        if (m_file.isOpen()) m_file.write(line.toUtf8() + '\n');
    }
    QString text() const { return m_lines.join(u'\n'); }
    // What happened from step `from` on.
    QString since(int from) const {
        QStringList out;
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            if (m_steps[size_t(i)] >= from) out << m_lines[i];
        return out.join(u'\n');
    }
    QString path() const { return m_file.fileName(); }

private:
    QStringList m_lines;
    std::vector<int> m_steps;
    QFile m_file;
    const std::atomic<int>& m_step;
};

// The tail of a log file.
QString tailOf(const QString& path, int bytes = 4000) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(bytes)) : QString();
}

} // namespace

TEST(Reliability, EveryWriteOfTwoTabletsTakesEffectOnceWhateverTheNetworkAndCrashesDo) {
    const unsigned seed = unsigned(envInt("ORVEX_RELIABILITY_SEED", 20261214));
    const int steps = envInt("ORVEX_RELIABILITY_STEPS", -1);
    // Each step draws from a generator of its own, so what one step does
    // never shifts the draws of the next.
    std::mt19937 rng(seed);
    std::mt19937 deckRng[] = {std::mt19937(seed ^ 0x2545f491u), std::mt19937(seed ^ 0x6c8e9cf5u)};
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    auto any = [&](const QStringList& list) { return list[int(rng() % list.size())]; };

    ServerProcess server;
    ASSERT_TRUE(server.start()) << qPrintable(server.log());
    // Every dish may be ordered and imported without end: a refusal is not a fault.
    ASSERT_TRUE(serverdb::exec(server.dbPath(), "UPDATE sellout SET remaining = 1000000"));
    // The second tablet's waiters.
    ASSERT_TRUE(serverdb::exec(
        server.dbPath(), "INSERT INTO staff (id, name, description, password_hash, sort) "
                         "SELECT '2001', '赵军', '服务员', password_hash, 21 FROM staff WHERE id = '1001'; "
                         "INSERT INTO staff (id, name, description, password_hash, sort) "
                         "SELECT '2002', '孙丽', '服务员', password_hash, 22 FROM staff WHERE id = '1001'"));
    // A reservation with the dishes of kReservedDishes[i % 3], for no table
    // or booked on `desk`.
    auto book = [&](const QString& id, int i, const QString& desk) {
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
        if (!desk.isEmpty())
            query += QStringLiteral("; INSERT INTO reservation_desk (reservation_id, desk_id, guests) VALUES "
                                    "('%1', '%2', 4)")
                         .arg(id, desk);
        const bool ok = serverdb::exec(server.dbPath(), query.toUtf8().constData());
        EXPECT_TRUE(ok) << qPrintable(query);
        return ok;
    };
    QStringList bookings;
    for (int i = 1; i <= kReservations; ++i) {
        const QString id = QStringLiteral("R%1").arg(i, 2, 10, QLatin1Char('0'));
        bookings << id;
        ASSERT_TRUE(book(id, i, {}));
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::atomic<int> step{0};
    Trail trail(testutil::keptOutputDir(QStringLiteral("trails")) +
                    QStringLiteral("/reliability-%1.trail").arg(seed),
                step);
    // The earliest step that ordered a line the run judges lost.
    int lostSince = std::numeric_limits<int>::max();
    auto sql = [&](const char* query, const QStringList& args = {}) { return serverdb::value(server.dbPath(), query, args); };

    const QStringList watched = watchedRemarks();
    std::map<QString, QString> watchedAt[2];
    // The server's write lock held from outside; the server killed by a stop
    // on its reply, until the test has started it again.
    BusyWriter busy;
    const QString dbPath = server.dbPath();
    std::atomic<pid_t> serverPid{server.pid()};
    std::atomic<bool> serverDown{false};
    Tablet tablets[2];
    // The tablet that acts now: every command below goes to it.
    Tablet* t = &tablets[A];
    for (Tablet& tb : tablets) {
        tb.index = int(&tb - tablets);
        tb.name = QString::fromLatin1(kTabletNames[tb.index]);
        tb.doc = dir.path() + QStringLiteral("/doc-") + tb.name;
        tb.log = dir.path() + QStringLiteral("/terminal-") + tb.name + QStringLiteral(".log");
        // While the network is bad a request meets a fault by a draw of the
        // step and its place in the step, each kind in turn. A stop kills the
        // terminal when the planned request reaches the relay (the server
        // never sees it) or when the server's reply to it does (the server
        // acted). A cut-in holds the request until the other tablet acted.
        tb.relay = std::make_unique<LoopbackRelay>(server.port());
        tb.relay->setDelayMs(kTimeLimitSeconds * 1000 + 500);
        Tablet* p = &tb;
        tb.relay->setOnRequest([p, seed, &step, &busy, &dbPath](const QByteArray& request) {
            Mode m = Mode::Pass;
            const QString command = commandOf(request);
            if (!soldOutRefresh(command, request)) {
                // The tablet gave up on the request the writer kept waiting.
                if (p->writerHeld.exchange(false)) busy.release();
                const int n = p->inStep++;
                bool stopHere = false;
                {
                    std::unique_lock<std::mutex> g(p->lock);
                    if (!p->stopOn.isEmpty() && command == p->stopOn && ++p->seen == p->stopOccurrence) {
                        stopHere = true;
                        p->stopOn.clear();
                    }
                    if (!p->faultOn.isEmpty() && command == p->faultOn) {
                        p->faultOn.clear();
                        m = p->faultMode;
                    }
                    if (!p->cutInOn.isEmpty() && command == p->cutInOn && ++p->cutInSeen == p->cutInOccurrence) {
                        p->cutInOn.clear();
                        p->gateReached = true;
                        p->gateOpen = false;
                        p->gate.wait(g, [p] { return p->gateOpen; });
                    }
                }
                if (stopHere) {
                    p->stopped = true;
                    if (p->holdWriter) {
                        if (busy.hold(dbPath)) p->writerHeld = true;
                    } else if (p->stopAfterServer) {
                        m = Mode::DropReply;
                        p->stopOnReply = true;
                    } else {
                        m = Mode::DropRequest;
                        if (p->pid > 0) ::kill(p->pid, SIGKILL);
                    }
                } else if (p->faulty && int(mix(quint64(seed) << 32 ^ quint64(int(step)) << 12 ^ quint64(n) ^
                                                quint64(p->index) << 48) %
                                            100) < kFaultPercent) {
                    const int k = p->faultCount++ % kFaultKinds;
                    m = kKinds[k];
                    ++p->faults[k];
                    if (k == kWriterBusy && busy.hold(dbPath)) p->writerHeld = true;
                }
            }
            p->relay->setMode(m);
        });
        tb.relay->setOnReply([p, &serverPid, &serverDown](const QByteArray&) {
            if (!p->stopOnReply.exchange(false)) return;
            if (p->stopServer) {
                ::kill(serverPid, SIGKILL);
                serverDown = true;
            } else if (p->pid > 0) {
                ::kill(p->pid, SIGKILL);
            }
        });
    }

    // A failure prints the trail, the terminals' and the server's logs, and
    // keeps the data folders, wherever the test ends.
    struct AtEnd {
        std::function<void()> f;
        ~AtEnd() { f(); }
    } report{[&] {
        const bool failedRun = ::testing::Test::HasFailure();
        if (!failedRun && !qEnvironmentVariableIsSet("ORVEX_RELIABILITY_TRAIL")) return;
        // A failure whose lines were lost prints the steps since the first
        // of them was ordered (the whole trail is in its file).
        if (failedRun && lostSince != std::numeric_limits<int>::max())
            std::printf("---- the steps since the lines judged lost were ordered (step %d on):\n%s\n", lostSince,
                        trail.since(lostSince).toUtf8().constData());
        else
            std::printf("%s\n", trail.text().toUtf8().constData());
        if (!failedRun) return;
        dir.setAutoRemove(false);
        for (Tablet& tb : tablets)
            std::printf("---- tablet %s's log (the end):\n%s\n", qPrintable(tb.name),
                        tailOf(tb.log).toUtf8().constData());
        std::printf("---- the server's log (the end):\n%s\n", server.log().right(4000).toUtf8().constData());
        std::printf("trail: %s; data folders kept in %s\n", qPrintable(trail.path()), qPrintable(dir.path()));
    }};

    std::map<QString, Line> lines; // by remark
    // A send may number the lines waiting on its table without a number,
    // under its waiter; a stop may hide the number until the line waits on
    // another table.
    auto sentBy = [&](Tablet& tb, const QString& desk, const QString& who) {
        tb.lastSendWaiter[desk] = who;
        for (auto& [remark, l] : lines)
            if (l.tablet == tb.index && l.table == desk && l.uid.isEmpty() && !l.unsentGone()) l.mayNumber.insert(who);
    };
    std::map<QString, QString> remarkOfServerId;
    // The server table whose order file holds a line unsent, "" for none.
    auto heldAt = [&](const Tablet& tb, const QString& remark) {
        for (const HeldLine& h : holding(tb.doc + QStringLiteral("/data"), remark))
            if (h.where.endsWith(QLatin1String(".ATD")) && kTables.contains(h.where.chopped(4)))
                return h.where.chopped(4);
        return QString();
    };
    bool healed = false;
    // The round stops only where it plans to.
    bool plannedOnly = false;
    // The round's stop in this step takes the table's waiters file with it.
    bool loseTableWaiters = false;
    int unreadableFiles = 0, lineNo = 0, tablesDiffer = 0, wrongWaiter = 0, editsLost = 0, unaskedSends = 0,
        vanished = 0, wronglyBilled = 0, closedUnseen = 0;
    int waitersRemoved[2] = {};
    // Reservations a tablet imported: the remark each tablet's lines take,
    // and whether a list showed the dishes.
    struct Import {
        QString remarks[2];
        bool tried[2] = {};
        bool shown = false;
        int shownBy = -1;
    };
    std::map<QString, Import> imports; // by reservation
    bool unnamedImport[2] = {};        // an import stopped before it named its lines
    QSet<QString> clearedSeen;         // bills a screen showed cleared
    // The bill a tablet's waiter pressed clear for at a table, until a
    // screen of that tablet shows the table again.
    std::map<QString, QString> clearPressed[2];
    QSet<QString> joinRead;            // bills a join read on the table it joined
    std::map<std::pair<QString, QString>, Counted> prints; // by bill and kind
    std::map<QString, Counted> calls;                      // by table
    // The discount a bill may hold: the template and the amount the screen
    // last showed, and those tried since.
    struct Discount {
        QSet<QString> templates{QString()};
        QSet<int> amounts{0};
        unsigned by = 0; // a bit for each tablet that printed or gave one
    };
    std::map<QString, Discount> discounts; // by bill
    // The most files each job wrote when nothing stopped it, and the files
    // before which it was stopped.
    int filesOf[6] = {};
    QStringList fileNamesOf[6];
    int fewestFiles[6] = {99, 99, 99, 99, 99, 99}; // the fewest a run of the job stopped before a later file wrote
    bool ranUnstopped[6] = {};
    std::set<std::pair<int, int>> fileStopsHit;
    std::set<int> cutInsReached;
    QSet<QString> told; // each fault once, however often an answer shows it
    auto fault = [&](const QString& what) {
        if (told.contains(what)) return;
        told.insert(what);
        trail << QStringLiteral("FAULT at step %1 (tablet %2): %3").arg(int(step)).arg(t->name, what);
        ADD_FAILURE() << "seed " << seed << " step " << int(step) << " tablet " << qPrintable(t->name) << ": "
                      << qPrintable(what);
    };

    auto billTables = [&](const QString& bill) {
        return serverdb::rows(server.dbPath(), "SELECT id FROM desk WHERE bill_id = ? ORDER BY id", {bill});
    };
    auto tableBill = [&](const QString& code) {
        return sql("SELECT IFNULL(bill_id, '') FROM desk WHERE id = ?", {code});
    };
    // Where a party is now: its bill, or the bill it was joined into, and
    // that bill's state ("open", "cleared").
    auto partyNow = [&](QString bill) -> std::pair<QString, QString> {
        for (int i = 0; i < 64 && !bill.isEmpty(); ++i) {
            const QStringList f =
                sql("SELECT status || '|' || IFNULL(joined_into, '') FROM bill WHERE id = ?", {bill})
                    .split(u'|');
            if (f.value(0) != QLatin1String("joined")) return {bill, f.value(0)};
            bill = f.value(1);
        }
        return {bill, QString()};
    };

    auto remarkOf = [&](const Row& r) -> QString {
        if (!r.remark.isEmpty()) return r.remark;
        if (r.id.isEmpty()) return {};
        auto it = remarkOfServerId.find(r.id);
        if (it != remarkOfServerId.end()) return it->second;
        QString remark = sql("SELECT IFNULL(remark, '') FROM line WHERE id = ?", {r.id});
        // A booked table opened from the map: the server stores its dishes
        // itself, with no remark ("~" and the line, judged apart).
        if (remark.isEmpty() &&
            sql("SELECT COUNT(*) FROM line l JOIN bill b ON b.id = l.bill_id WHERE l.id = ? AND "
                "b.reservation_id IS NOT NULL",
                {r.id})
                    .toInt() > 0)
            remark = u'~' + r.id;
        remarkOfServerId[r.id] = remark;
        return remark;
    };

    // A write on a sent line that an answer shows has taken effect: the
    // waiter takes it as done and does not try it again.
    auto settle = [&](Line& l, int tb, bool answeredOk) {
        bool shown = false;
        const double openValue = l.openValue[tb];
        switch (l.open[tb]) {
        // A weighing to the quantity the line already had shows only in
        // the label: the weighed quantity is no longer an estimate.
        case Line::Open::Weigh: shown = same(l.shownQty, openValue) && !l.shownEstimate; break;
        case Line::Open::Return: shown = l.shownQty <= l.qty - openValue + 1e-6; break;
        case Line::Open::Gift: shown = l.shownType == 7; break;
        case Line::Open::Hasten: shown = answeredOk; break;
        case Line::Open::Served: shown = l.shownState == 3; break;
        case Line::Open::None: return;
        }
        if (!shown) return;
        switch (l.open[tb]) {
        case Line::Open::Weigh:
            l.qty = openValue;
            ++l.weighs;
            break;
        case Line::Open::Return:
            l.qty -= openValue;
            ++l.returns[tb];
            l.returned[tb] += openValue;
            break;
        case Line::Open::Gift:
            if (!l.gifted) l.giftedBy = tb;
            l.gifted = true;
            break;
        case Line::Open::Hasten:
            ++l.hastens;
            // The first hastening of a held line sends it to the kitchen.
            l.released = l.released || l.sentAs.type == 1;
            break;
        case Line::Open::Served: ++l.served; break;
        case Line::Open::None: break;
        }
        l.open[tb] = Line::Open::None;
        l.returnWaits[tb] = false;
    };

    // Takes in what an answer of the tablet shows: numbers and their
    // waiters, the values and parties of its unsent lines, the moment a line
    // shows sent, and what sent lines show.
    auto observe = [&](const View& before, const View& v, bool asked) {
        Tablet& tb = *t;
        QSet<QString> shown;
        // A table that shows a bill holds it (an import's answer may show the
        // table free with the bill the import opened). A free table chosen
        // from a stale map keeps the bill the map named: no party of its own.
        const bool billed = !v.desk.isEmpty() && !v.bill.isEmpty() &&
                            (v.deskState != QLatin1String("1") || tableBill(v.desk) == v.bill);
        for (const Row& r : v.rows) {
            // A return waiting for its confirmation is no line of its own.
            if (r.pending() && r.qty < 0) {
                for (auto& [remark, l] : lines)
                    if (!r.id.isEmpty() && l.serverId == r.id && l.open[tb.index] == Line::Open::Return)
                        l.returnWaits[tb.index] = true;
                continue;
            }
            // Reserved dishes a stop left without the remarks the import gives them.
            if (unnamedImport[tb.index] && r.pending() && r.remark.isEmpty() && r.id.isEmpty()) continue;
            const QString remark = remarkOf(r);
            if (remark.startsWith(u'~') && !r.pending()) continue;
            auto it = lines.find(remark);
            if (it == lines.end()) {
                fault(QStringLiteral("a line nobody ordered: %1 %2 on %3").arg(r.id, r.dish, v.desk));
                continue;
            }
            Line& l = it->second;
            shown.insert(remark);
            if (r.pending()) {
                if (l.tablet != tb.index) {
                    fault(QStringLiteral("%1, ordered on tablet %2, shows unsent on %3")
                              .arg(remark, tablets[l.tablet].name, v.desk));
                    continue;
                }
                if (l.dropped) {
                    fault(QStringLiteral(
                              "%1 (%2), dropped with bill %3 cleared, shows unsent again on %4 (bill %5)")
                              .arg(remark, l.dish, l.party, v.desk, v.bill));
                    l.dropped = false;
                    --tb.tally.dropped;
                }
                l.table = v.desk;
                l.notAt.clear();
                l.droppedOrMoved = false;
                // Kept elsewhere than the damaged file after all.
                l.damaged = false;
                // The party it waits for: the bill of the table it shows on.
                if (billed && l.party != v.bill) {
                    const auto [now, status] =
                        l.party.isEmpty() ? std::pair<QString, QString>() : partyNow(l.party);
                    // Ordered on a table read free, or its party joined into this bill.
                    if (l.party.isEmpty() || (now == v.bill && status == QLatin1String("open")))
                        l.party = v.bill;
                    else
                        fault(QStringLiteral(
                                  "%1 (%2), ordered for bill %3 (now %4, %5), waits on %6 for bill %7")
                                  .arg(remark, l.dish, l.party, now, status, v.desk, v.bill));
                }
                if (!l.party.isEmpty()) l.parties.insert(l.party);
                // A line that lost its number is numbered afresh by a later send.
                if (r.uid == QLatin1String("-1")) {
                    l.uid.clear();
                    l.numberer.clear();
                    l.mayNumber.clear();
                }
                if (isNumber(r.uid)) {
                    if (l.uid != r.uid) {
                        // Numbered anew under its own waiter (the server took
                        // its number for another device's line): still that
                        // waiter's, whoever pressed the send.
                        const bool sameWaiter = !l.uid.isEmpty() && !l.numberer.isEmpty() && r.numberer == l.numberer;
                        l.uid = r.uid;
                        l.numberer = sameWaiter || l.mayNumber.contains(r.numberer) ? r.numberer
                                                                                     : tb.lastSendWaiter[v.desk];
                        l.mayNumber.clear();
                    }
                    // Without its waiters file the tablet may not know who
                    // numbered it: what the server stores is judged at the end.
                    if (r.numberer != l.numberer && !l.waitersLost) {
                        ++wrongWaiter;
                        fault(QStringLiteral("%1 numbered %2 by %3 waits under %4").arg(remark, l.uid, l.numberer, r.numberer));
                    }
                }
                const Line::Values shownNow{r.qty, r.type, r.tastes, r.surcharge};
                if (!l.recorded) {
                    // Every line comes from a command the judge recorded.
                    ++editsLost;
                    fault(QStringLiteral("%1 (%2) shows unsent on %3 as %4, and no command of the waiter's made it")
                              .arg(remark, l.dish, v.desk, valuesText(shownNow)));
                    l.asked = shownNow;
                    l.recorded = true;
                } else if (!sameValues(l.asked, shownNow)) {
                    bool mayBe = false;
                    for (const Line::Values& m : l.mayBecome)
                        if (sameValues(m, shownNow)) {
                            l.asked = m;
                            mayBe = true;
                        }
                    if (!mayBe) {
                        ++editsLost;
                        fault(QStringLiteral("%1 (%2) shows unsent on %3 as %4, the waiter's commands made it %5")
                                  .arg(remark, l.dish, v.desk, valuesText(shownNow), valuesText(l.asked)));
                    }
                }
                l.unsent = shownNow;
                continue;
            }
            if (l.serverId.isEmpty()) {
                // Shown sent for the first time: stored as it was last shown unsent.
                l.serverId = r.id;
                l.deleted = false;
                if (l.dropped) {
                    fault(QStringLiteral("%1 (%2), dropped with bill %3 cleared, shows sent on %4 (bill %5)")
                              .arg(remark, l.dish, l.party, v.desk, v.bill));
                    l.dropped = false;
                }
                if (l.numberer.isEmpty())
                    l.numberer = l.mayNumber.contains(r.numberer) ? r.numberer : tb.lastSendWaiter[v.desk];
                const Line::Values stored{r.qty, r.type, r.tastes, r.surcharge};
                if (l.recorded && !sameValues(l.asked, stored)) {
                    ++editsLost;
                    fault(QStringLiteral("%1 (%2): the waiter's commands made it %3, stored as %4")
                              .arg(remark, l.dish, valuesText(l.asked), valuesText(stored)));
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
            l.shownEstimate = r.qtyLabel.startsWith(QString::fromUtf8("约"));
            l.shownType = r.type;
            l.shownState = r.state;
            if (l.open[tb.index] != Line::Open::Hasten) settle(l, tb.index, false);
        }
        // A clear its screen never showed done, the table shown since without
        // that bill: the waiter who pressed it sees the table cleared.
        if (const auto pressed = clearPressed[tb.index].find(v.desk);
            pressed != clearPressed[tb.index].end() && v.bill != pressed->second) {
            if (sql("SELECT status FROM bill WHERE id = ?", {pressed->second}) == QLatin1String("cleared"))
                clearedSeen.insert(pressed->second);
            clearPressed[tb.index].erase(pressed);
        }
        // The tablet's unsent lines leave a server table only when deleted
        // or sent, or with their party: to the table that holds its bill now,
        // or dropped when its bill was cleared.
        if (!v.desk.isEmpty())
            for (auto& [remark, l] : lines) {
                if (l.tablet != tb.index || l.table != v.desk || l.unsentGone() || shown.contains(remark))
                    continue;
                const auto [now, status] =
                    l.party.isEmpty() ? std::pair<QString, QString>() : partyNow(l.party);
                const bool bills = status == QLatin1String("open") && billTables(now).contains(v.desk);
                if (status == QLatin1String("cleared")) {
                    // Its bill was cleared, and the tablet said so naming the line.
                    clearedSeen.insert(now);
                    l.dropped = true;
                    l.droppedOrMoved = false;
                    ++tb.tally.dropped;
                    trail << QStringLiteral("   %1 (%2) dropped with bill %3 (%4)")
                                 .arg(remark, l.dish, now, status);
                } else if (status == QLatin1String("open") && !bills) {
                    // To the table the server names for the bill.
                    l.table = sql("SELECT desk_id FROM bill WHERE id = ?", {now});
                    l.notAt.clear();
                    ++tb.tally.moved;
                    trail << QStringLiteral("   %1 (%2) went with bill %3 to %4")
                                 .arg(remark, l.dish, now, billTables(now).join(u','));
                } else {
                    QStringList others = status == QLatin1String("open") ? billTables(now) : QStringList();
                    l.notAt.insert(v.desk);
                    const QSet<QString>& notAt = l.notAt;
                    others.removeIf([&](const QString& d) { return notAt.contains(d); });
                    if (!others.isEmpty()) {
                        // Its bill's other tables are still to be looked at.
                        const QString named = sql("SELECT desk_id FROM bill WHERE id = ?", {now});
                        l.table = others.contains(named) ? named : others.first();
                        trail << QStringLiteral("   %1 (%2) is not on %3: looked for on %4, another table of bill %5")
                                     .arg(remark, l.dish, v.desk, l.table, now);
                        continue;
                    }
                    // Parked in the file of a table its party left (a table
                    // change swaps what such a file holds): it follows the
                    // party when that table is read.
                    const QString parked = heldAt(tb, remark);
                    if (!parked.isEmpty() && parked != v.desk) {
                        l.table = parked;
                        l.notAt.clear();
                        trail << QStringLiteral("   %1 (%2) is not on %3: held in %4's file")
                                     .arg(remark, l.dish, v.desk, parked);
                        continue;
                    }
                    ++vanished;
                    if (l.orderedAt >= 0) lostSince = std::min(lostSince, l.orderedAt);
                    fault(QStringLiteral("%1 (%2) is gone from %3 unsent (its bill %4 is %5 %6)")
                              .arg(remark, l.dish, v.desk, l.party, now, status));
                    l.deleted = true;
                }
            }
        // Only a send the waiter asked for numbers lines. (A return waiting
        // to go is no line: its row carries the returned line's remark.)
        if (!asked && before.desk == v.desk) {
            QSet<QString> unnumbered, still;
            for (const Row& r : before.rows)
                if (r.pending() && r.qty >= 0 && r.uid == QLatin1String("-1")) unnumbered.insert(r.remark);
            for (const Row& r : v.rows)
                if (r.pending() && r.qty >= 0 && r.uid == QLatin1String("-1")) still.insert(r.remark);
            for (const QString& remark : unnumbered)
                if (!still.contains(remark) && shown.contains(remark)) {
                    ++unaskedSends;
                    fault(QStringLiteral("%1 went out with no send asked for").arg(remark));
                }
        }
    };

    // Takes in an answer to a command; what the screen shows done may first
    // change what the waiter expects to see (a table change).
    std::function<void(const View&)> beforeObserving[2];
    // The writer held from outside goes free once the command answered.
    auto freeWriter = [&] {
        for (Tablet& tb : tablets) tb.writerHeld = false;
        busy.release();
    };
    // The numbers the second device stored a line under, by tablet, each
    // with its waiter, and how many keyrings the tablet had lost by then.
    // Once it loses one more, a line of its own under such a number may be
    // refused at every send as an edit of the device's line (the limit the
    // README names); the waiter does as the refusal says and deletes it
    // (`refusedLine`, the line's remark), before the tablet's next step.
    // Before that loss the server must tell the two: a refusal is a fault.
    std::map<std::pair<QString, QString>, int> deviceTook[2];
    int keyringsGone[2] = {0, 0};
    QString refusedLine[2];
    auto noteRefused = [&] {
        const std::optional<QString> a = t->terminal.command(QStringLiteral("refused"));
        if (!a) return;
        static const QRegularExpression kNumber(QStringLiteral("单号 (\\d+)）上次送单已收到"));
        for (auto m = kNumber.globalMatch(a->section(u'\t', 0, 0)); m.hasNext();) {
            const QString uid = m.next().captured(1);
            for (const Row& r : t->view.rows)
                if (const auto took = deviceTook[t->index].find({r.numberer, uid});
                    r.pending() && r.uid == uid && took != deviceTook[t->index].end() &&
                    keyringsGone[t->index] > took->second) {
                    refusedLine[t->index] = remarkOf(r);
                    trail << QStringLiteral("   (refused as the second device's line under %1's %2: the waiter "
                                            "deletes %3)")
                                 .arg(r.numberer, uid, refusedLine[t->index]);
                }
        }
    };
    auto take = [&](const QString& text, const QString& answer, bool asked) -> bool {
        freeWriter();
        const std::optional<View> v = parseView(answer);
        if (!v) {
            fault(QStringLiteral("unreadable answer to %1: %2").arg(text, answer));
            return false;
        }
        if (auto& f = beforeObserving[t->index]) std::exchange(f, {})(*v);
        QStringList shownRows;
        for (const Row& r : v->rows)
            shownRows << QStringLiteral("%1/%2/%3/x%4/t%5/%6").arg(remarkOf(r), r.uid).arg(r.state).arg(r.qty).arg(r.type).arg(r.tastes);
        trail << QStringLiteral("%1 %2: %3 [%4 by %5]: %6 = %7 %8 bill %9")
                     .arg(int(step))
                     .arg(t->name, text, t->view.desk, t->view.user, v->status,
                          v->desk + (v->desk.isEmpty() || v->open() ? QString() : QStringLiteral("(free)")),
                          shownRows.join(u' '), v->bill);
        const View before = t->view;
        t->view = *v;
        observe(before, t->view, asked);
        if (!deviceTook[t->index].empty() &&
            (text.startsWith(QLatin1String("send")) || text.startsWith(QLatin1String("tsend")) ||
             text.startsWith(QLatin1String("gsend"))))
            noteRefused();
        for (const QString& remark : watched) {
            QString& last = watchedAt[t->index][remark];
            const QString now = whereHeld(t->doc + QStringLiteral("/data"), remark);
            if (now != last) trail << QStringLiteral("   watch %1 on %2: %3").arg(remark, t->name, now);
            last = now;
        }
        return true;
    };

    // Runs a command and takes in its answer; a command that may number
    // lines names the waiter that does.
    // A waiter whose session the tablet no longer holds (the server ended
    // it, or the keyring lost it) is asked to log in at the next act, and
    // does: before the next command. (Set below.)
    std::function<bool()> logInToGoOn;
    bool loggingIn = false;
    auto goOn = [&] {
        if (loggingIn || !logInToGoOn || t->view.user.isEmpty() || t->view.mode != QLatin1String("e")) return true;
        loggingIn = true;
        // What the command it goes on to names first in its answer (an
        // import's lines) is that command's, not the login's.
        auto named = std::exchange(beforeObserving[t->index], {});
        const bool ok = logInToGoOn();
        beforeObserving[t->index] = std::move(named);
        loggingIn = false;
        return ok;
    };
    auto run = [&](const QString& text, bool asked = false, const QString& sender = {},
                   bool numbers = false) -> bool {
        if (!goOn()) return false;
        if (asked || numbers) sentBy(*t, t->view.desk, sender.isEmpty() ? t->view.user : sender);
        const std::optional<QString> a = t->terminal.command(text);
        if (!a) {
            trail << QStringLiteral("%1 %2: %3 (no answer)").arg(int(step)).arg(t->name, text);
            return false;
        }
        return take(text, *a, asked);
    };
    // A command that changes nothing the list shows (a stop armed, the
    // time limit, the files written): its answer is not taken in.
    auto quietly = [&](const QString& text) -> std::optional<View> {
        freeWriter();
        const std::optional<QString> a = t->terminal.command(text);
        if (!a) {
            trail << QStringLiteral("%1 %2: %3 (no answer)").arg(int(step)).arg(t->name, text);
            return std::nullopt;
        }
        return parseView(*a);
    };

    auto checkFiles = [&] {
        for (const QFileInfo& f : QDir(t->doc + QStringLiteral("/data")).entryInfoList(QDir::Files))
            if (keptWhole(f.fileName()) && unreadable(f.filePath())) {
                ++unreadableFiles;
                fault(QStringLiteral("unreadable after a kill: %1").arg(f.fileName()));
            }
    };
    // A file damaged while the terminal is stopped, by its next start: the
    // tablet's unsent lines at the table it concerns (a table's order file;
    // the journal or the note of a job on the table the tablet was at) are
    // no longer promised, unless they show again. The terminal must keep the
    // file aside ("NAME.DAMAGED") and say so.
    struct DamagePlan {
        Damage what = Damage::None;
        QString file;
    };
    DamagePlan damageNext;
    struct Damaged {
        int tablet = 0;
        QString file;
        int step = 0;
        qsizetype keptBefore = 0;
    };
    auto keptAside = [&](const QString& file) {
        return QDir(t->doc + QStringLiteral("/data"))
            .entryList({file + QStringLiteral(".DAMAGED*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)
            .size();
    };
    // Still damaged where it was: a folder, or a file that does not parse.
    auto damagedInPlace = [&](const QString& path) {
        const QFileInfo info(path);
        if (info.isDir()) return true;
        QFile f(path);
        if (!info.isFile() || !f.open(QIODevice::ReadOnly)) return false;
        const Xml::Doc doc = XMLDocument(f.readAll());
        return !Xml::root(doc);
    };
    std::vector<Damaged> damagedOpen; // whose keeping aside the waiter has yet to be told of
    std::set<int> damagesDone;
    int damageWay = 0, damagedFiles = 0;
    QString said[2]; // the damaged-file alerts each tablet showed
    auto listen = [&] {
        const std::optional<QString> a = t->terminal.command(QStringLiteral("said"));
        if (!a) return false;
        const QString status = a->section(u'\t', 0, 0);
        if (!status.startsWith(QLatin1String("ok 0"))) {
            said[t->index] += status + u'\n';
            trail << QStringLiteral("%1 %2: said %3").arg(int(step)).arg(t->name, status);
        }
        return true;
    };
    auto damageFile = [&] {
        const DamagePlan d = std::exchange(damageNext, DamagePlan{});
        if (d.what == Damage::None) return;
        const QString file = d.what == Damage::Journal ? QStringLiteral("TABLE.JOBS")
                             : d.what == Damage::Note  ? QStringLiteral("MOVE.ATD.NOTE")
                                                       : d.file;
        const QString path = t->doc + QStringLiteral("/data/") + file;
        if (!QFileInfo(path).isFile()) {
            trail << QStringLiteral("   (no %1 to damage)").arg(file);
            return;
        }
        const int way = damageWay++ % 3;
        QByteArray bytes;
        {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
        }
        // The journal also keeps lines that left their table to follow their
        // party (follow jobs): their only copy, wherever the judge last saw them.
        QSet<QString> inJournal;
        if (d.what == Damage::Journal)
            for (const HeldLine& h : linesHeld(bytes, file)) inJournal.insert(h.remark);
        if (way == 2) {
            QFile::remove(path);
            QDir().mkpath(path);
        } else {
            bytes = way == 0 ? bytes.left(bytes.size() / 2) : QByteArray("\x01\xfe\xff garbage ") + bytes.mid(bytes.size() / 3);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
                fault(QStringLiteral("could not damage %1").arg(file));
                return;
            }
        }
        const QString table =
            d.what == Damage::OrderFile ? file.left(file.size() - int(qstrlen(".ATD"))) : t->view.desk;
        QStringList held;
        for (auto& [remark, l] : lines)
            if (l.tablet == t->index && (l.table == table || inJournal.contains(remark)) && !l.unsentGone()) {
                l.damaged = true;
                held << remark;
            }
        ++damagedFiles;
        said[t->index].clear(); // what it said of earlier damage does not count
        damagesDone.insert(int(d.what));
        damagedOpen.push_back({t->index, file, int(step), keptAside(file)});
        trail << QStringLiteral("%1 %2: %3 damaged, %4 (unsent there: %5)")
                     .arg(int(step))
                     .arg(t->name, file, QString::fromLatin1(kDamageWays[way]), held.join(u' '));
    };
    // Each damaged file is kept aside and the waiter told, by the time he
    // has looked at the table it concerns.
    auto checkDamaged = [&] {
        for (auto it = damagedOpen.begin(); it != damagedOpen.end();) {
            if (it->tablet != t->index) {
                ++it;
                continue;
            }
            if (!listen()) return false;
            const bool kept = keptAside(it->file) > it->keptBefore;
            const bool told = said[t->index].contains(it->file);
            const bool still = damagedInPlace(t->doc + QStringLiteral("/data/") + it->file);
            if (!kept || !told || still)
                fault(QStringLiteral("%1, damaged at step %2: %3, %4%5")
                          .arg(it->file)
                          .arg(it->step)
                          .arg(kept ? QStringLiteral("kept aside") : QStringLiteral("not kept aside"),
                               told ? QStringLiteral("the waiter told") : QStringLiteral("nothing said"),
                               still ? QStringLiteral(", still damaged in its place") : QString()));
            it = damagedOpen.erase(it);
        }
        return true;
    };
    auto startAgain = [&](int timeLimit = kTimeLimitSeconds) {
        checkFiles();
        damageFile();
        t->view = View{};
        const bool started = t->terminal.start(t->doc, t->relay->port(), 0, t->log, timeLimit,
                                               QStringLiteral("tablet-%1").arg(t->name.toLower()));
        t->pid = t->terminal.pid();
        return started && listen();
    };
    // Now and then a start finds a table's waiters file gone (a failed save,
    // a copied data folder) while its lines wait for a confirmation.
    auto loseWaitersFile = [&] {
        const QStringList files = QDir(t->doc + QStringLiteral("/data"))
                                      .entryList({QStringLiteral("*.ATD.WAITERS")}, QDir::Files, QDir::Name);
        const QString planned = std::exchange(loseTableWaiters, false)
                                    ? t->view.desk + QStringLiteral(".ATD.WAITERS")
                                    : QString();
        if (!planned.isEmpty() && !files.contains(planned)) {
            fault(QStringLiteral("the stop left no %1 to remove").arg(planned));
            return;
        }
        if (planned.isEmpty() && (healed || plannedOnly || files.isEmpty() || !chance(30))) return;
        const QString file = planned.isEmpty() ? files[int(rng() % files.size())] : planned;
        QString table = file.left(file.size() - int(qstrlen(".ATD.WAITERS")));
        if (table == QLatin1String("OUTDESK")) table.clear();
        // A line may wait in the order file of a table it no longer shows on
        // (another table of its bill showed it stored): it loses its waiter too.
        QSet<QString> held;
        {
            const QString orderFile = file.left(file.size() - int(qstrlen(".WAITERS")));
            QFile f(t->doc + QStringLiteral("/data/") + orderFile);
            if (f.open(QIODevice::ReadOnly))
                for (const HeldLine& h : linesHeld(f.readAll(), orderFile))
                    if (h.where == orderFile) held.insert(h.remark);
        }
        QFile::remove(t->doc + QStringLiteral("/data/") + file);
        ++waitersRemoved[t->index];
        QStringList waiting;
        // A send stopped after writing the order file numbered lines no
        // screen showed numbered yet: those it may have numbered lose their
        // waiter too.
        for (auto& [remark, l] : lines)
            if (l.tablet == t->index &&
                ((held.contains(remark) && (isNumber(l.uid) || !l.mayNumber.isEmpty())) ||
                 (isNumber(l.uid) && (l.table == table || l.table.isEmpty()) && !l.unsentGone()))) {
                l.waitersLost = true;
                waiting << remark;
            }
        trail << QStringLiteral("%1 %2: %3 removed (%4 waiting)")
                     .arg(int(step))
                     .arg(t->name, file, waiting.join(u' '));
    };
    // What the server keeps of the stopped tablet's answers, and whether
    // its keyring keeps the sessions, when it starts again: the round's
    // plan, or chance after a stop once the server acted.
    std::optional<Answers> answersNext;
    std::optional<bool> keyringLostNext;
    int answersAged = 0, answersTrimmed = 0, keyringsLost = 0;
    auto tabletId = [&](const Tablet& tb) { return QStringLiteral("tablet-%1").arg(tb.name.toLower()); };
    // As the server's own housekeeping would, days later or many requests on.
    auto dropAnswers = [&](Answers a) {
        if (a == Answers::Kept) return;
        busy.release();
        const QString id = tabletId(*t);
        const QString query =
            a == Answers::Aged
                ? QStringLiteral("DELETE FROM request_outcome WHERE terminal = '%1'").arg(id)
                : QStringLiteral("DELETE FROM request_outcome WHERE terminal = '%1' AND number < (SELECT number "
                                 "FROM request_outcome WHERE terminal = '%1' ORDER BY number DESC LIMIT 1 OFFSET 2)")
                      .arg(id);
        const QString kept = sql("SELECT COUNT(*) FROM request_outcome WHERE terminal = ?", {id});
        if (!serverdb::exec(dbPath, query.toUtf8().constData())) fault(QStringLiteral("could not age the answers"));
        ++(a == Answers::Aged ? answersAged : answersTrimmed);
        trail << QStringLiteral("%1 %2: the server's answers to it %3 (%4 kept before, %5 now)")
                     .arg(int(step))
                     .arg(t->name, a == Answers::Aged ? QStringLiteral("aged out") : QStringLiteral("trimmed"), kept,
                          sql("SELECT COUNT(*) FROM request_outcome WHERE terminal = ?", {id}));
    };
    auto restart = [&](const QString& how) {
        t->terminal.kill();
        busy.release();
        ++t->kills;
        ++t->stops[how];
        trail << QStringLiteral("%1 %2: kill %3").arg(int(step)).arg(t->name, how);
        t->faulty = false;
        loseWaitersFile();
        const bool acted = how == QLatin1String("after the server acted");
        const int draw = int(rng() % 100);
        dropAnswers(answersNext.value_or(acted && !plannedOnly && !healed
                                             ? (draw < 10 ? Answers::Aged : draw < 20 ? Answers::Trimmed : Answers::Kept)
                                             : Answers::Kept));
        answersNext.reset();
        if (keyringLostNext.value_or(!plannedOnly && !healed && draw % 10 == 3)) {
            QFile::remove(t->doc + QStringLiteral("/test-keyring"));
            ++keyringsLost;
            ++keyringsGone[t->index];
            trail << QStringLiteral("%1 %2: its keyring lost").arg(int(step)).arg(t->name);
        }
        keyringLostNext.reset();
        return startAgain();
    };
    // The server, killed, started again on its database; the relays go on
    // to its new port.
    int serverRestarts = 0;
    auto startServerAgain = [&]() -> bool {
        busy.pause(true);
        busy.release();
        server.kill();
        serverDown = false;
        ++serverRestarts;
        trail << QStringLiteral("%1 the server killed and started again").arg(int(step));
        const bool started = server.start();
        busy.pause(false);
        if (!started) {
            fault(QStringLiteral("the server did not start again: %1").arg(server.log().right(2000)));
            return false;
        }
        serverPid = server.pid();
        for (Tablet& tb : tablets) tb.relay->setServerPort(server.port());
        return true;
    };
    auto restoreLimit = [&] {
        return quietly(QStringLiteral("limit %1").arg(healed ? kHealedTimeLimitSeconds : kTimeLimitSeconds))
            .has_value();
    };
    // A login. One unanswered on a good network is asked again with the
    // time limit of a healed network: the server checks one password at a
    // time per address, which may outlast the short limit on a busy machine,
    // and logins asked again at once would only queue behind it.
    auto loginOnce = [&](const QString& who) {
        const QString text = QStringLiteral("login %1 1234").arg(who);
        if (!run(text)) return false;
        if (t->view.status != QLatin1String("no -1") || t->faulty || healed) return true;
        if (!quietly(QStringLiteral("limit %1").arg(kHealedTimeLimitSeconds))) return false;
        trail << QStringLiteral("   (no answer to the login: asked again with the longer time limit)");
        return run(text) && restoreLimit();
    };
    auto logIn = [&](const QString& who) {
        ++t->ops["login"];
        return loginOnce(who);
    };
    auto chooseTable = [&](const QString& code) {
        ++t->ops["table"];
        return run(QStringLiteral("table %1").arg(code));
    };
    auto logInAgain = [&](const QString& who) {
        for (int i = 0; i < 5 && (t->view.user != who || t->view.mode != QLatin1String("w")); ++i)
            if (!loginOnce(who)) return false;
        return true;
    };
    logInToGoOn = [&] {
        const QString who = t->view.user;
        trail << QStringLiteral("   (%1's session is gone: the waiter logs in to go on)").arg(who);
        return logInAgain(who);
    };
    // After a send was stopped, its waiter looks at the table again before
    // anything else happens to it: which lines it numbered shows there.
    auto lookAgain = [&](const QString& who, const QString& code) {
        if (!logInAgain(who)) return false;
        for (int i = 0; i < 5 && t->view.desk != code; ++i)
            if (!run(QStringLiteral("table %1").arg(code))) return false;
        return t->view.desk == code;
    };

    // Runs a command that the terminal may not live through: a stop in the
    // request of `request`, or before a file write. Answers whether it
    // answered; a stop restarts the terminal.
    std::optional<bool> failed; // a command that neither answered nor was stopped
    auto runStopping = [&](const QString& text, Stop stop, const QString& request, bool asked = false,
                           const QString& sender = {}, const QString& how = {}, int occurrence = 1) -> bool {
        if (!goOn()) return false;
        if (asked) sentBy(*t, t->view.desk, sender.isEmpty() ? t->view.user : sender);
        // The terminal lives through these: the server is killed and started
        // again, or the writer held, while it waits for its answer.
        if (stop == Stop::ServerKilled || stop == Stop::WriterBusy) {
            t->planStop(request, stop, occurrence);
            std::optional<QString> a;
            if (t->terminal.write(text))
                a = t->terminal.readLine(kAnswerMs, [&] {
                    if (serverDown) startServerAgain();
                });
            t->clearStop();
            if (serverDown && !startServerAgain()) failed = true;
            if (t->writerHeld.exchange(false)) busy.release();
            if (t->stopped)
                trail << QStringLiteral("   (%1 in its %2)")
                             .arg(stop == Stop::ServerKilled ? QStringLiteral("the server killed once it acted")
                                                             : QStringLiteral("the writer held busy"),
                                  request);
            if (!a) {
                trail << QStringLiteral("%1 %2: %3 (no answer)").arg(int(step)).arg(t->name, text);
                failed = true;
                return false;
            }
            return take(text, *a, asked) || (failed = true, false);
        }
        const bool inRequest = stop == Stop::BeforeServer || stop == Stop::AfterServer;
        if (inRequest) t->planStop(request, stop, occurrence);
        const std::optional<QString> a = t->terminal.command(text);
        t->clearStop();
        if (a) return take(text, *a, asked) || (failed = true, false);
        trail << QStringLiteral("%1 %2: %3 [%4 by %5]: stopped")
                     .arg(int(step))
                     .arg(t->name, text, t->view.desk, t->view.user);
        if (stop == Stop::None || (inRequest && !t->stopped)) {
            failed = true;
            return false;
        }
        const QString kind = stop == Stop::BeforeServer  ? QStringLiteral("before the server acted")
                             : stop == Stop::AfterServer ? QStringLiteral("after the server acted")
                                                         : how;
        if (!restart(kind)) failed = true;
        return false;
    };
    // A job: its request may be stopped before or after the server acted,
    // or the job before its K-th file. Unstopped, the files it wrote are
    // counted, so that later runs stop before each of them in turn.
    int plannedFile = 0;
    auto runJob = [&](Job job, const QString& text, Stop stop, bool asked = false,
                      const QString& sender = {}) -> bool {
        const int j = int(job);
        int k = 0;
        if (stop == Stop::BeforeFile) {
            k = plannedFile > 0 ? plannedFile : 1 + t->fileStops[j]++ % std::max(1, filesOf[j]);
            plannedFile = 0;
            if (!quietly(QStringLiteral("crash write %1").arg(k))) return false;
            trail << QStringLiteral("   (stopped before file %1 of the %2)")
                         .arg(k)
                         .arg(QString::fromLatin1(kJobNames[j]));
        }
        if (runStopping(text, stop, QString::fromLatin1(kJobRequests[j]), asked, sender,
                        beforeFilesOf(job))) {
            // Read before the stop is disarmed.
            const View answer = t->view;
            if (stop == Stop::BeforeFile) {
                trail << QStringLiteral("   (the %1 wrote fewer than %2 files)")
                             .arg(QString::fromLatin1(kJobNames[j]))
                             .arg(k);
                // A job whose first run went a rarer way (more files) is
                // not asked to reach files its usual way never writes.
                const std::optional<View> w = quietly(QStringLiteral("written"));
                if (!w) return false;
                if (plannedOnly) fewestFiles[j] = std::min(fewestFiles[j], w->status.section(u' ', 1, 1).toInt());
                if (!quietly(QStringLiteral("crash off"))) return false;
            } else {
                const std::optional<View> w = quietly(QStringLiteral("written"));
                if (!w) return false;
                // Its first run says which files it writes on its way; a run
                // that meets more (lines a departed party left) goes a rarer way.
                // (The server killed or the writer held in its request sends
                // it another way: not its usual one.)
                if (!ranUnstopped[j] && (stop == Stop::None || !t->stopped)) {
                    filesOf[j] = w->status.section(u' ', 1, 1).toInt();
                    fileNamesOf[j] = w->status.section(u' ', 2).split(u',', Qt::SkipEmptyParts);
                }
                ranUnstopped[j] = ranUnstopped[j] || stop == Stop::None || !t->stopped;
                trail << QStringLiteral("   the %1 wrote %2")
                             .arg(QString::fromLatin1(kJobNames[j]), w->status.section(u' ', 2));
            }
            t->view = answer;
            return true;
        }
        if (stop == Stop::BeforeFile && !failed) fileStopsHit.insert({j, k});
        return false;
    };
    // The round stops only where it plans to; a job's stop by chance: in
    // its request before or after the server acted, or before one of its
    // files.
    auto someStop = [&](Job job) {
        if (healed || plannedOnly) return Stop::None;
        const int draw = int(rng() % 100);
        if (draw < 15) return Stop::AfterServer;
        if (draw < 23) return Stop::BeforeServer;
        if (draw < 26) return Stop::ServerKilled;
        if (draw < 29) return Stop::WriterBusy;
        if (draw < 45 && job != Job::None && filesOf[int(job)] > 0) return Stop::BeforeFile;
        return Stop::None;
    };
    // A stop in a request: the terminal's before or after the server acted,
    // now and then the server's once it acted.
    auto requestStop = [&](int percent) {
        if (healed || plannedOnly || !chance(percent)) return Stop::None;
        const int n = t->requestStops++;
        return n % 5 == 4 ? Stop::ServerKilled : n % 2 ? Stop::AfterServer : Stop::BeforeServer;
    };

    // The other tablet acts while the request `request` of this tablet's
    // command waits at the relay: the command read the tables before it.
    auto runWithCutIn = [&](const QString& text, const QString& request, const std::function<bool()>& react,
                            int kind, bool asked = false, int occurrence = 1) -> bool {
        if (!goOn()) return false;
        Tablet& me = *t;
        Tablet& other = tablets[1 - me.index];
        if (!quietly(QStringLiteral("limit %1").arg(kCutInTimeLimitSeconds))) return false;
        {
            std::lock_guard<std::mutex> g(me.lock);
            me.cutInOn = request;
            me.cutInOccurrence = occurrence;
            me.cutInSeen = 0;
            me.gateReached = false;
        }
        if (asked) sentBy(me, me.view.desk, me.view.user);
        bool reacted = false, reactedOk = true;
        auto openGate = [&] {
            {
                std::lock_guard<std::mutex> g(me.lock);
                me.cutInOn.clear();
                me.gateOpen = true;
            }
            me.gate.notify_all();
        };
        std::optional<QString> a;
        if (me.terminal.write(text))
            a = me.terminal.readLine(kAnswerMs, [&] {
                {
                    std::lock_guard<std::mutex> g(me.lock);
                    if (reacted || !me.gateReached) return;
                }
                reacted = true;
                cutInsReached.insert(kind);
                trail << QStringLiteral("%1 %2: %3 waits at the relay; tablet %4 acts")
                             .arg(int(step))
                             .arg(me.name, request, other.name);
                t = &other;
                other.faulty = false;
                reactedOk = react();
                t = &me;
                openGate();
            });
        openGate();
        if (!reacted) trail << QStringLiteral("   (%1 never asked for %2)").arg(text, request);
        if (!a) {
            trail << QStringLiteral("%1 %2: %3 (no answer)").arg(int(step)).arg(me.name, text);
            failed = true;
            return false;
        }
        const bool took = take(text, *a, asked);
        const View answer = t->view;
        if (!restoreLimit()) return false;
        t->view = answer;
        return took && reactedOk;
    };

    // Rows of the current table.
    auto rowsWhere = [&](const std::function<bool(const Row&, const Line&)>& keep) {
        QList<int> out;
        for (int i = 0; i < t->view.rows.size(); ++i) {
            const QString remark = remarkOf(t->view.rows[i]);
            auto it = lines.find(remark);
            if (it != lines.end() && keep(t->view.rows[i], it->second)) out << i;
        }
        return out;
    };
    auto pick = [&](const QList<int>& rows) { return rows.isEmpty() ? -1 : rows[int(rng() % rows.size())]; };
    Line none; // what a row that is no ordered line (a return waiting to go) stands for
    auto lineAt = [&](int row) -> Line& {
        auto it = lines.find(remarkOf(t->view.rows[row]));
        return it == lines.end() ? (none = Line{}) : it->second;
    };
    auto plainSent = [&](const Row& r, const Line& l) {
        return !r.pending() && r.kind == QLatin1String("-") && l.serverId == r.id && r.state != 4;
    };
    auto unsentRows = [&] { return rowsWhere([](const Row& r, const Line&) { return r.pending() && r.kind != "C"; }); };
    auto sentRows = [&] { return rowsWhere([](const Row& r, const Line& l) { return !r.pending() && l.serverId == r.id; }); };
    // The bill a line ordered now is for: the one the tablet read.
    auto partyHere = [&] { return t->view.desk.isEmpty() ? QString() : t->view.bill; };

    QString deviceReturned; // the remark of the line this tablet returns one of while the device is logged in
    // `type` -1: held one time in five, else served at once.
    auto order = [&](QString dish = {}, int qty = 0, int type = -1) {
        const QString remark = QStringLiteral("L%1").arg(++lineNo);
        if (dish.isEmpty()) dish = any(kDishes);
        const QString taste = any(kTastes);
        if (qty <= 0) qty = 1 + int(rng() % 3);
        // Drawn whatever the caller asks, so a seed's later draws stay as they were.
        const int drawn = chance(20) ? 1 : 0;
        if (type < 0) type = drawn;
        // A login the tablet asks for first reads the table without the line.
        if (!goOn()) return false;
        Line& l = lines[remark] = newLine(dish, t->index, t->view.desk, partyHere());
        l.recorded = true;
        l.asked = {double(qty), type, taste == QLatin1String("-") ? QString() : taste, 0};
        l.orderedAt = int(step);
        ++t->ops["order"];
        return run(QStringLiteral("order %1 %2 %3 %4 %5").arg(dish).arg(qty).arg(taste).arg(type).arg(remark));
    };
    // A member of a set or an add-on recorded from what made it: its head
    // and its share of one portion of the head.
    auto recordMember = [&](const QString& name, const QString& dish, const QString& head, double share,
                            const Line::Values& values) -> Line& {
        Line& m = lines[name] = newLine(dish, t->index, t->view.desk, partyHere());
        m.recorded = true;
        m.head = head;
        m.share = share;
        m.asked = values;
        m.orderedAt = int(step);
        return m;
    };
    // A set meal as the waiter chose it: one portion, served at once, no
    // taste; its members the dishes of the menu's groups, each group's count
    // for one portion.
    auto setMeal = [&] {
        const QString remark = QStringLiteral("S%1").arg(++lineNo);
        const QString dish = any(kSets);
        ++t->ops["set"];
        if (!goOn()) return false;
        const qsizetype before = t->view.rows.size();
        const QStringList groups = serverdb::rows(
            server.dbPath(), "SELECT components, count FROM set_group WHERE set_id = ? ORDER BY sort, id", {dish});
        Line& head = lines[remark] = newLine(dish, t->index, t->view.desk, partyHere());
        head.orderedAt = int(step);
        head.recorded = true;
        head.asked = {1, 0, QString(), 0};
        for (int c = 1; c <= groups.size(); ++c) {
            const double share = groups[c - 1].section(u'|', 1, 1).toDouble();
            recordMember(QStringLiteral("%1.%2").arg(remark).arg(c), QString(), remark, share,
                         {share, 0, QString(), 0});
        }
        const bool answered = run(QStringLiteral("set %1 %2").arg(dish, remark));
        bool shown = false;
        for (qsizetype i = before; i < t->view.rows.size(); ++i)
            shown = shown || t->view.rows[i].remark == remark;
        if (!shown) {
            for (auto& [name, l] : lines)
                if (name == remark || name.startsWith(remark + u'.')) l.deleted = true;
            return answered;
        }
        for (int c = 1; c <= groups.size(); ++c) {
            const QStringList g = groups[c - 1].split(u'|');
            const QStringList offered = g.value(0).split(u',', Qt::SkipEmptyParts);
            const QString name = QStringLiteral("%1.%2").arg(remark).arg(c);
            QString shownDish;
            for (qsizetype i = before; i < t->view.rows.size(); ++i)
                if (t->view.rows[i].remark == name) shownDish = t->view.rows[i].dish;
            Line& m = lines[name];
            m.dish = offered.size() == 1 ? offered.first() : shownDish;
            if (!offered.contains(shownDish)) {
                ++editsLost;
                fault(QStringLiteral("%1, a member of set %2 (%3) from its group of %4, shows as %5")
                          .arg(name, remark, dish, offered.join(u','), shownDish.isEmpty() ? QStringLiteral("nothing") : shownDish));
                m.deleted = true;
            }
        }
        // A member the set's groups never made.
        for (qsizetype i = before; i < t->view.rows.size(); ++i)
            if (t->view.rows[i].remark.startsWith(remark + u'.') && !lines.count(t->view.rows[i].remark))
                fault(QStringLiteral("%1 shows %2 in set %3, which its groups do not make")
                          .arg(t->view.rows[i].remark, t->view.rows[i].dish, dish));
        return answered;
    };
    // In the middle of the other tablet's request nothing stops this one.
    bool noStops = false;
    auto send = [&](bool ticked, Stop stop = Stop::None) {
        const QList<int> pending = rowsWhere([](const Row& r, const Line&) { return r.pending() && r.kind != "C"; });
        if (ticked && !pending.isEmpty()) {
            QStringList rows{QString::number(pick(pending))};
            if (pending.size() > 1 && chance(40)) rows << QString::number(pick(pending));
            ++t->ops["ticked send"];
            return run(QStringLiteral("tsend %1").arg(rows.join(u',')), true);
        }
        ++t->ops["send"];
        if (stop == Stop::None && !noStops && !healed && !plannedOnly) {
            const int draw = int(rng() % 100);
            stop = draw < 15 ? (t->requestStops++ % 2 ? Stop::AfterServer : Stop::BeforeServer)
                   : draw < 22 && filesOf[int(Job::Send)] > 0 ? Stop::BeforeFile
                   : draw < 25                                ? Stop::ServerKilled
                   : draw < 28                                ? Stop::WriterBusy
                                                              : Stop::None;
        }
        const QString who = t->view.user, code = t->view.desk;
        if (runJob(Job::Send, QStringLiteral("send"), stop, true)) return true;
        return !failed && lookAgain(who, code);
    };
    auto edit = [&] {
        // Lines whose send was never confirmed first: the edit must not ride on a repeat.
        QList<int> rows = rowsWhere([](const Row& r, const Line&) { return r.pending() && r.kind != "C" && isNumber(r.uid); });
        if (rows.isEmpty() || chance(40)) rows = unsentRows();
        const int row = pick(rows);
        if (row < 0) return true;
        const Row& r = t->view.rows[row];
        QStringList whats{QStringLiteral("+"), QStringLiteral("hold"), QStringLiteral("taste=T12")};
        if (r.qty > 1) whats << QStringLiteral("-");
        if (r.dish == QLatin1String("301")) whats << QStringLiteral("method=Z08") << QStringLiteral("method=Z08");
        ++t->ops["edit"];
        const QString what = any(whats);
        // What the edit makes of the line, unless the form refuses it.
        Line& l = lineAt(row);
        Line::Values next = l.asked;
        if (what == QLatin1String("+")) next.qty += 1;
        else if (what == QLatin1String("-")) next.qty -= 1;
        else if (what == QLatin1String("hold")) next.type = next.type == 0 ? 1 : next.type == 1 ? 4 : next.type == 4 ? 0 : next.type;
        else if (what.startsWith(QLatin1String("taste="))) next.tastes = toggledTaste(next.tastes, what.mid(6));
        l.mayBecome = {next};
        // A cooking method is kept with the tastes: chosen again it may go
        // off, as a taste does, or stay.
        if (what.startsWith(QLatin1String("method="))) {
            Line::Values on = l.asked, toggled = l.asked;
            toggled.tastes = toggledTaste(toggled.tastes, what.mid(7));
            if (!on.tastes.split(u',', Qt::SkipEmptyParts).contains(what.mid(7)))
                on.tastes = toggled.tastes;
            l.mayBecome = {toggled, on};
        }
        // A portion more or less on a head moves each member by its share.
        const QString head = remarkOf(r);
        if (what == QLatin1String("+") || what == QLatin1String("-"))
            for (auto& [name, m] : lines)
                if (!head.isEmpty() && m.head == head && m.tablet == t->index && !m.unsentGone()) {
                    Line::Values moved = m.asked;
                    moved.qty = m.share * next.qty;
                    m.mayBecome = {moved};
                }
        const bool answered = run(QStringLiteral("edit %1 %2").arg(row).arg(what));
        for (auto& [remark, each] : lines)
            each.mayBecome.clear();
        return answered;
    };
    auto editAll = [&] {
        ++t->ops["edit all"];
        const QString what = any({QStringLiteral("hold"), QStringLiteral("serve"), QStringLiteral("taste=T22")});
        // Every new line, a set's members too.
        for (int row : rowsWhere([](const Row& r, const Line&) { return r.pending() && r.qty >= 0; })) {
            Line& l = lineAt(row);
            Line::Values next = l.asked, off = l.asked;
            if (what == QLatin1String("hold")) next.type = 1;
            else if (what == QLatin1String("serve")) next.type = 0;
            else {
                // The dialog starts from what the lines hold: the taste may go on or off.
                QStringList without = l.asked.tastes.split(u',', Qt::SkipEmptyParts);
                without.removeAll(QStringLiteral("T22"));
                off.tastes = without.join(u',');
                next.tastes = (without << QStringLiteral("T22")).join(u',');
                l.mayBecome << off;
            }
            l.mayBecome << next;
        }
        const bool answered = run(QStringLiteral("all %1").arg(what));
        for (auto& [remark, each] : lines)
            each.mayBecome.clear();
        return answered;
    };
    auto deleteRow = [&](int row) {
        const QString remark = remarkOf(t->view.rows[row]);
        ++t->ops["delete"];
        // The line goes, a set with its components; what stays shown was not deleted.
        for (auto& [name, l] : lines)
            if ((name == remark || name.startsWith(remark + u'.')) && l.serverId.isEmpty()) {
                l.deleted = true;
                // A line whose send was never confirmed may be stored: the
                // list shows it again, sent, at the next re-read.
                l.deletedNumbered = isNumber(l.uid);
            }
        if (!run(QStringLiteral("delete %1").arg(row))) return false;
        for (const Row& r : t->view.rows)
            if (auto it = lines.find(remarkOf(r)); r.pending() && it != lines.end()) it->second.deleted = false;
        return true;
    };
    auto deleteLine = [&] {
        const int row = pick(unsentRows());
        return row < 0 || deleteRow(row);
    };
    // The line a refusal named, deleted where the list shows it unsent; a
    // line elsewhere waits for its next refusal.
    auto deleteRefused = [&] {
        const QString remark = std::exchange(refusedLine[t->index], {});
        for (int row = 0; !remark.isEmpty() && row < t->view.rows.size(); ++row)
            if (t->view.rows[row].pending() && remarkOf(t->view.rows[row]) == remark) return deleteRow(row);
        return true;
    };
    // What the other tablet does in the middle of a request (set below): on
    // a table, for a reservation or a line.
    std::function<std::function<bool()>(CutIn, const QString&, const QString&)> reaction;
    QString cutInOpened; // the bill the other tablet opened meanwhile
    // A write on sent lines (a weighing, a return, a gift, a hastening or a
    // mark as served of one line; a whole return or a gift of several):
    // tried, and tried again while the screen does not show it.
    std::function<bool(const QList<int>&, Line::Open, const QList<double>&, bool, Stop, CutIn)> tryWrite;
    auto sentWrite = [&](const QList<int>& rows, Line::Open kind, const QList<double>& values, Stop stop = Stop::None,
                         CutIn cut = CutIn::None) { return tryWrite(rows, kind, values, true, stop, cut); };
    tryWrite = [&](const QList<int>& rows, Line::Open kind, const QList<double>& values, bool again, Stop stop,
                   CutIn cut) -> bool {
        QStringList remarks, list;
        for (int i = 0; i < rows.size(); ++i) {
            Line& l = lineAt(rows[i]);
            l.open[t->index] = kind;
            l.openValue[t->index] = values[i];
            l.weighTries += kind == Line::Open::Weigh;
            l.hastenTries += kind == Line::Open::Hasten;
            l.servedTries += kind == Line::Open::Served;
            if (healed) l.triedHealed.insert(int(kind));
            remarks << remarkOf(t->view.rows[rows[i]]);
            list << QString::number(rows[i]);
        }
        const int row = rows.first();
        QString text, request;
        switch (kind) {
        case Line::Open::Weigh:
            text = QStringLiteral("weigh %1 %2").arg(row).arg(values.first());
            request = QStringLiteral("modifyqty");
            break;
        case Line::Open::Return:
            text = rows.size() > 1 ? QStringLiteral("returns %1").arg(list.join(u','))
                                   : QStringLiteral("return %1 %2").arg(row).arg(values.first());
            request = QStringLiteral("deldish");
            break;
        case Line::Open::Gift:
            text = QStringLiteral("gift %1").arg(list.join(u','));
            request = QStringLiteral("rebatedish");
            break;
        case Line::Open::Hasten:
            text = QStringLiteral("hasten %1").arg(row);
            request = QStringLiteral("hasten");
            break;
        case Line::Open::Served:
            text = QStringLiteral("served %1").arg(row);
            request = QStringLiteral("hasten");
            break;
        case Line::Open::None: return true;
        }
        if (cut != CutIn::None) {
            // The other tablet acts on the same line while the request waits.
            if (!runWithCutIn(text, request, reaction(cut, t->view.desk, remarks.first()), cutKey(Op::Return, cut)))
                return !failed;
        } else {
            if (stop == Stop::None && !noStops) stop = requestStop(5);
            if (stop != Stop::None) return runStopping(text, stop, request) || !failed;
            if (!run(text)) return false;
        }
        if (kind == Line::Open::Hasten)
            for (const QString& remark : remarks)
                settle(lines[remark], t->index, t->view.ok());
        // The list does not show it: the waiter tries again at once, on
        // what the list shows now.
        const int me = t->index;
        if (again && !healed && lines[remarks.first()].open[me] == kind && !lines[remarks.first()].returnWaits[me]) {
            for (int row = 0; row < t->view.rows.size(); ++row)
                if (remarkOf(t->view.rows[row]) == remarks.first() && !t->view.rows[row].pending()) {
                    ++t->ops["retry"];
                    const Line& l = lines[remarks.first()];
                    return tryWrite({row}, l.open[me], {l.openValue[me]}, false, Stop::None, CutIn::None);
                }
        }
        return true;
    };
    // Whatever write on a sent line the screen never showed goes again.
    auto retryOpen = [&](int row, Stop stop = Stop::None) {
        const Line& l = lineAt(row);
        return sentWrite({row}, l.open[t->index], {l.openValue[t->index]}, stop);
    };
    // Sent lines a write may act on; one the screen never showed it on comes first.
    auto sentCandidates = [&](Line::Open kind) {
        return rowsWhere([&](const Row& r, const Line& l) {
            if (!plainSent(r, l)) return false;
            // A given line is never weighed: the server refuses it.
            if (kind == Line::Open::Weigh && r.type == 7) return false;
            // A write the other tablet's screen has yet to show is left to it.
            if (l.open[1 - t->index] != Line::Open::None) return false;
            if (l.open[t->index] != Line::Open::None) return true;
            switch (kind) {
            // Weighed once, while the list shows the quantity as an estimate.
            case Line::Open::Weigh: return r.qtyLabel.startsWith(QString::fromUtf8("约")) && r.state != 0;
            case Line::Open::Gift: return r.state == 1 && r.type != 7;
            case Line::Open::Served: return r.state == 1;
            default: return true;
            }
        });
    };
    auto sentOp = [&](Line::Open kind, bool whole, Stop stop, CutIn cut = CutIn::None) {
        QList<int> candidates = sentCandidates(kind);
        // The other tablet returns part of the same line meanwhile: one that
        // holds enough for both, with no write of this tablet's open.
        if (cut != CutIn::None) {
            QList<int> roomy = candidates;
            roomy.removeIf([&](int row) {
                return lineAt(row).open[t->index] != Line::Open::None || t->view.rows[row].qty < 2 ||
                       t->view.rows[row].state == 0;
            });
            if (!roomy.isEmpty()) candidates = roomy;
        }
        const int row = pick(candidates);
        if (row < 0) return true;
        if (lineAt(row).open[t->index] != Line::Open::None) {
            if (lineAt(row).returnWaits[t->index]) return true;
            ++t->ops["retry"];
            return retryOpen(row, stop);
        }
        const Row& r = t->view.rows[row];
        // A second line for a whole return or a gift of several.
        int other = -1;
        for (int c : candidates)
            if (c != row && lineAt(c).open[t->index] == Line::Open::None && t->view.rows[c].state != 0) other = c;
        switch (kind) {
        case Line::Open::Weigh:
            ++t->ops["weigh"];
            return sentWrite({row}, kind, {0.5 + double(rng() % 5) / 2}, stop);
        case Line::Open::Return:
            if (other >= 0 && r.state != 0 && whole) {
                ++t->ops["whole return"];
                return sentWrite({row, other}, kind, {r.qty, t->view.rows[other].qty}, stop);
            }
            ++t->ops["return"];
            return sentWrite({row}, kind, {r.state == 0 || r.qty <= 1 ? r.qty : 1.0}, stop, cut);
        case Line::Open::Gift:
            ++t->ops["gift"];
            if (other >= 0 && chance(30)) return sentWrite({row, other}, kind, {0, 0}, stop);
            return sentWrite({row}, kind, {0}, stop);
        case Line::Open::Hasten:
            ++t->ops["hasten"];
            return sentWrite({row}, kind, {0}, stop);
        case Line::Open::Served:
            ++t->ops["served"];
            return sentWrite({row}, kind, {0}, stop);
        case Line::Open::None: return true;
        }
        return true;
    };
    // A job's stop by chance, unless the other tablet is in the middle of it.
    auto jobStop = [&](Job job, Stop stop) { return stop != Stop::None || noStops ? stop : someStop(job); };
    // An offline table's lines sent in guest mode: the login panel, then
    // the server table they go to.
    auto guestSend = [&](const QString& code, Stop stop) {
        ++t->ops["guest send"];
        if (!run(QStringLiteral("offline"))) return false;
        if (!t->view.desk.isEmpty()) return true;
        for (int n = 0; n < 2; ++n)
            if ((chance(70) || t->view.rows.isEmpty()) && !order()) return false;
        const QString who = any(kWaiters[t->index]);
        sentBy(*t, code, who);
        stop = jobStop(Job::OfflineMove, stop);
        if (runJob(Job::OfflineMove, QStringLiteral("gsend %1 1234 %2").arg(who, code), stop, true, who))
            return true;
        return !failed && lookAgain(who, code);
    };
    // Free tables on the server; the waiter sees them on the map.
    auto freeTables = [&] {
        QStringList out;
        for (const QString& code : kTables)
            if (code != t->view.desk && tableBill(code).isEmpty()) out << code;
        return out;
    };

    // A table change the screen showed done: the bill is on the new table.
    auto changeShown = [&](const QString& bill, const QString& from, const QString& to) {
        const QStringList on = billTables(bill);
        if (on.contains(to) && !on.contains(from)) {
            ++t->tally.changes.once;
        } else {
            ++t->tally.changes.lost;
            fault(QStringLiteral("bill %1 shown moved from %2 to %3 is on %4").arg(bill, from, to, on.join(u',')));
        }
    };
    // The unsent lines the new table held on the tablet go to the old one
    // when the screen shows the change done.
    auto expectSwap = [&](const QString& bill, const QString& from, const QString& to) {
        const int me = t->index;
        beforeObserving[me] = [&lines, bill, from, to, me](const View& v) {
            if (v.desk != to || !v.open() || v.bill != bill) return;
            for (auto& [remark, l] : lines)
                if (l.tablet == me && l.table == to && l.serverId.isEmpty()) l.table = from;
        };
    };
    // After a stop, the new table shows the bill: the party's unsent lines
    // came with it (the tablet finished the change when it started).
    // (A bill at several tables has one the server names for it, where the
    // tablet may have taken them instead.)
    auto partyCameAlong = [&](const QString& bill, const QString& from, const QString& to) {
        QSet<QString> here;
        for (const Row& r : t->view.rows)
            if (r.pending()) here.insert(remarkOf(r));
        const QString named = sql("SELECT desk_id FROM bill WHERE id = ?", {bill});
        const bool spread = billTables(bill).size() > 1 && named != to;
        for (auto& [remark, l] : lines) {
            if (l.tablet != t->index || l.table != from || l.party != bill || l.unsentGone() ||
                here.contains(remark))
                continue;
            if (spread)
                l.table = named;
            else
                fault(QStringLiteral("%1 (%2) of bill %3 is not on %4 with its bill after the stop")
                          .arg(remark, l.dish, bill, to));
        }
    };
    auto change = [&](Stop stop, QString to = {}, CutIn cut = CutIn::None) {
        if (to.isEmpty()) {
            const QStringList free = freeTables();
            if (free.isEmpty()) return true;
            to = any(free);
        }
        const QString from = t->view.desk, bill = t->view.bill, who = t->view.user;
        ++t->ops["table change"];
        if (cut == CutIn::None) stop = jobStop(Job::Change, stop);
        const QString text = QStringLiteral("change %1").arg(to);
        expectSwap(bill, from, to);
        const bool answered = cut != CutIn::None ? runWithCutIn(text, QStringLiteral("changedesk"),
                                                                reaction(cut, to, {}), cutKey(Op::Change, cut))
                                                 : runJob(Job::Change, text, stop);
        if (answered) {
            if (t->view.ok()) {
                changeShown(bill, from, to);
                return true;
            }
            ++t->tally.changesNotDone;
            if (cut != CutIn::None || t->view.desk != from || t->view.bill != bill) return true;
            // Not shown: the waiter tries again at once.
            expectSwap(bill, from, to);
            if (!run(text)) return false;
            if (t->view.ok())
                changeShown(bill, from, to);
            else
                ++t->tally.changesNotDone;
            return true;
        }
        if (failed) return false;
        // Stopped: the waiter looks at the new table, and goes on from the
        // old one when the bill is not there.
        if (!logInAgain(who)) return false;
        expectSwap(bill, from, to);
        if (!run(QStringLiteral("look %1").arg(to))) return false;
        if (t->view.desk == to && t->view.open() && t->view.bill == bill) {
            changeShown(bill, from, to);
            partyCameAlong(bill, from, to);
            return true;
        }
        if (!chooseTable(from)) return false;
        if (!t->view.open() || t->view.bill != bill) return true;
        expectSwap(bill, from, to);
        if (!run(text)) return false;
        if (t->view.ok())
            changeShown(bill, from, to);
        else
            ++t->tally.changesNotDone;
        return true;
    };
    // A clear took when the bill it named held the table as it went out and
    // the server has since closed the bill or taken the table off it; a bill
    // that had left the table before (moved, joined, cleared by the other
    // tablet) was cleared by nobody here, whatever the screen says.
    // The tablet whose clear took and its step, by bill it closed or by
    // bill and table it took off a bill that stays open at its other tables:
    // the other tablet's clear in the middle of this one's (a cut-in) is
    // not this one's.
    std::map<QString, std::pair<int, int>> clearedBy;
    auto clearKey = [&](const QString& bill, const QString& table) {
        return sql("SELECT status FROM bill WHERE id = ?", {bill}) == QLatin1String("cleared")
                   ? bill
                   : bill + u'@' + table;
    };
    auto clearTook = [&](const QString& bill, const QString& table, bool heldBefore) {
        if (bill.isEmpty() || !heldBefore) return false;
        if (auto it = clearedBy.find(clearKey(bill, table));
            it != clearedBy.end() && it->second.first != t->index && it->second.second == int(step))
            return false;
        const QString status = sql("SELECT status FROM bill WHERE id = ?", {bill});
        return status == QLatin1String("cleared") ||
               (status == QLatin1String("open") && !billTables(bill).contains(table));
    };
    // `claimed`: the screen said the clear took (a look after a stop that
    // finds the table free says nothing of whose clear it was).
    auto clearShown = [&](const QString& bill, const QString& table, bool heldBefore, bool claimed) {
        if (!clearTook(bill, table, heldBefore)) {
            ++t->tally.clearsNotDone;
            if (!claimed) return;
            ++t->tally.clears.lost;
            fault(QStringLiteral("the clear of %1 shown done took nothing: bill %2 %3 before it (now %4)")
                      .arg(table, bill,
                           heldBefore ? QStringLiteral("was there") : QStringLiteral("had left the table"),
                           sql("SELECT status FROM bill WHERE id = ?", {bill})));
            return;
        }
        clearedBy[clearKey(bill, table)] = {t->index, int(step)};
        clearedSeen.insert(bill);
        // A line whose send was never confirmed and that the server stored
        // leaves with the bill: the clear reads the table first.
        for (auto& [remark, l] : lines) {
            if (l.tablet != t->index || l.table != table || l.deleted || !l.serverId.isEmpty() ||
                !isNumber(l.uid))
                continue;
            // The end checks it against what the list showed it unsent.
            const QString id = serverdb::value(
                server.dbPath(),
                "SELECT id FROM line WHERE remark = ? AND bill_id = ? AND uid_num IS NOT NULL",
                {remark, bill});
            if (id.isEmpty()) continue;
            l.serverId = id;
            l.sentAs = l.recorded ? Line::Values{l.asked.qty, l.asked.type, l.asked.tastes, l.unsent.surcharge}
                                  : l.unsent;
            l.qty = l.sentAs.qty;
        }
        // The party's unsent lines at the table go with the bill when it
        // stays open at another table, or are dropped with the table.
        const QString primary = sql("SELECT desk_id FROM bill WHERE id = ? AND status = 'open'", {bill});
        for (auto& [remark, l] : lines)
            if (!bill.isEmpty() && l.tablet == t->index && l.table == table && l.party == bill &&
                !l.unsentGone()) {
                if (primary.isEmpty()) {
                    l.dropped = true;
                    ++t->tally.dropped;
                } else {
                    l.table = primary;
                    l.droppedOrMoved = true;
                }
            }
        ++t->tally.clears.once;
    };
    auto clear = [&](Stop stop, CutIn cut = CutIn::None) {
        const QString table = t->view.desk, bill = t->view.bill, who = t->view.user;
        bool heldBefore = !bill.isEmpty() && billTables(bill).contains(table);
        ++t->ops["clear"];
        if (!bill.isEmpty()) clearPressed[t->index][table] = bill;
        if (cut == CutIn::None) stop = jobStop(Job::Clear, stop);
        const bool answered = cut != CutIn::None
                                  ? runWithCutIn(QStringLiteral("clear"), QStringLiteral("cleardesk"),
                                                 reaction(cut, table, {}), cutKey(Op::Clear, cut))
                                  : runJob(Job::Clear, QStringLiteral("clear"), stop);
        if (answered) {
            if (t->view.ok()) {
                clearShown(bill, table, heldBefore, true);
                return true;
            }
            ++t->tally.clearsNotDone;
            if (cut != CutIn::None || t->view.desk != table || t->view.bill != bill) return !failed;
            // Pressed again, the clear may finish the first, whose answer
            // never came: the bill was there for that one.
            heldBefore = heldBefore || (!bill.isEmpty() && billTables(bill).contains(table));
            if (!run(QStringLiteral("clear"))) return false;
            if (t->view.ok())
                clearShown(bill, table, heldBefore, true);
            else if (t->view.desk == table && !t->view.open())
                clearShown(bill, table, heldBefore, false);
            else
                ++t->tally.clearsNotDone;
            return true;
        }
        if (failed) return false;
        // Stopped: the waiter looks at the table; free, it was cleared. A
        // clear that reached the server drops the party's unsent lines at
        // the table, or sends them after its bill where it stays open.
        if (tableBill(table) != bill)
            for (auto& [remark, l] : lines)
                if (!bill.isEmpty() && l.tablet == t->index && l.table == table && l.party == bill &&
                    !l.unsentGone())
                    l.droppedOrMoved = true;
        if (!logInAgain(who) || !run(QStringLiteral("look %1").arg(table))) return false;
        if (t->view.desk == table && !t->view.open()) {
            clearShown(bill, table, heldBefore, false);
            return true;
        }
        if (t->view.desk != table || t->view.bill != bill) return true;
        heldBefore = heldBefore || (!bill.isEmpty() && billTables(bill).contains(table));
        if (!run(QStringLiteral("clear"))) return false;
        if (t->view.ok())
            clearShown(bill, table, heldBefore, true);
        else
            ++t->tally.clearsNotDone;
        return true;
    };
    auto joinShown = [&](const QString& bill, const QString& other) {
        if (billTables(bill).contains(other)) {
            ++t->tally.joins.once;
        } else {
            ++t->tally.joins.lost;
            fault(QStringLiteral("%1 shown joined to bill %2 is not on it").arg(other, bill));
        }
    };
    auto join = [&](Stop stop, QString other = {}, CutIn cut = CutIn::None) {
        const QString table = t->view.desk, bill = t->view.bill, who = t->view.user;
        const QStringList joined = billTables(bill);
        if (other.isEmpty()) {
            QStringList others;
            for (const QString& code : kTables)
                if (!joined.contains(code) && code != table) others << code;
            if (others.isEmpty()) return true;
            other = any(others);
        }
        if (joined.contains(other) || other == table) return true;
        // The bill the join reads on the other table: the only one it may take.
        const QString read = tableBill(other);
        if (!read.isEmpty()) joinRead.insert(read);
        // A join asked again reads the table anew: since the first read, the
        // tablet's start may have finished a job or an import that seated a
        // party there, which the waiter saw with the look.
        auto readAgain = [&] {
            if (const QString now = tableBill(other); !now.isEmpty()) joinRead.insert(now);
        };
        ++t->ops["join"];
        if (cut == CutIn::None) stop = jobStop(Job::Join, stop);
        const QString text = QStringLiteral("join %1").arg(other);
        cutInOpened.clear();
        const bool answered = cut != CutIn::None ? runWithCutIn(text, QStringLiteral("deskunion"),
                                                                reaction(cut, other, {}), cutKey(Op::Join, cut))
                                                 : runJob(Job::Join, text, stop);
        if (answered) {
            if (t->view.ok()) {
                joinShown(bill, other);
                if (read.isEmpty() && !cutInOpened.isEmpty() && partyNow(cutInOpened).first != cutInOpened)
                    fault(QStringLiteral(
                              "the join of %1, read as free, took bill %2 that tablet %3 opened meanwhile")
                              .arg(other, cutInOpened, tablets[1 - t->index].name));
                return true;
            }
            ++t->tally.joinsNotDone;
            // Not shown: the waiter tries again at once, while the table holds the bill it read.
            if (cut != CutIn::None || t->view.desk != table || t->view.bill != bill) return !failed;
            readAgain();
            if (!run(text)) return false;
            if (t->view.ok())
                joinShown(bill, other);
            else
                ++t->tally.joinsNotDone;
            return true;
        }
        if (failed) return false;
        if (!logInAgain(who) || !run(QStringLiteral("look %1").arg(other))) return false;
        // Asked from a table read free, there was no bill to join it to.
        if (!bill.isEmpty() && t->view.desk == other && t->view.bill == bill) {
            joinShown(bill, other);
            return true;
        }
        if (!chooseTable(table) || t->view.bill != bill) return !failed;
        readAgain();
        if (!run(text)) return false;
        if (t->view.ok())
            joinShown(bill, other);
        else
            ++t->tally.joinsNotDone;
        return true;
    };
    // A print: 1.0 s later, as the list prints. Opening the panel only reads
    // the bill's discount: the bill is judged to hold the one it had.
    auto print = [&](const QString& kind, Stop stop, CutIn cut = CutIn::None) {
        const QString bill = t->view.bill;
        Counted& c = prints[{bill, kind}];
        ++c.tries;
        c.by |= 1u << t->index;
        c.triedHealed = c.triedHealed || healed;
        discounts[bill].by |= 1u << t->index;
        ++t->ops[kind == QLatin1String("guest") ? "guest bill" : "statement"];
        if (stop == Stop::None && !noStops) stop = requestStop(10);
        const QString request =
            kind == QLatin1String("guest") ? QStringLiteral("printalldish") : QStringLiteral("print");
        const QString text = QStringLiteral("print %1").arg(kind);
        // The other tablet changes the bill's discount after the panel read it.
        const bool answered = cut != CutIn::None
                                  ? runWithCutIn(text, request, reaction(cut, t->view.desk, {}), cutKey(Op::Print, cut))
                                  : runStopping(text, stop, request);
        if (!answered) return !failed;
        if (t->view.status == QLatin1String("ok statement")) {
            // A bill with nothing on it printed its statement instead.
            --c.tries;
            Counted& s = prints[{bill, QStringLiteral("statement")}];
            ++s.tries;
            ++s.shown;
            s.by |= 1u << t->index;
        } else if (t->view.ok()) {
            ++c.shown;
        }
        return true;
    };
    // A discount, and the statement printed with it; a panel that stays
    // open is cancelled, which withdraws the discount.
    auto discount = [&](Stop stop, CutIn cut = CutIn::None) {
        const QString bill = t->view.bill, id = any(kDiscounts);
        const int amount = int(rng() % 20);
        Discount& d = discounts[bill];
        d.templates += {id, QString()};
        d.amounts += {0, amount};
        d.by |= 1u << t->index;
        Counted& c = prints[{bill, QStringLiteral("statement")}];
        ++c.tries;
        c.by |= 1u << t->index;
        c.triedHealed = c.triedHealed || healed;
        ++t->ops["discount"];
        if (stop == Stop::None && !noStops) stop = requestStop(10);
        // The request that stores the amount: the third preview. The other
        // tablet cuts in before the second, the template's: after the panel
        // read the bill's discount.
        const QString text = QStringLiteral("discount %1 %2").arg(id).arg(amount);
        const bool answered =
            cut != CutIn::None
                ? runWithCutIn(text, QStringLiteral("rebatexiaof"), reaction(cut, t->view.desk, {}),
                               cutKey(Op::Discount, cut), false, 2)
                : runStopping(text, stop, QStringLiteral("rebatexiaof"), false, {}, {}, 3);
        if (!answered) return !failed;
        // "ok": the preview shows the template and the field the amount typed
        // (a refused change leaves the field showing what the bill holds).
        if (t->view.ok()) d = Discount{{id}, {amount}, d.by};
        if (t->view.status == QLatin1String("ok printed")) ++c.shown;
        return true;
    };
    auto call = [&](Stop stop) {
        Counted& c = calls[t->view.desk];
        ++c.tries;
        c.triedHealed = c.triedHealed || healed;
        ++t->ops["waiter call"];
        if (stop == Stop::None) stop = requestStop(10);
        return runStopping(QStringLiteral("call"), stop, QStringLiteral("call")) || !failed;
    };
    // Lines copied from one table (the ticked ones, or all) and pasted onto
    // another: each a new line of the party there, with the copied line's
    // quantity and tastes and a serving type a waiter gives; a set's members
    // follow it. A stop before the paste's save leaves nothing of it.
    auto paste = [&](Stop stop) {
        const QString from = t->view.desk;
        auto copyable = [](const Row& r) {
            return r.qty > 0 && r.kind != QLatin1String("C") && r.kind != QLatin1String("A");
        };
        QList<int> rows = rowsWhere([&](const Row& r, const Line&) { return copyable(r); });
        if (rows.isEmpty()) return true;
        int all = 0;
        for (const Row& r : t->view.rows)
            all += copyable(r);
        const bool whole = rows.size() == all && rows.size() <= 4 && chance(30);
        if (!whole) {
            QList<int> some{pick(rows)};
            const int second = pick(rows);
            if (chance(40) && !some.contains(second)) some << second;
            std::sort(some.begin(), some.end());
            rows = some;
        }
        // Each copied line, and the members that follow a head.
        auto pasted = [](const Row& r) {
            const bool orderable = r.type == 0 || r.type == 1 || r.type == 4;
            return Line::Values{r.qty, orderable ? r.type : 0, r.tastes, 0};
        };
        QList<Line::Values> copied;
        QList<QList<std::pair<QString, Line::Values>>> copiedMembers;
        QStringList dishes, list;
        for (int row : rows) {
            const Row& r = t->view.rows[row];
            copied << pasted(r);
            copiedMembers.append(QList<std::pair<QString, Line::Values>>());
            for (int m = row + 1; m < t->view.rows.size() &&
                                  (t->view.rows[m].kind == QLatin1String("C") || t->view.rows[m].kind == QLatin1String("A"));
                 ++m)
                copiedMembers.last().append(std::make_pair(t->view.rows[m].dish, pasted(t->view.rows[m])));
            dishes << r.dish;
            list << QString::number(row);
        }
        ++t->ops["copy"];
        if (!run(whole ? QStringLiteral("copy -") : QStringLiteral("copy %1").arg(list.join(u',')))) return false;
        if (!t->view.ok()) return true;
        QStringList others = kTables;
        others.removeAll(from);
        if (!chooseTable(any(others))) return false;
        if (t->view.desk == from || !kTables.contains(t->view.desk) || !t->view.open()) return true;
        const QString remark = QStringLiteral("P%1").arg(++lineNo), code = t->view.desk, who = t->view.user;
        QStringList names;
        for (int k = 0; k < copied.size(); ++k) {
            names << QStringLiteral("%1.%2").arg(remark).arg(k + 1);
            const QString head = names.last();
            Line& l = lines[head] = newLine(dishes[k], t->index, code, partyHere());
            l.recorded = true;
            l.asked = copied[k];
            l.orderedAt = int(step);
            for (int m = 0; m < copiedMembers[k].size(); ++m) {
                const auto& [dish, values] = copiedMembers[k][m];
                names << QStringLiteral("%1.%2").arg(head).arg(m + 1);
                recordMember(names.last(), dish, head, copied[k].qty > 0 ? values.qty / copied[k].qty : 0, values);
            }
        }
        const int me = t->index;
        beforeObserving[me] = [&lines, &step, remark, me](const View& v) {
            for (const Row& r : v.rows)
                if (r.remark.startsWith(remark + u'.') && !lines.count(r.remark)) {
                    lines[r.remark] = newLine(r.dish, me, v.desk, v.open() ? v.bill : QString());
                    lines[r.remark].orderedAt = int(step);
                }
        };
        auto shownNow = [&] {
            QSet<QString> out;
            for (const Row& r : t->view.rows)
                if (r.pending()) out.insert(r.remark);
            return out;
        };
        ++t->ops["paste"];
        if (stop == Stop::None && !noStops && !plannedOnly && !healed && chance(15)) stop = Stop::BeforeFile;
        if (stop == Stop::BeforeFile && !quietly(QStringLiteral("crash write 1"))) return false;
        const bool answered = runStopping(QStringLiteral("paste %1").arg(remark), stop, {}, false, {},
                                          QStringLiteral("before the files of a paste"));
        if (answered) {
            beforeObserving[me] = {};
            if (stop == Stop::BeforeFile && !quietly(QStringLiteral("crash off"))) return false;
            const QSet<QString> here = shownNow();
            int missing = 0;
            for (const QString& name : names)
                if (!here.contains(name)) {
                    ++missing;
                    lines[name].deleted = true;
                    if (t->view.ok()) fault(QStringLiteral("%1, pasted onto %2, is not shown").arg(name, code));
                }
            if (t->view.ok()) ++(missing ? t->tally.pastes.lost : t->tally.pastes.once);
            return true;
        }
        if (failed) return false;
        // Stopped before the paste's save: nothing of it was kept.
        for (auto& [name, l] : lines)
            if (name.startsWith(remark + u'.')) l.deleted = true;
        const bool looked = lookAgain(who, code);
        beforeObserving[me] = {};
        for (const QString& name : shownNow())
            if (name.startsWith(remark + u'.')) lines[name].deleted = false;
        return looked;
    };
    // The guest count typed on the list's keypad: the list shows what the
    // server holds, whatever the answer (a refusal too).
    auto guestCount = [&](Stop stop) {
        const QString code = t->view.desk, bill = t->view.bill, who = t->view.user;
        int n = 1 + int(rng() % 8);
        if (n == t->view.guests) n = n % 8 + 1;
        ++t->ops["guest count"];
        if (stop == Stop::None && !noStops) stop = requestStop(10);
        const bool answered =
            runStopping(QStringLiteral("guests %1").arg(n), stop, QStringLiteral("setdeskpeoples"));
        if (!answered && failed) return false;
        // A refusal re-reads the table: a new party there may seat the
        // number typed by chance, which is no count shown done.
        const bool shownDone = answered && t->view.ok() && t->view.bill == bill;
        if (!answered && !logInAgain(who)) return false;
        const bool wasFaulty = t->faulty;
        t->faulty = false;
        const bool looked = run(QStringLiteral("look %1").arg(code));
        t->faulty = wasFaulty;
        if (!looked) return false;
        const int held = sql("SELECT guests FROM bill WHERE id = ?", {bill}).toInt();
        if (t->view.desk == code && t->view.open() && t->view.bill == bill && t->view.guests != held)
            fault(QStringLiteral("%1 shows %2 guests, its bill %3 holds %4")
                      .arg(code)
                      .arg(t->view.guests)
                      .arg(bill)
                      .arg(held));
        if (held == n) {
            ++t->tally.guests.once;
        } else if (shownDone) {
            ++t->tally.guests.lost;
            fault(QStringLiteral("%1 guests shown on %2, bill %3 holds %4").arg(n).arg(code, bill).arg(held));
        } else {
            ++t->tally.guestsNotDone;
        }
        return true;
    };
    // A booked table opened from the map: the server stores the booking's
    // dishes on the bill it opens (judged apart, at the end). The table is
    // booked anew, and cleared first, each time it is wanted.
    const QString reservedTable = QStringLiteral("A05");
    int booked = 0;
    struct Opening {
        bool tried[2] = {};
        bool shown = false;
        int shownBy = -1;
        QStringList stored; // the lines the server stored on the bill it opened, as first shown
    };
    std::map<QString, Opening> openings; // by reservation
    auto bookedThere = [&] {
        return sql("SELECT r.id FROM reservation r JOIN reservation_desk rd ON rd.reservation_id = r.id "
                   "WHERE rd.desk_id = ? AND r.status = 'booked' ORDER BY r.dining_at, r.id LIMIT 1",
                   {reservedTable});
    };
    auto bookTable = [&]() -> bool {
        if (!tableBill(reservedTable).isEmpty()) {
            const QString back = t->view.desk;
            if (!chooseTable(reservedTable)) return false;
            if (t->view.desk == reservedTable && t->view.open() && !clear(Stop::None)) return false;
            if (!back.isEmpty() && !chooseTable(back)) return false;
        }
        if (!tableBill(reservedTable).isEmpty() || !bookedThere().isEmpty()) return true;
        ++booked;
        return book(QStringLiteral("Y%1").arg(100 + booked), booked, reservedTable);
    };
    auto openReserved = [&](Stop stop) {
        const QString id = bookedThere();
        if (id.isEmpty() || !tableBill(reservedTable).isEmpty()) return true;
        Opening& o = openings[id];
        o.tried[t->index] = true;
        ++t->ops["booked table"];
        const QString who = t->view.user;
        if (stop == Stop::None && !noStops) stop = requestStop(15);
        const bool wasFaulty = t->faulty;
        for (int i = 0; i < 4 && !o.shown; ++i) {
            if (i > 0) {
                t->faulty = false;
                ++t->ops["retry"];
            }
            const bool answered = runStopping(QStringLiteral("open %1").arg(reservedTable),
                                              i ? Stop::None : stop, QStringLiteral("yudopen"));
            if (!answered && failed) return false;
            if (!answered && !logInAgain(who)) return false;
            // Not shown open: the waiter looks at the table.
            if (!answered || !t->view.ok()) {
                t->faulty = false;
                if (!run(QStringLiteral("look %1").arg(reservedTable))) return false;
            }
            if (t->view.desk == reservedTable && t->view.open() &&
                sql("SELECT IFNULL(reservation_id, '') FROM bill WHERE id = ?", {t->view.bill}) == id) {
                o.shown = true;
                o.shownBy = t->index;
                // They may move on with their bill (a join, a change).
                o.stored = serverdb::rows(server.dbPath(),
                                          "SELECT id FROM line WHERE bill_id = ? AND IFNULL(remark, '') = ''",
                                          {t->view.bill});
            }
        }
        t->faulty = wasFaulty;
        if (!o.shown) ++t->tally.openingsNotDone;
        return true;
    };
    // A reservation imported onto a table: its dishes become lines of the
    // run, named after the import. An import the list did not show is looked
    // at again and tried again (the search offers it until its dishes are on
    // the table), from the table the server opened.
    auto importOnce = [&](const QString& id, const QString& code, Stop stop,
                          CutIn cut = CutIn::None) -> bool {
        Import& im = imports[id];
        const int me = t->index;
        if (im.remarks[me].isEmpty()) im.remarks[me] = QStringLiteral("I%1").arg(++lineNo);
        im.tried[me] = true;
        const QString remark = im.remarks[me];
        const QString text = QStringLiteral("import %1 %2 %3").arg(id, code, remark);
        const QString who = t->view.user;
        // The imported lines as the booking holds them.
        const std::map<QString, BookedLine> booked = bookedLines(id.mid(1).toInt());
        auto named = [&] {
            beforeObserving[me] = [&lines, &step, remark, me, booked](const View& v) {
                for (const Row& r : v.rows)
                    if (r.remark.startsWith(remark + u'.') && !lines.count(r.remark)) {
                        Line& l = lines[r.remark] = newLine(r.dish, me, v.desk, v.open() ? v.bill : QString());
                        l.orderedAt = int(step);
                        const auto b = booked.find(r.remark.mid(remark.size() + 1));
                        if (b == booked.end() || b->second.dish != r.dish) continue;
                        l.recorded = true;
                        l.asked = b->second.values;
                        l.share = b->second.share;
                        if (!b->second.head.isEmpty()) l.head = remark + u'.' + b->second.head;
                    }
            };
        };
        auto shown = [&] {
            for (const Row& r : t->view.rows)
                if (t->view.ok() && r.remark.startsWith(remark + u'.') && !im.shown) {
                    im.shown = true;
                    im.shownBy = me;
                }
        };
        unnamedImport[me] = true;
        named();
        const bool answered = cut != CutIn::None ? runWithCutIn(text, QStringLiteral("yudopen2"),
                                                                reaction(cut, code, id), cutKey(Op::Import, cut))
                                                 : runJob(Job::Import, text, stop);
        beforeObserving[me] = {};
        if (answered) {
            const bool before = im.shown && im.shownBy != me;
            shown();
            if (!t->view.ok()) ++t->tally.importsNotDone;
            bool landed = false;
            for (const Row& r : t->view.rows)
                landed = landed || r.remark.startsWith(remark + u'.');
            // Taken by the server for a party that has since left the table
            // (moved or joined): the dishes follow it, and the waiter names
            // them where they went.
            const QString went = t->view.bill;
            if (!landed && t->view.ok() && !went.isEmpty() && tableBill(code) != went) {
                for (const QString& c : kTables) {
                    if (c == code || tableBill(c) != went) continue;
                    named();
                    if (!run(QStringLiteral("look %1").arg(c))) return false;
                    bool unnamed = false;
                    for (const Row& r : t->view.rows)
                        unnamed = unnamed || (r.pending() && r.remark.isEmpty() && r.id.isEmpty());
                    named();
                    if (unnamed && !run(QStringLiteral("name %1").arg(remark))) return false;
                    beforeObserving[me] = {};
                    shown();
                }
            }
            if (before && landed)
                fault(QStringLiteral("reservation %1, imported on tablet %2, landed on tablet %3 as well")
                          .arg(id, tablets[im.shownBy].name, t->name));
            // Onto a table read free that the other tablet opened meanwhile:
            // refused, never onto that party's bill.
            if (cut == CutIn::OpensTable && landed && !cutInOpened.isEmpty() &&
                partyNow(t->view.bill).first == partyNow(cutInOpened).first)
                fault(QStringLiteral("the import of %1 onto %2, read as free, landed on bill %3 that tablet %4 "
                                     "opened meanwhile")
                          .arg(id, code, cutInOpened, tablets[1 - t->index].name));
            unnamedImport[me] = false;
            return true;
        }
        if (failed || !logInAgain(who)) return false;
        // Stopped: the waiter looks at the table, and names the dishes that
        // came without their remarks.
        named();
        if (!run(QStringLiteral("look %1").arg(code))) return false;
        bool unnamed = false;
        for (const Row& r : t->view.rows)
            unnamed = unnamed || (r.pending() && r.remark.isEmpty() && r.id.isEmpty());
        named();
        if (unnamed && !run(QStringLiteral("name %1").arg(remark))) return false;
        beforeObserving[me] = {};
        unnamedImport[me] = false;
        shown();
        return true;
    };
    auto importReservation = [&](Stop stop, QString id = {}, QString code = {}, CutIn cut = CutIn::None) {
        for (const QString& b : bookings)
            if (id.isEmpty() && !imports.count(b)) id = b;
        if (code.isEmpty()) {
            const QStringList free = freeTables();
            if (free.isEmpty()) return true;
            code = any(free);
        }
        if (id.isEmpty()) return true;
        ++t->ops["import"];
        if (cut == CutIn::None) stop = jobStop(Job::Import, stop);
        const int faultsBefore = t->faultCount;
        if (!importOnce(id, code, stop, cut)) return false;
        // In the middle of the other tablet's import of it, a refusal is the
        // answer: the reservation is the other tablet's.
        if (cut != CutIn::None || noStops) return true;
        // An answer lost (a fault met or a stop): the other tablet acts
        // before the waiter tries again. It seats a party at the table the
        // import read as free, or moves or joins the party the import opened.
        bool otherActed = false;
        cutInOpened.clear();
        if (!imports[id].shown && (t->faultCount > faultsBefore || stop != Stop::None) && !healed) {
            const CutIn cutBetween = tableBill(code).isEmpty() ? CutIn::OpensTable
                                     : chance(50)              ? CutIn::ChangesTable
                                                               : CutIn::JoinsTable;
            Tablet& me = *t;
            Tablet& other = tablets[1 - me.index];
            const bool otherFaulty = other.faulty;
            other.faulty = false;
            trail << QStringLiteral("%1 %2: the answer to the import of %3 was lost; tablet %4 acts on %5")
                         .arg(int(step))
                         .arg(me.name, id, other.name, code);
            t = &other;
            const bool ok = reaction(cutBetween, code, {})();
            t = &me;
            other.faulty = otherFaulty;
            if (!ok) return false;
            otherActed = true;
            ++other.ops["between a lost answer and the retry"];
        }
        QString seated = cutInOpened;
        // The bill the other tablet found at the table is the import's own
        // when the first try reached the server after all (its writer held
        // past the time limit): nobody else seated a party there.
        if (!seated.isEmpty() && sql("SELECT IFNULL(bill_id, '') FROM reservation WHERE id = ?", {id}) == seated)
            seated.clear();
        const bool wasFaulty = t->faulty;
        // Whether the tablet keeps the first try, to ask it again: a stop
        // before its first file leaves nothing, and the retry is a new import.
        auto remembers = [&] {
            QFile f(t->doc + QStringLiteral("/data/RESERVATION.IMPORTS"));
            return f.open(QIODevice::ReadOnly) && f.readAll().contains(QStringLiteral("id=\"%1\"").arg(id).toUtf8());
        };
        bool refusalHeard = false;
        for (int i = 0; i < 4 && !imports[id].shown; ++i) {
            t->faulty = i > 0 ? false : bool(t->faulty);
            // A table another party took, and no first try to repeat (none
            // kept, or its refusal heard): the waiter takes a free table
            // rather than import onto that party's bill on purpose.
            if (!seated.isEmpty() && tableBill(code) == seated && (refusalHeard || !remembers())) {
                const QStringList free = freeTables();
                if (free.isEmpty()) break;
                code = any(free);
                seated.clear();
            }
            ++t->ops["retry"];
            const int faultsBeforeTry = t->faultCount;
            if (!importOnce(id, code, Stop::None)) return false;
            bool landed = false;
            for (const Row& r : t->view.rows)
                landed = landed || r.remark.startsWith(imports[id].remarks[t->index] + u'.');
            if (landed && !seated.isEmpty() && t->view.bill == seated)
                fault(QStringLiteral("reservation %1, retried onto %2, put its dishes on bill %3 that tablet %4 "
                                     "seated there meanwhile")
                          .arg(id, code, seated, tablets[1 - t->index].name));
            // No fault of the network on this try: the refusal was heard.
            refusalHeard = t->faultCount == faultsBeforeTry && !t->view.ok() && !landed;
        }
        t->faulty = wasFaulty;
        // Nobody else works the table or the reservation meanwhile: the
        // server has no reason to refuse it.
        if (!imports[id].shown && !otherActed &&
            sql("SELECT status FROM reservation WHERE id = ?", {id}) == QLatin1String("booked"))
            fault(QStringLiteral("reservation %1 onto %2 refused, though no other tablet worked either")
                      .arg(id, code));
        return true;
    };
    // The other tablet acts on `code` (the table the waiting request
    // changes, or the current one), nothing stopping it.
    reaction = [&](CutIn cut, const QString& code, const QString& reservation) -> std::function<bool()> {
        return [&, cut, code, reservation]() -> bool {
            noStops = true;
            struct Reset {
                bool& flag;
                ~Reset() { flag = false; }
            } reset{noStops};
            cutInOpened.clear();
            ++t->ops["cut in"];
            if ((t->view.user.isEmpty() || t->view.mode != QLatin1String("w")) &&
                !logIn(any(kWaiters[t->index])))
                return false;
            auto opened = [&] { return t->view.desk == code && t->view.open(); };
            switch (cut) {
            case CutIn::None:
                return true;
            case CutIn::OpensTable:
                if (!chooseTable(code)) return false;
                if (!opened()) return true;
                cutInOpened = t->view.bill;
                return order() && run(QStringLiteral("send"), true);
            case CutIn::ClearsTable:
                if (!chooseTable(code)) return false;
                return !opened() || clear(Stop::None);
            case CutIn::ReopensTable:
                if (!chooseTable(code)) return false;
                if (opened() && !clear(Stop::None)) return false;
                if (!chooseTable(code)) return false;
                if (opened()) cutInOpened = t->view.bill;
                return true;
            case CutIn::ChangesTable:
                if (!chooseTable(code)) return false;
                return !opened() || change(Stop::None);
            case CutIn::JoinsTable: {
                // From another table: a free one, else any other.
                QStringList others = freeTables();
                for (const QString& c : kTables)
                    if (c != code) others << c;
                others.removeAll(code);
                if (!chooseTable(others.first())) return false;
                return !t->view.open() || t->view.desk == code || join(Stop::None, code);
            }
            case CutIn::ImportsSame:
                return importReservation(Stop::None, reservation, code);
            case CutIn::ReturnsSame: {
                if (!chooseTable(code)) return false;
                for (int row = 0; row < t->view.rows.size(); ++row) {
                    const Row& r = t->view.rows[row];
                    if (remarkOf(r) != reservation || !plainSent(r, lineAt(row)) || r.state == 0 || r.qty <= 0)
                        continue;
                    ++t->ops["return"];
                    return sentWrite({row}, Line::Open::Return, {std::min(1.0, r.qty)});
                }
                return true;
            }
            case CutIn::Discounts:
                if (!chooseTable(code)) return false;
                return !opened() || sentRows().isEmpty() || discount(Stop::None);
            }
            return true;
        };
    };
    // The first tablet's send while the second one works its table.
    auto sendCut = [&](CutIn cut) {
        ++t->ops["send"];
        return runWithCutIn(QStringLiteral("send"), QStringLiteral("adddish"),
                            reaction(cut, t->view.desk, {}), cutKey(Op::Send, cut), true);
    };
    // A free table for a job that needs one: when every table is taken,
    // the waiter clears the first one that is not the current one.
    auto ensureFree = [&]() -> bool {
        if (!freeTables().isEmpty()) return true;
        const QString back = t->view.desk;
        for (const QString& code : kTables) {
            if (code == back) continue;
            if (!chooseTable(code)) return false;
            if (!unsentRows().isEmpty() && chance(70) && !run(QStringLiteral("send"), true)) return false;
            if (t->view.desk == code && t->view.open() && !clear(Stop::None)) return false;
            break;
        }
        return back.isEmpty() || chooseTable(back);
    };
    // What an operation needs first (lines to act on, a free table), made
    // while the network is good and nothing stops the terminal: the
    // operation itself then always goes.
    auto prepare = [&](Op op, CutIn cut) -> bool {
        const bool wasFaulty = t->faulty;
        t->faulty = false;
        noStops = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{noStops};
        // Served at once: a held line is no line to weigh, give or mark served.
        auto sentFor = [&](Line::Open kind, int wanted, const QString& dish) {
            for (int n = 0; n < 2 && sentCandidates(kind).size() < wanted; ++n) {
                for (int k = 0; k < wanted; ++k)
                    if (!order(dish, 0, 0)) return false;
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
        case Op::KillInRequest:
            ok = !unsentRows().isEmpty() || order();
            break;
        // A line to send and one to leave waiting.
        case Op::KillAfterOrderFile:
            for (qsizetype n = unsentRows().size(); ok && n < 2; ++n)
                ok = order();
            break;
        case Op::Weigh:
            ok = sentFor(Line::Open::Weigh, 1, QStringLiteral("203"));
            break;
        case Op::Return:
        case Op::Hasten:
            ok = sentFor(Line::Open::Return, 1, {});
            break;
        case Op::WholeReturn:
            ok = sentFor(Line::Open::Served, 2, {});
            break;
        case Op::Gift:
            ok = sentFor(Line::Open::Gift, 1, {});
            break;
        case Op::Served:
            ok = sentFor(Line::Open::Served, 1, {});
            break;
        case Op::Print:
        case Op::Discount:
            // A bill with something to pay: an empty one opens no print panel.
            ok = !rowsWhere([](const Row& r, const Line& l) {
                      return !r.pending() && l.serverId == r.id && r.state != 4 && r.qty > 0;
                  }).isEmpty() ||
                 (order() && run(QStringLiteral("send"), true));
            break;
        case Op::Change:
        case Op::Import:
            ok = ensureFree();
            break;
        case Op::Paste:
        case Op::Damage:
            ok = !unsentRows().isEmpty() || order();
            break;
        case Op::OpenReserved:
            ok = bookTable();
            break;
        case Op::Join:
            ok = cut == CutIn::None || ensureFree();
            break;
        case Op::JoinedClear:
            ok = ensureFree() && (!unsentRows().isEmpty() || order());
            break;
        case Op::SecondDevice: {
            // A sent line this tablet's waiter returns one of once the device
            // logged in, and lines to send.
            const QString dish = any({QStringLiteral("101"), QStringLiteral("601"), QStringLiteral("902")});
            ok = order(dish, 3) && run(QStringLiteral("send"), true);
            deviceReturned = QStringLiteral("L%1").arg(lineNo);
            ok = ok && order(dish, 1) && order({}, 1);
            break;
        }
        case Op::ExpireSessions:
            ok = !unsentRows().isEmpty() || order();
            break;
        default:
            break;
        }
        if (ok && op == Op::Send && cut != CutIn::None) ok = ensureFree();
        // A job that moves or drops a party carries unsent lines through its
        // stops: a fault there loses or doubles them.
        if (ok &&
            (op == Op::Change || op == Op::Clear || op == Op::Join || (op == Op::Send && cut != CutIn::None)))
            ok = !unsentRows().isEmpty() || order();
        t->faulty = wasFaulty;
        return ok;
    };

    // A bill over two tables or more: the waiter joins a free table into it
    // when it holds only one, then clears one of its tables with a line
    // waiting unsent there, which goes on to the bill's other table.
    auto joinedClear = [&](Stop stop) {
        ++t->ops["clear of a joined bill's table"];
        const QString home = t->view.desk, bill = t->view.bill;
        if (billTables(bill).size() < 2) {
            const QStringList free = freeTables();
            if (free.isEmpty()) return true;
            if (!join(Stop::None, any(free))) return !failed;
        }
        const QStringList on = billTables(bill);
        if (on.size() < 2 || partyNow(bill).second != QLatin1String("open")) return true;
        const QString target = on.contains(home) && chance(50) ? home : on[int(rng() % on.size())];
        if (t->view.desk != target && !chooseTable(target)) return false;
        if (t->view.desk != target || !t->view.open() || t->view.bill != bill) return true;
        if (unsentRows().isEmpty() && !order()) return false;
        return clear(stop);
    };

    // A second device under this tablet's identifier (a copied data folder),
    // its waiter logged in there too, from another address. This tablet first
    // sends its unsent lines and loses the request or the reply, in turn, so
    // they wait unconfirmed under their numbers. The device then orders on
    // this tablet's table under the number and dish of one of those lines
    // (else under the number its login handed out, which this tablet may give
    // its next line), and returns one of a line under the number of this
    // tablet's latest return of it. A number the server holds for the other
    // device's line or return is refused, naming the next free one; under
    // that, the line is stored and the return booked, each once; an "ok" for
    // a line not stored or a return not booked is a fault. The device's line
    // is judged as this tablet's (its identifier's), sent from the start.
    int deviceSends = 0;
    auto secondDevice = [&]() -> bool {
        ++t->ops["second device"];
        const QString who = t->view.user, desk = t->view.desk, bill = t->view.bill, id = tabletId(*t);
        if (who.isEmpty() || bill.isEmpty()) return true;
        static const QStringList kPlain = {"101", "103", "601", "701", "902"};
        bool unsent = false;
        for (const Row& r : t->view.rows)
            unsent = unsent || (r.pending() && r.qty > 0 && r.kind == QLatin1String("-") && kPlain.contains(r.dish));
        if (unsent) {
            const Mode lost = deviceSends++ % 2 ? Mode::DropReply : Mode::DropRequest;
            {
                std::lock_guard<std::mutex> g(t->lock);
                t->faultOn = QStringLiteral("adddish");
                t->faultMode = lost;
            }
            const bool wasFaulty = t->faulty;
            t->faulty = false;
            trail << QStringLiteral("   (the send's %1 lost)")
                         .arg(lost == Mode::DropReply ? QStringLiteral("reply") : QStringLiteral("request"));
            const bool sent = run(QStringLiteral("send"), true);
            t->faulty = wasFaulty;
            {
                std::lock_guard<std::mutex> g(t->lock);
                t->faultOn.clear();
            }
            if (!sent) return false;
            if (t->view.desk != desk || t->view.bill != bill) return true;
        }
        freeWriter();
        WireClient d(server.port(), id);
        d.setSourceAddress(QStringLiteral("127.0.0.12"));
        int next = 0;
        QString refusedLogin;
        if (d.login(who, QStringLiteral("1234"), QStringLiteral("1"), &next, &refusedLogin) != 0) {
            trail << QStringLiteral("%1 %2: the second device's login refused: %3").arg(int(step)).arg(t->name, refusedLogin);
            return true;
        }
        QString uid = QString::number(next), dish = any(kPlain);
        for (const Row& r : t->view.rows)
            if (r.pending() && r.qty > 0 && r.kind == QLatin1String("-") && isNumber(r.uid) && r.numberer == who &&
                kPlain.contains(r.dish)) {
                uid = r.uid;
                dish = r.dish;
                break;
            }
        const QString remark = QStringLiteral("D%1").arg(++lineNo);
        auto stored = [&] {
            return serverdb::rows(dbPath, "SELECT id, uid FROM line WHERE remark = ?", {remark});
        };
        for (int i = 0; i < 3 && stored().isEmpty(); ++i) {
            OrderLine row(uid, dish);
            row.remark = remark;
            const QByteArray reply = d.exchange(addDishRequest(id, desk, bill, who, {row}));
            trail << QStringLiteral("%1 %2: the second device orders %3 (%4) under %5 on %6: %7")
                         .arg(int(step))
                         .arg(t->name, remark, dish, uid, desk,
                              WireClient::isError(reply) ? WireClient::describe(reply) : QStringLiteral("ok"));
            if (!WireClient::isError(reply)) {
                if (stored().size() != 1)
                    fault(QStringLiteral("the second device heard ok for %1 under %2, the server holds %3")
                              .arg(remark, uid, stored().join(u' ')));
                break;
            }
            const Xml::Doc answer = XMLDocument(reply);
            const QString nextFree = Xml::childText(replyData(answer), "dishcount");
            if (!Xml::child(replyData(answer), "taken") || nextFree.isEmpty()) break;
            uid = nextFree;
        }
        const QStringList got = stored();
        if (got.size() == 1) {
            deviceTook[t->index][{who, got.first().section(u'|', 1, 1)}] = keyringsGone[t->index];
            Line& l = lines[remark] = newLine(dish, t->index, desk, bill);
            l.recorded = true;
            l.asked = l.unsent = l.sentAs = {1, 0, QString(), 0};
            l.orderedAt = int(step);
            l.serverId = got.first().section(u'|', 0, 0);
            l.uid = got.first().section(u'|', 1, 1);
            l.numberer = who;
            l.qty = 1;
            l.parties.insert(bill);
        }
        // This tablet returns one of a sent line now, under a number the
        // device's login may have handed out too.
        for (int row = 0; row < t->view.rows.size(); ++row)
            if (remarkOf(t->view.rows[row]) == deviceReturned && plainSent(t->view.rows[row], lineAt(row)) &&
                t->view.rows[row].state != 0 && t->view.rows[row].qty >= 2) {
                if (!sentWrite({row}, Line::Open::Return, {1})) return false;
                break;
            }
        if (t->view.desk != desk || t->view.bill != bill) return true;
        // The device's return: under the number of this tablet's latest return
        // of a plain line of the bill, else a number of its own.
        const QStringList mine = serverdb::rows(
            dbPath,
            "SELECT r.uid, r.line_id FROM line_return r JOIN line l ON l.id = r.line_id WHERE l.bill_id = ? AND "
            "r.terminal = ? AND r.waiter_id = ? AND r.uid_num IS NOT NULL AND l.head_id IS NULL AND l.is_set = 0 "
            "AND l.state IN (1, 3) AND l.qty >= 1 AND l.serve_type <> 7 ORDER BY r.id DESC LIMIT 1",
            {bill, id, who});
        QString returnUid = QString::number(std::max(next, uid.toInt()) + 1), lineId;
        if (!mine.isEmpty()) {
            lineId = mine.first().section(u'|', 1, 1);
            // A number booked before the device's login is the tablet's own
            // return asked again after a login, to the server; one booked
            // since is the other device's.
            if (mine.first().section(u'|', 0, 0).toLongLong() >= next) returnUid = mine.first().section(u'|', 0, 0);
        } else {
            lineId = sql("SELECT id FROM line WHERE bill_id = ? AND head_id IS NULL AND is_set = 0 AND state IN (1, 3) "
                         "AND qty >= 1 AND serve_type <> 7 ORDER BY id DESC LIMIT 1",
                         {bill});
        }
        Line* returned = nullptr;
        for (auto& [name, l] : lines)
            if (!lineId.isEmpty() && l.serverId == lineId && l.open[A] == Line::Open::None &&
                l.open[B] == Line::Open::None && l.qty >= 1)
                returned = &l;
        if (!returned) return true;
        const QString lineDish = sql("SELECT dish_id FROM line WHERE id = ?", {lineId});
        auto booked = [&] { return sql("SELECT COUNT(*) FROM line_return WHERE line_id = ?", {lineId}).toInt(); };
        const int before = booked();
        for (int i = 0; i < 3; ++i) {
            const QByteArray reply = d.exchange(delDishRequest(
                id, desk, bill, who, {ReturnLine{lineId, returnUid, lineDish, QStringLiteral("-1"), QStringLiteral("R01")}}));
            trail << QStringLiteral("%1 %2: the second device returns 1 of line %3 under %4: %5")
                         .arg(int(step))
                         .arg(t->name, lineId, returnUid,
                              WireClient::isError(reply) ? WireClient::describe(reply) : QStringLiteral("ok"));
            if (!WireClient::isError(reply)) {
                if (booked() != before + 1) {
                    fault(QStringLiteral("the second device heard ok for a return of line %1 under %2, the server "
                                         "booked %3")
                              .arg(lineId, returnUid)
                              .arg(booked() - before));
                    break;
                }
                returned->qty -= 1;
                ++returned->returns[A];
                returned->returned[A] += 1;
                break;
            }
            const Xml::Doc answer = XMLDocument(reply);
            const QString nextFree = Xml::childText(replyData(answer), "dishcount");
            if (!Xml::child(replyData(answer), "taken") || nextFree.isEmpty()) break;
            returnUid = nextFree;
        }
        return true;
    };

    // The tablet's waiters' sessions idle past the server's time (their last
    // change set back in its database); the waiter sends: the server refuses
    // it for want of a session, the waiter logs in and goes on.
    auto expireSessions = [&]() -> bool {
        ++t->ops["sessions expired"];
        freeWriter();
        if (!serverdb::exec(dbPath, QStringLiteral("UPDATE session SET last_used = last_used - 50000 WHERE terminal = '%1'")
                                        .arg(tabletId(*t))
                                        .toUtf8()
                                        .constData()))
            fault(QStringLiteral("could not age the sessions"));
        trail << QStringLiteral("%1 %2: its sessions expired").arg(int(step)).arg(t->name);
        return run(QStringLiteral("send"), true);
    };

    // The first start of each tablet syncs the restaurant's data.
    for (Tablet& tb : tablets) {
        t = &tb;
        ASSERT_TRUE(tb.terminal.start(tb.doc, tb.relay->port(), server.port(), tb.log, kTimeLimitSeconds,
                                      QStringLiteral("tablet-%1").arg(tb.name.toLower())))
            << "the first start with its sync";
        tb.pid = tb.terminal.pid();
    }
    t = &tablets[A];

    QList<Planned> round = kRound;
    std::map<std::pair<int, int>, int> fileRetries;
    QList<Op> deck[2];
    auto total = [&] {
        return steps >= 0 ? std::max(steps, int(round.size())) : int(round.size()) + kShortRunDeckSteps;
    };
    for (step = 0; step < total(); ++step) {
        rng.seed(seed * 2654435761u + unsigned(int(step)));
        const bool inRound = step < round.size();
        // Each file of a job: a run of it stopped before each, as many as
        // the job wrote when nothing stopped it.
        if (inRound && round[step].stop == Stop::EachFile) {
            const Planned each = round.takeAt(step);
            const int n = filesOf[int(jobOf(each.op))];
            if (!ranUnstopped[int(jobOf(each.op))])
                fault(
                    QStringLiteral("the round never ran a %1 unstopped").arg(kJobNames[int(jobOf(each.op))]));
            for (int k = n; k >= 1; --k)
                round.insert(step, Planned{each.tablet, each.op, Stop::BeforeFile, CutIn::None, k});
            --step;
            continue;
        }
        Planned planned;
        if (inRound) {
            planned = round[step];
        } else {
            planned.tablet = chance(30) ? B : A;
            QList<Op>& d = deck[planned.tablet];
            if (d.isEmpty()) {
                d = kDeck[planned.tablet];
                std::shuffle(d.begin(), d.end(), deckRng[planned.tablet]);
            }
            planned.op = d.takeLast();
        }
        t = &tablets[planned.tablet];
        plannedOnly = inRound;
        loseTableWaiters = inRound && planned.waitersGone;
        if (inRound) {
            answersNext = planned.answers;
            keyringLostNext = planned.keyringLost;
        } else {
            answersNext.reset();
            keyringLostNext.reset();
        }
        for (Tablet& tb : tablets) {
            tb.inStep = 0;
            tb.faulty = false;
        }
        t->faulty = chance(60);
        // The round goes on whatever the network did to the login and the
        // table choice: they are tried again while it is good.
        for (int attempt = 0; attempt < (inRound ? 2 : 1); ++attempt) {
            if (attempt) t->faulty = false;
            if (t->view.user.isEmpty() || t->view.mode != QLatin1String("w") || (!inRound && chance(10))) {
                ASSERT_TRUE(logIn(any(kWaiters[t->index])));
            }
            if (t->view.user.isEmpty()) continue;
            if (!kTables.contains(t->view.desk) || !t->view.open()) {
                ASSERT_TRUE(chooseTable(any(kTables)));
            }
        }
        if (t->view.user.isEmpty() || !kTables.contains(t->view.desk) || !t->view.open()) continue;
        ASSERT_TRUE(deleteRefused());
        Op op = planned.op;
        Stop stop = planned.stop;
        CutIn cut = planned.cut;
        if (op == Op::CutIn) {
            // One of the first tablet's jobs, the second tablet in its middle.
            std::tie(op, cut) = kCutIns[rng() % std::size(kCutIns)];
        }
        // A damaged file: a table's order file after a stop while idle; the
        // journal or the note of a table change stopped after the server
        // acted or between its files.
        Damage damage = planned.damage;
        if (op == Op::Damage && damage == Damage::None)
            damage = t->index == A ? Damage(1 + int(rng() % 3)) : Damage::OrderFile;
        if (damage == Damage::Journal || damage == Damage::Note) {
            op = Op::Change;
            stop = damage == Damage::Journal ? Stop::AfterServer : Stop::BeforeFile;
            const qsizetype note = fileNamesOf[int(Job::Change)].indexOf(QStringLiteral("MOVE.ATD.NOTE"));
            if (damage == Damage::Note && note < 0) {
                damage = Damage::None;
                stop = Stop::None;
            }
            if (damage == Damage::Note) planned.file = int(note) + 2;
        }
        if (op == Op::KillInRequest && t->index == B) {
            // One of the second tablet's jobs, stopped in its request.
            static const Op kJobs[] = {Op::Change, Op::Join, Op::Clear, Op::Import};
            op = kJobs[rng() % std::size(kJobs)];
            stop = t->requestStops++ % 3 ? Stop::AfterServer : Stop::BeforeServer;
        }
        ASSERT_TRUE(prepare(op, cut));
        // The round's writes reach the server but for the stops it plans,
        // and so do the requests of a cut-in.
        if (inRound || cut != CutIn::None) t->faulty = false;
        failed.reset();
        plannedFile = stop == Stop::BeforeFile ? planned.file : 0;
        if (damage != Damage::None)
            damageNext = {damage, t->view.desk + QStringLiteral(".ATD")};
        const QString other = tablets[A].view.open() ? tablets[A].view.desk : QString();
        bool answered = true;
        if (cut != CutIn::None) {
            if (op == Op::Change)
                answered = change(Stop::None, {}, cut);
            else if (op == Op::Join) {
                const QStringList free = freeTables();
                answered = free.isEmpty() || join(Stop::None, any(free), cut);
            } else if (op == Op::Import)
                answered = importReservation(Stop::None, {}, {}, cut);
            else if (op == Op::Send)
                answered = sendCut(cut);
            else if (op == Op::Clear)
                answered = clear(Stop::None, cut);
            else if (op == Op::Return)
                answered = sentOp(Line::Open::Return, false, Stop::None, cut);
            else if (op == Op::Print)
                answered = print(QStringLiteral("statement"), Stop::None, cut);
            else if (op == Op::Discount)
                answered = discount(Stop::None, cut);
        } else if (op == Op::Order)
            answered = order();
        else if (op == Op::Set) answered = setMeal();
        else if (op == Op::Send) answered = send(false, stop);
        else if (op == Op::KillInRequest)
            answered = send(false, t->requestStops++ % 2 ? Stop::AfterServer : Stop::BeforeServer);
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
            ++t->ops["offline tables, none chosen"];
            // Nothing asks for a send here; should one go, its waiter numbers.
            answered = run(QStringLiteral("nothing"), false, {}, true);
        } else if (op == Op::Table) answered = chooseTable(any(kTables));
        else if (op == Op::OthersTable)
            answered = other.isEmpty() || chooseTable(other);
        else if (op == Op::Login)
            answered = logIn(any(kWaiters[t->index]));
        else if (op == Op::Change) answered = change(stop);
        else if (op == Op::Clear) answered = clear(stop);
        else if (op == Op::Join)
            answered = join(stop, t->index == B && chance(50) ? other : QString());
        else if (op == Op::Print) answered = print(chance(50) ? QStringLiteral("statement") : QStringLiteral("guest"), stop);
        else if (op == Op::Discount) answered = discount(stop);
        else if (op == Op::Call) answered = call(stop);
        else if (op == Op::Import)
            answered = importReservation(stop, {}, t->index == B && chance(50) ? other : QString());
        else if (op == Op::Paste) answered = paste(stop);
        else if (op == Op::Guests) answered = guestCount(stop);
        else if (op == Op::OpenReserved) answered = openReserved(stop);
        else if (op == Op::JoinedClear) answered = joinedClear(stop);
        else if (op == Op::SecondDevice) answered = secondDevice();
        else if (op == Op::ExpireSessions) answered = expireSessions();
        else if (op == Op::ServerRestart) {
            ++t->ops["server restart"];
            const QString code = t->view.desk;
            answered = startServerAgain() && chooseTable(code);
        }
        else if (op == Op::Damage) {
            ++t->ops["damaged file"];
            const QString who = t->view.user, code = t->view.desk;
            answered = restart(QStringLiteral("idle")) && lookAgain(who, code);
        } else if (op == Op::KillInSave) {
            ++t->ops["save"];
            // Stopped at a write of a run of saves.
            ASSERT_TRUE(quietly(QStringLiteral("crash write %1").arg(1 + rng() % 300)));
            ASSERT_TRUE(t->terminal.stoppedBy(QStringLiteral("save 400"))) << "the saves were not stopped";
            answered = restart(QStringLiteral("in a save"));
        } else if (op == Op::KillBetweenFiles) {
            // Stopped between the file that names the lines' waiters and the
            // order file that numbers them.
            if (!order()) answered = false;
            else {
                ++t->ops["send stopped between the files"];
                t->faulty = false;
                sentBy(*t, t->view.desk, t->view.user);
                ASSERT_TRUE(quietly(QStringLiteral("crash side")));
                const QString who = t->view.user, code = t->view.desk;
                ASSERT_TRUE(t->terminal.stoppedBy(QStringLiteral("send"))) << "the send saved no new waiters";
                trail << QStringLiteral("%1 %2: send [%3 by %4]: stopped between the files")
                             .arg(int(step))
                             .arg(t->name, code, who);
                answered = restart(QStringLiteral("between the waiters file and the order file")) && lookAgain(who, code);
            }
        } else if (op == Op::KillAfterOrderFile) {
            // Stopped between the order file and the file that drops the
            // waiters of the lines it confirmed, should the send confirm some
            // and leave others waiting.
            ++t->ops["send stopped after the order file"];
            ASSERT_TRUE(quietly(QStringLiteral("crash shrink")));
            const QString who = t->view.user, code = t->view.desk;
            sentBy(*t, code, who);
            // A ticked send leaves the other lines waiting (in the round always).
            const int row = pick(unsentRows());
            const QString text = row >= 0 && (inRound || chance(70)) ? QStringLiteral("tsend %1").arg(row)
                                                                     : QStringLiteral("send");
            const std::optional<QString> a = t->terminal.command(text);
            if (a) {
                answered = take(text, *a, true) && quietly(QStringLiteral("crash off"));
            } else {
                trail << QStringLiteral("%1 %2: %3 [%4 by %5]: stopped after the order file")
                             .arg(int(step))
                             .arg(t->name, text, code, who);
                answered = restart(QStringLiteral("after the order file")) && lookAgain(who, code);
            }
        } else {
            answered = restart(QStringLiteral("idle"));
        }
        // A damage the step never reached is not kept for a later start; one
        // it reached is kept aside and said by now.
        damageNext = {};
        if (answered && !failed && !checkDamaged()) answered = false;
        // A stop before a file the job did not reach this time is planned again.
        if (inRound && stop == Stop::BeforeFile) {
            const std::pair<int, int> key{int(jobOf(op)), planned.file};
            if (!fileStopsHit.count(key) && fileRetries[key]++ < 2) round.append(planned);
        }
        ASSERT_TRUE(answered && !failed) << "step " << int(step) << " on tablet " << qPrintable(t->name);
    }
    const int roundSteps = int(round.size());
    plannedOnly = false;

    // The network heals. Each tablet's waiter looks at every table once more
    // and tries again what the screen does not show, as after any other
    // stop: every offline line goes to a table, every write on a sent line
    // still open, every import no tablet showed, every print the screen never
    // said was printed and a waiter call where one was asked for; every
    // table is sent and read once more.
    healed = true;
    rng.seed(seed ^ 0x6a09e667u);
    for (Tablet& tb : tablets) {
        t = &tb;
        tb.faulty = false;
        EXPECT_TRUE(tb.terminal.quit());
        ASSERT_TRUE(startAgain(kHealedTimeLimitSeconds));
    }
    auto until = [&](const std::function<bool()>& done, const std::function<bool()>& attempt) {
        for (int i = 0; i < 5 && !done(); ++i)
            ASSERT_TRUE(attempt());
        EXPECT_TRUE(done()) << "tablet " << qPrintable(t->name);
    };
    for (Tablet& tb : tablets) {
        t = &tb;
        const QString who = any(kWaiters[tb.index]);
        // Each waiter whose lines may wait for a session the server ended
        // logs in once; the one who goes on, last.
        for (const QString& other : kWaiters[tb.index])
            if (other != who) {
                ASSERT_TRUE(logIn(other));
            }
        until([&] { return t->view.user == who && t->view.mode == QLatin1String("w"); },
              [&] { return logIn(who); });
        bool offlineLeft = false;
        for (const auto& [remark, l] : lines)
            offlineLeft = offlineLeft || (l.tablet == tb.index && l.table.isEmpty() && !l.unsentGone());
        if (offlineLeft) {
            ASSERT_TRUE(run(QStringLiteral("offline")));
            sentBy(tb, kTables[0], who);
            ASSERT_TRUE(run(QStringLiteral("gsend %1 1234 %2").arg(who, kTables[0]), true, who));
            until([&] { return t->view.mode == QLatin1String("w"); }, [&] { return logIn(who); });
        }
        for (auto& [id, im] : imports)
            for (int i = 0; i < 5 && im.tried[tb.index] && !im.shown; ++i) {
                const QStringList free = freeTables();
                ASSERT_TRUE(importOnce(id, free.isEmpty() ? kTables[0] : free.first(), Stop::None));
            }
        for (auto& [id, o] : openings)
            if (o.tried[tb.index] && !o.shown && bookedThere() == id) {
                ASSERT_TRUE(openReserved(Stop::None));
            }
        // A party's lines may reach a table the waiter looked at already
        // (sent after it went there): another round of the tables then. A
        // line judged gone with a damaged file may have had a copy elsewhere.
        auto waiting = [&] {
            QSet<QString> held;
            for (const QFileInfo& f : QDir(t->doc + QStringLiteral("/data")).entryInfoList(QDir::Files)) {
                if (f.fileName().contains(QLatin1String(".DAMAGED"))) continue;
                QFile file(f.filePath());
                if (file.open(QIODevice::ReadOnly))
                    for (const HeldLine& h : linesHeld(file.readAll(), f.fileName())) held.insert(h.remark);
            }
            for (const auto& [remark, l] : lines)
                if (l.tablet == tb.index && (!l.unsentGone() || (l.damaged && held.contains(remark)))) return true;
            return false;
        };
        // The booked table too, once opened from the map and booked no more:
        // a party joined there takes its unsent lines along.
        QStringList sendTables = kTables;
        if (!openings.empty() && bookedThere().isEmpty()) sendTables << reservedTable;
        for (int pass = 0; pass < 3 && (pass == 0 || waiting()); ++pass)
            for (const QString& code : sendTables) {
                until([&] { return t->view.desk == code && t->view.open(); },
                      [&] { return chooseTable(code); });
                // A line returned whole since offers no write to try again:
                // what was open on it may have landed or not.
                for (int row = 0; row < t->view.rows.size(); ++row)
                    for (int i = 0;
                         i < 5 && t->view.rows.size() > row && lineAt(row).open[tb.index] != Line::Open::None &&
                         !lineAt(row).returnWaits[tb.index] && lineAt(row).serverId == t->view.rows[row].id &&
                         t->view.rows[row].qty > 0;
                         ++i)
                        ASSERT_TRUE(retryOpen(row));
                auto nonePending = [&] {
                    for (const Row& r : t->view.rows)
                        if (r.pending()) return false;
                    return true;
                };
                until(nonePending, [&] { return deleteRefused() && run(QStringLiteral("send"), true); });
                if (tb.index != A) continue;
                for (const QString& kind : {QStringLiteral("statement"), QStringLiteral("guest")}) {
                    const auto it = prints.find({t->view.bill, kind});
                    if (it != prints.end() && it->second.shown == 0) {
                        ASSERT_TRUE(print(kind, Stop::None));
                    }
                }
                if (calls.count(code)) {
                    ASSERT_TRUE(call(Stop::None));
                }
            }
    }
    // Read once more when all is sent: tables may share a bill. The booked
    // table too, once opened from the map and booked no more.
    QStringList finalTables = kTables;
    if (!openings.empty() && bookedThere().isEmpty()) finalTables << reservedTable;
    std::map<QString, View> finalViews[2];
    for (Tablet& tb : tablets) {
        t = &tb;
        for (const QString& code : finalTables) {
            ASSERT_TRUE(chooseTable(code));
            finalViews[tb.index][code] = t->view;
        }
    }
    for (Tablet& tb : tablets) {
        t = &tb;
        EXPECT_TRUE(tb.terminal.quit());
        checkFiles();
    }

    // Each table as the server holds it and as each tablet shows it: its
    // bill and its lines. (The guests shown are those the table's order file
    // keeps, whatever the server counts.)
    for (Tablet& tb : tablets) {
        t = &tb;
        for (const auto& [code, v] : finalViews[tb.index]) {
            QStringList onServer, onScreen;
            onServer << QStringLiteral("bill %1").arg(tableBill(code));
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
                if (!r.qtyLabel.contains(QString::number(r.qty)) ||
                    (icon != kIcons.end() && r.icon != icon->second))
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
                          .arg(code, onServer.join(QStringLiteral("\n  ")),
                               onScreen.join(QStringLiteral("\n  "))));
            }
        }
    }

    // A write counts as lost only when the screen showed it done, or it was
    // tried once the network had healed, after the last stop; twice when the
    // server holds it more often than it was tried.
    auto judge = [&](Tally& tl, int onServer, int shown, int tries, bool triedHealed, const QString& what) {
        if (onServer > tries) {
            ++tl.twice;
            fault(QStringLiteral("%1: %2 on the server, %3 tried").arg(what).arg(onServer).arg(tries));
        } else if (onServer < shown || (onServer == 0 && triedHealed)) {
            ++tl.lost;
            fault(QStringLiteral("%1 lost: %2 on the server, %3 shown").arg(what).arg(onServer).arg(shown));
        } else if (onServer > 0 || shown > 0) {
            ++tl.once;
        }
    };

    // Each line, return, gift, weighing, hastening and mark as served as the
    // server booked it: a line under the tablet that ordered it, the writes
    // on sent lines under the first tablet, which makes them.
    Tallies& writes = tablets[A].tally;
    for (const auto& [remark, l] : lines) {
        t = &tablets[l.tablet];
        Tally& lineTally = t->tally.lines;
        const QStringList rows =
            serverdb::rows(server.dbPath(),
                           "SELECT id, dish_id, entered_by, IFNULL(uid_num, ''), ordered_qty, qty, "
                           "serve_type, tastes, add_amount, "
                           "state, bill_id FROM line WHERE remark = ? AND uid_num IS NOT NULL",
                           {remark});
        const QStringList splits = serverdb::rows(
            server.dbPath(), "SELECT id FROM line WHERE remark = ? AND uid_num IS NULL", {remark});
        if (l.deleted && l.serverId.isEmpty()) {
            // Stored once, under the number its send gave it, before the
            // waiter deleted it unconfirmed (its bill cleared before a
            // re-read showed it again).
            const bool sentBefore =
                l.deletedNumbered && rows.size() == 1 && rows.first().section(u'|', 3, 3) == l.uid;
            if (rows.isEmpty() || sentBefore) {
                ++lineTally.once;
            } else {
                ++lineTally.twice;
                fault(QStringLiteral("%1 stored though deleted unsent").arg(remark));
            }
            continue;
        }
        // Sent after its bill from a table a clear took off it: dropped only
        // when the bill itself was cleared since.
        if (l.droppedOrMoved && l.serverId.isEmpty() && rows.isEmpty() &&
            partyNow(l.party).second == QLatin1String("cleared")) {
            ++t->tally.dropped;
            continue;
        }
        // Its only copy was in a file that was damaged.
        if (l.damaged && l.serverId.isEmpty() && rows.isEmpty()) {
            ++t->tally.damaged;
            continue;
        }
        if (l.dropped && l.serverId.isEmpty()) {
            // Counted among the dropped; stored only by a send before its bill was cleared.
            if (rows.isEmpty()) continue;
            const QString bill = rows.first().section(u'|', 10, 10);
            if (rows.size() == 1 && partyNow(bill).second == QLatin1String("cleared")) {
                ++lineTally.once;
                continue;
            }
            ++lineTally.twice;
            fault(QStringLiteral("%1 (%2), dropped with bill %3 cleared, is stored: %4")
                      .arg(remark, l.dish, l.party, rows.join(u' ')));
            continue;
        }
        if (rows.isEmpty()) {
            ++lineTally.lost;
            if (l.orderedAt >= 0) lostSince = std::min(lostSince, l.orderedAt);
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
        // On the bill of its party, wherever the party went.
        if (!l.parties.isEmpty()) {
            const QString billed = partyNow(f[10]).first;
            bool right = false;
            for (const QString& p : l.parties)
                right = right || partyNow(p).first == billed;
            if (!right) {
                ++wronglyBilled;
                fault(QStringLiteral("%1 (%2) is on bill %3, its party's bills were %4")
                          .arg(remark, l.dish, f[10], QStringList(l.parties.values()).join(u',')));
            }
        }
        // A write no screen showed done (its answer lost, its line gone from
        // the screens since) may have been booked: the line as it then is
        // counts too.
        double qtyNow = l.qty;
        bool giftNow = l.gifted;
        for (Tablet& tb : tablets) {
            const int k = tb.index;
            if (l.open[k] == Line::Open::Return &&
                sql("SELECT COUNT(*) FROM line_return WHERE line_id = ? AND terminal = ?", {f[0], tabletId(tb)}).toInt() ==
                    l.returns[k] + 1)
                qtyNow -= l.openValue[k];
            else if (l.open[k] == Line::Open::Weigh &&
                     sql("SELECT COUNT(*) FROM line_event WHERE line_id = ? AND kind = 'quantity'", {f[0]}).toInt() >
                         l.weighs)
                qtyNow = l.openValue[k];
            else if (l.open[k] == Line::Open::Gift && f[6] == QLatin1String("7"))
                giftNow = true;
        }
        const int state = qtyNow <= 1e-6 ? 4 : l.served > 0 ? 3 : (l.sentAs.type == 1 && !l.released ? 0 : 1);
        // The number the waiter last saw, unless the second device's line
        // holds it: the server refused it as taken, and the tablet sent the
        // line once more under a new one.
        QString uidSeen = l.uid.isEmpty() ? f[3] : l.uid;
        if (uidSeen != f[3] &&
            sql("SELECT COUNT(*) FROM line WHERE terminal = ? AND entered_by = ? AND uid = ? AND remark LIKE 'D%'",
                {tabletId(tablets[l.tablet]), l.numberer, uidSeen})
                    .toInt() > 0)
            uidSeen = f[3];
        // Its waiters file lost, the line went under whichever waiter sent it.
        const QString numberer = l.waitersLost && kWaiters[l.tablet].contains(f[2]) ? f[2] : l.numberer;
        const QString expected =
            QStringLiteral("%1 by %2 uid %3 ordered x%4 now x%5 type %6 tastes '%7' surcharge %8 state %9")
                .arg(l.dish, numberer, uidSeen)
                .arg(l.sentAs.qty)
                .arg(qtyNow)
                .arg(giftNow ? 7 : l.sentAs.type)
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
        if (l.open[A] == Line::Open::Hasten) storedAsSeen.replace(QLatin1String("state 1"), QLatin1String("state 0"));
        if (l.open[A] == Line::Open::Served && l.served == 0) storedAsSeen.replace(QLatin1String("state 3"), QStringLiteral("state %1").arg(state));
        if (stored != expected && storedAsSeen != expected)
            fault(QStringLiteral("%1: the waiter saw %2, the server holds %3").arg(remark, expected, stored));

        const QString id = f[0];
        // Each tablet's returns, booked under its identifier.
        for (Tablet& tb : tablets) {
            const int k = tb.index;
            Tally& returnTally = tb.tally.returns;
            const QStringList returns = serverdb::rows(
                server.dbPath(), "SELECT COUNT(*), IFNULL(SUM(qty), 0) FROM line_return WHERE line_id = ? AND terminal = ?",
                {id, QStringLiteral("tablet-%1").arg(tb.name.toLower())});
            const QStringList r = returns.value(0).split(u'|');
            const int booked = r.value(0).toInt();
            const int wanted = l.returns[k] + (l.open[k] == Line::Open::Return ? 1 : 0);
            if (wanted == 0 && booked == 0) continue;
            if (booked == l.returns[k] || (l.open[k] == Line::Open::Return && booked == wanted))
                returnTally.once += booked;
            if (booked < l.returns[k]) returnTally.lost += l.returns[k] - booked;
            if (booked > wanted) returnTally.twice += booked - wanted;
            if (booked < l.returns[k] || booked > wanted)
                fault(QStringLiteral("%1: %2 returns of %3 asked for on tablet %4, %5 booked (%6)")
                          .arg(remark)
                          .arg(l.returns[k])
                          .arg(l.returned[k])
                          .arg(tb.name)
                          .arg(booked)
                          .arg(r.value(1)));
        }
        if (l.gifted || f[6] == QLatin1String("7") || !splits.isEmpty()) {
            const bool tried = l.open[A] == Line::Open::Gift || l.open[B] == Line::Open::Gift;
            Tally& giftTally =
                tablets[l.giftedBy >= 0 ? l.giftedBy : l.open[B] == Line::Open::Gift ? B : A].tally.gifts;
            if (!splits.isEmpty()) {
                ++giftTally.twice;
                fault(QStringLiteral("%1: a gift split it into %2").arg(remark, splits.join(u' ')));
            } else if (f[6] == QLatin1String("7") && (l.gifted || tried)) {
                ++giftTally.once;
            } else if (l.gifted) {
                ++giftTally.lost;
                fault(QStringLiteral("%1: a gift shown done is not on the server").arg(remark));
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
            judge(writes.hastenings, hastened, l.hastens, l.hastenTries,
                  l.triedHealed.contains(int(Line::Open::Hasten)), remark + QStringLiteral(": a hastening"));
        const int weighed = events("'quantity'");
        // A line given since takes no weighing: tried again, the server
        // refuses it ("…已赠送，不能再称重改数量"), which is no write.
        if (l.weighTries > 0 || weighed > 0)
            judge(writes.weighings, weighed, std::min(l.weighs, 1), l.weighTries,
                  l.triedHealed.contains(int(Line::Open::Weigh)) && f[6] != QLatin1String("7"),
                  remark + QStringLiteral(": a weighing"));
        const int served = events("'serve'");
        if (l.servedTries > 0 || served > 0)
            judge(writes.served, served, std::min(l.served, 1), l.servedTries,
                  l.triedHealed.contains(int(Line::Open::Served)),
                  remark + QStringLiteral(": a mark as served"));
    }
    t = &tablets[A];

    // Bills: each one cleared was shown cleared on a screen, each one joined
    // into another was the bill a join read on the table it joined (a table
    // it read as free takes nobody's bill).
    for (const QString& bill : serverdb::rows(server.dbPath(), "SELECT id FROM bill WHERE status = 'cleared'"))
        if (!clearedSeen.contains(bill)) {
            ++closedUnseen;
            fault(QStringLiteral("bill %1 cleared though no screen showed it cleared").arg(bill));
        }
    for (const QString& row :
         serverdb::rows(server.dbPath(), "SELECT id || '|' || joined_into FROM bill WHERE status = 'joined'"))
        if (!joinRead.contains(row.section(u'|', 0, 0))) {
            ++closedUnseen;
            fault(QStringLiteral("bill %1 joined into %2 though no join read it on its table")
                      .arg(row.section(u'|', 0, 0), row.section(u'|', 1, 1)));
        }
    // Each reservation imported: marked arrived on one bill, each of its
    // dishes a line of the table once, from the tablet that imported it.
    for (const auto& [id, im] : imports) {
        t = &tablets[im.shownBy >= 0 ? im.shownBy : (im.tried[A] ? A : B)];
        Tally& tl = t->tally.imports;
        const int opened = sql("SELECT COUNT(*) FROM bill WHERE reservation_id = ?", {id}).toInt();
        const QString status =
            sql("SELECT status || '|' || IFNULL(bill_id, '') FROM reservation WHERE id = ?", {id});
        const int reserved =
            sql("SELECT COUNT(*) FROM reservation_dish WHERE reservation_id = ?", {id}).toInt();
        int landed = 0;
        for (const auto& [remark, l] : lines)
            for (const QString& prefix : im.remarks)
                landed += !prefix.isEmpty() && remark.startsWith(prefix + u'.');
        if (opened > 1 || landed > reserved) {
            ++tl.twice;
            fault(QStringLiteral("reservation %1: %2 bills opened, %3 of its %4 dishes on the tables")
                      .arg(id)
                      .arg(opened)
                      .arg(landed)
                      .arg(reserved));
        } else if (!im.shown || !status.startsWith(QLatin1String("arrived|")) || landed < reserved) {
            if (!im.shown && !status.startsWith(QLatin1String("arrived|")) && landed == 0)
                continue; // refused
            ++tl.lost;
            fault(QStringLiteral("reservation %1 (%2) imported: %3 bills opened, %4 of its %5 dishes shown")
                      .arg(id, status)
                      .arg(opened)
                      .arg(landed)
                      .arg(reserved));
        } else {
            ++tl.once;
        }
    }
    // Each booked table opened from the map: its reservation arrived, one
    // bill opened for it holding each of its dishes once.
    for (const auto& [id, o] : openings) {
        t = &tablets[o.shownBy >= 0 ? o.shownBy : (o.tried[A] ? A : B)];
        Tally& tl = t->tally.openings;
        const int opened = sql("SELECT COUNT(*) FROM bill WHERE reservation_id = ?", {id}).toInt();
        const QString status =
            sql("SELECT status || '|' || IFNULL(bill_id, '') FROM reservation WHERE id = ?", {id});
        const int reserved =
            sql("SELECT COUNT(*) FROM reservation_dish WHERE reservation_id = ?", {id}).toInt();
        int stored = 0;
        for (const QString& line : o.stored)
            stored += sql("SELECT COUNT(*) FROM line WHERE id = ?", {line}).toInt();
        if (opened > 1 || stored > reserved) {
            ++tl.twice;
            fault(QStringLiteral("booked table opened for %1: %2 bills, %3 of its %4 dishes")
                      .arg(id)
                      .arg(opened)
                      .arg(stored)
                      .arg(reserved));
        } else if (!o.shown || !status.startsWith(QLatin1String("arrived|")) || stored < reserved) {
            ++tl.lost;
            fault(QStringLiteral("booked table opened for %1 (%2, shown %3): %4 bills, %5 of its %6 dishes")
                      .arg(id, status, o.shown ? QStringLiteral("yes") : QStringLiteral("no"))
                      .arg(opened)
                      .arg(stored)
                      .arg(reserved));
        } else {
            ++tl.once;
        }
    }
    t = &tablets[A];
    // A print or a discount of a bill both tablets tried counts among the
    // writes of each: either may be the one whose try stored it.
    const auto credit = [&](unsigned by, Tally Tallies::*kind, const Tally& outcome) {
        for (int i : {A, B})
            if (by & (1u << i)) {
                Tally& tl = tablets[i].tally.*kind;
                tl.once += outcome.once;
                tl.lost += outcome.lost;
                tl.twice += outcome.twice;
            }
    };
    for (const auto& [key, c] : prints) {
        Tally outcome;
        judge(outcome,
              sql("SELECT COUNT(*) FROM print_job WHERE bill_id = ? AND kind = ?", {key.first, key.second}).toInt(),
              std::min(c.shown, 1), c.tries, c.triedHealed, QStringLiteral("a %1 of bill %2").arg(key.second, key.first));
        credit(c.by, &Tallies::prints, outcome);
    }
    for (const auto& [table, c] : calls)
        judge(writes.calls, sql("SELECT COUNT(*) FROM waiter_call WHERE desk_id = ?", {table}).toInt(), 0,
              c.tries, c.triedHealed, QStringLiteral("a waiter call from %1").arg(table));
    for (const auto& [bill, d] : discounts) {
        const QStringList held = sql("SELECT IFNULL(discount_id, '') || '|' || CAST(discount_amount AS INTEGER) "
                                     "FROM bill WHERE id = ?",
                                     {bill})
                                     .split(u'|');
        Tally discountTally;
        if (d.templates.contains(held.value(0)) && d.amounts.contains(held.value(1).toInt())) {
            ++discountTally.once;
        } else {
            ++discountTally.lost;
            fault(QStringLiteral("bill %1 holds the discount %2 %3, the screen showed or the waiter tried %4 and %5")
                      .arg(bill, held.value(0), held.value(1), QStringList(d.templates.values()).join(u','))
                      .arg(d.amounts.size()));
        }
        credit(d.by, &Tallies::discounts, discountTally);
    }

    // The writes each tablet makes, by kind.
    auto written = [](const Tallies& tl, int index) {
        std::vector<std::pair<const char*, const Tally*>> out = {{"lines", &tl.lines},
                                                                 {"table changes", &tl.changes},
                                                                 {"clears", &tl.clears},
                                                                 {"joins", &tl.joins},
                                                                 {"imports", &tl.imports},
                                                                 {"pastes", &tl.pastes},
                                                                 {"guest counts", &tl.guests},
                                                                 {"booked tables opened", &tl.openings}};
        out.insert(out.begin() + 1, {{"returns", &tl.returns}, {"gifts", &tl.gifts}});
        out.insert(out.end(), {{"prints", &tl.prints}, {"discounts", &tl.discounts}});
        if (index == A)
            out.insert(out.begin() + 3, {{"weighings", &tl.weighings},
                                         {"hastenings", &tl.hastenings},
                                         {"marks as served", &tl.served},
                                         {"waiter calls", &tl.calls}});
        return out;
    };
    // The round reaches every kind of write and of stop: what a run leaves
    // out it could never catch.
    for (Tablet& tb : tablets) {
        QStringList hows = {"idle", "after the server acted", "in a save"};
        if (tb.index == A) {
            hows << "before the files of a paste"
                 << "between the waiters file and the order file"
                 << "after the order file"
                 << "before the server acted";
            for (int j = 0; j < int(Job::None); ++j)
                if (filesOf[j] > 0) hows << beforeFilesOf(Job(j));
        }
        for (const QString& how : hows)
            EXPECT_GT(tb.stops[how], 0)
                << "tablet " << qPrintable(tb.name) << ": no stop " << qPrintable(how);
        for (const auto& [name, tally] : written(tb.tally, tb.index))
            EXPECT_GT(tally->once + tally->lost + tally->twice, 0)
                << "tablet " << qPrintable(tb.name) << ": no write judged among the " << name;
    }
    for (int j = 0; j < int(Job::None); ++j) {
        EXPECT_TRUE(ranUnstopped[j]) << "no " << kJobNames[j] << " ran unstopped";
        for (int k = 1; k <= std::min(filesOf[j], fewestFiles[j]); ++k)
            EXPECT_TRUE(fileStopsHit.count({j, k}))
                << "no stop before file " << k << " of a " << kJobNames[j];
    }
    for (const Damage d : {Damage::OrderFile, Damage::Journal, Damage::Note})
        EXPECT_TRUE(damagesDone.count(int(d))) << "no damaged file of kind " << int(d);
    for (const auto& [op, cut] : kCutIns)
        EXPECT_TRUE(cutInsReached.count(cutKey(op, cut)))
            << "no cut-in of kind " << int(cut) << " into operation " << int(op);
    EXPECT_GT(serverRestarts, 0) << "the server was never started again";
    EXPECT_GT(answersAged, 0) << "no answers aged out";
    EXPECT_GT(answersTrimmed, 0) << "no answers trimmed";
    EXPECT_GT(keyringsLost, 0) << "no keyring lost";
    EXPECT_GT(busy.holds(), 0) << "no request met a busy writer";
    EXPECT_GT(tablets[A].ops["second device"], 0) << "no second device";
    EXPECT_GT(tablets[A].ops["sessions expired"], 0) << "no session expired";
    for (Tablet& tb : tablets)
        EXPECT_GT(tb.ops["clear of a joined bill's table"], 0)
            << "tablet " << qPrintable(tb.name) << ": no clear of a joined bill's table";

    QStringList perTablet;
    for (Tablet& tb : tablets) {
        QStringList opText, stopText, writtenText;
        for (const auto& [name, n] : tb.ops)
            opText << QStringLiteral("%1 %2").arg(n).arg(name);
        for (const auto& [how, n] : tb.stops)
            stopText << QStringLiteral("%1 %2").arg(n).arg(how);
        for (const auto& [name, tally] : written(tb.tally, tb.index))
            writtenText << tally->text(name);
        perTablet
            << QStringLiteral(
                   "tablet %1: operations %2; faults %3 requests dropped, %4 replies dropped after the "
                   "server "
                   "acted, %5 replies delayed past the time limit, %6 connections closed mid-reply, %7 "
                   "requests that met a busy writer; %8 kills (%9); ")
                       .arg(tb.name, opText.join(QStringLiteral(", ")))
                       .arg(int(tb.faults[0]))
                       .arg(int(tb.faults[1]))
                       .arg(int(tb.faults[2]))
                       .arg(int(tb.faults[3]))
                       .arg(int(tb.faults[kWriterBusy]))
                       .arg(tb.kills)
                       .arg(stopText.join(QStringLiteral(", "))) +
                   QStringLiteral("%1 waiters files removed; ").arg(waitersRemoved[tb.index]) +
                   QStringLiteral(
                       "once/lost/twice: %1; not done (refused or not shown): %2 table changes, %3 "
                       "joins, %4 clears, %5 imports, %6 guest counts, %7 booked tables; unsent lines "
                       "%8 dropped at a clear, %9 moved with their party, ")
                       .arg(writtenText.join(QStringLiteral(", ")))
                       .arg(tb.tally.changesNotDone)
                       .arg(tb.tally.joinsNotDone)
                       .arg(tb.tally.clearsNotDone)
                       .arg(tb.tally.importsNotDone)
                       .arg(tb.tally.guestsNotDone)
                       .arg(tb.tally.openingsNotDone)
                       .arg(tb.tally.dropped)
                       .arg(tb.tally.moved) +
                   QStringLiteral("%1 dropped with a damaged file").arg(tb.tally.damaged);
    }
    const QString result =
        QStringLiteral("reliability seed %1, %2 steps (%3 in the round): ")
            .arg(seed)
            .arg(int(step))
            .arg(roundSteps) +
        perTablet.join(QStringLiteral("; ")) +
        QStringLiteral(
            "; %1 tables differ from the screens; %2 lines under another waiter, %3 edits lost, %4 "
            "unasked sends, %5 unsent lines gone, %6 lines on another party's bill, %7 bills closed "
            "that no screen closed; %8 unreadable files; %9 files damaged")
            .arg(tablesDiffer)
            .arg(wrongWaiter)
            .arg(editsLost)
            .arg(unaskedSends)
            .arg(vanished)
            .arg(wronglyBilled)
            .arg(closedUnseen)
            .arg(unreadableFiles)
            .arg(damagedFiles) +
        QStringLiteral("; the server started again %1 times, its writer held busy %2 times, a tablet's answers aged "
                       "out %3 and trimmed %4 times, %5 keyrings lost")
            .arg(serverRestarts)
            .arg(busy.holds())
            .arg(answersAged)
            .arg(answersTrimmed)
            .arg(keyringsLost);
    std::printf("%s\n", result.toUtf8().constData());
    trail.keep(result);
}
