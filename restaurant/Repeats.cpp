#include "Repeats.h"

#include "Bills.h"
#include "Message.h"
#include "TextUtil.h"

#include <QStringList>

#include <cmath>
#include <optional>
#include <utility>

namespace Repeats {
namespace {

// The uid of a row the tablet suspects the server holds already.
constexpr const char* kRepeatGuess = "-2";

QString fieldName(LineMatch::Field f) {
    using F = LineMatch::Field;
    switch (f) {
    case F::Dish:
        return QStringLiteral("菜品");
    case F::Kind:
        return QStringLiteral("套餐或配菜");
    case F::Quantity:
        return QStringLiteral("数量");
    case F::SecondQuantity:
        return QStringLiteral("第二数量");
    case F::Weighed:
        return QStringLiteral("称重");
    case F::ServeType:
        return QStringLiteral("上菜方式");
    case F::Tastes:
        return QStringLiteral("口味");
    case F::Surcharge:
        return QStringLiteral("加价");
    case F::Unit:
        return QStringLiteral("单位");
    case F::Price:
        return QStringLiteral("价格");
    case F::Remark:
        return QStringLiteral("备注");
    }
    return QString();
}

} // namespace

qint64 lineNumber(const QString& uid, const std::function<QString()>& what) {
    if (uid.isEmpty()) return -1;
    for (const QChar c : uid)
        if (c < u'0' || c > u'9') return -1;
    bool ok = uid.size() <= 18;
    const qint64 n = ok ? uid.toLongLong(&ok) : 0;
    if (!ok || n > kLargestLineNumber)
        throw Refusal(QStringLiteral("%1的单号 %2 超出点菜机能给的范围（最大 %3），未能收下：请删除后重新点")
                          .arg(what(), uid.left(40))
                          .arg(kLargestLineNumber));
    return n;
}

TakenNumbers::TakenNumbers(QList<Row> rows, qint64 nextNumber)
    : Refusal([&] {
          QStringList named;
          for (const Row& r : rows) named << QStringLiteral("%1（菜品 %2）").arg(r.uid, r.dishId);
          return QStringLiteral("单号 %1已是本机标识下另一行菜品的单号（两台设备在用同一个本机标识？），"
                                "这次送单未收下：换新单号后重新送单")
              .arg(named.join(QStringLiteral("、")));
      }()),
      m_rows(std::move(rows)), m_next(nextNumber) {}

QByteArray TakenNumbers::reply() const {
    ReplyDoc doc;
    doc.add("result", QStringLiteral("error"));
    doc.add("describe", message());
    for (const Row& r : m_rows) {
        xmlNode* t = doc.add("taken");
        Xml::setAttr(t, "uid", r.uid);
        Xml::setAttr(t, "gds", r.dishId);
    }
    doc.add("dishcount", QString::number(m_next));
    // Not escaped: this reply is meant to be recognised as an error.
    return Xml::dump(doc.data()->doc);
}

LineMatch::Line ordered(const Bills::NewLine& n) {
    LineMatch::Line l;
    l.dishId = n.dishId;
    l.isSet = n.isSet;
    l.isMember = n.isMember;
    l.isAddOn = n.isAddOn;
    l.qty = n.qty;
    l.qty2 = n.qty2;
    l.varQty = n.varQty;
    l.serveType = n.serveType;
    l.tastes = n.tastes;
    l.tasteText = n.tasteText;
    l.surcharge = n.addAmount;
    l.unit = n.unit;
    l.price = n.price;
    l.remark = n.remark;
    return l;
}

LineMatch::Line storedLine(Db& db, qint64 lineId) {
    Stmt s = db.prepare(
        "SELECT dish_id, is_set, is_member, is_addon, ordered_qty, qty2, var_qty, serve_type, tastes, "
        "taste_text, add_amount, unit, price, remark, EXISTS (SELECT 1 FROM line_event e "
        "WHERE e.line_id = line.id AND e.kind = 'quantity') FROM line WHERE id = ?");
    s.bind(1, lineId);
    LineMatch::Line l;
    if (!s.step()) return l;
    l.dishId = s.text(0);
    l.isSet = s.integer(1) != 0;
    l.isMember = s.integer(2) != 0;
    l.isAddOn = s.integer(3) != 0;
    l.qty = s.real(4);
    l.qty2 = s.real(5);
    // A weighing makes the quantity exact: what the line was ordered as is unknown then.
    const bool weighed = s.integer(14) != 0;
    if (s.integer(6) != 0 || !weighed) l.varQty = s.integer(6) != 0;
    // A line given away since carries the gift's serving type.
    if (s.integer(7) != Bills::kGiftServeType) l.serveType = int(s.integer(7));
    l.tastes = s.text(8);
    l.tasteText = s.text(9);
    l.surcharge = s.real(10);
    l.unit = s.text(11);
    l.price = s.text(12);
    l.remark = s.text(13);
    return l;
}

Order::Order(Db& db, qint64 billId, QString waiterId, QString terminal, Session session)
    : m_db(db), m_billId(billId), m_waiterId(std::move(waiterId)), m_terminal(std::move(terminal)),
      m_session(std::move(session)) {}

void Order::name(int row, const QString& uid, const QString& dishId) {
    const qint64 uidNum = lineNumber(uid, [&] { return QStringLiteral("第 %1 行").arg(row + 1); });
    if (uidNum < 0) return;
    const QString number = uid + u'|' + dishId;
    // Both rows would stand for one line: the second would pass for a repeat
    // of the first and be lost.
    if (m_numbers.contains(number))
        throw Refusal(QStringLiteral("单号 %1 在这次送单中出现了两次，未能收下：请重新送单").arg(uid));
    m_numbers.insert(number);
    // A line is its waiter, tablet, number and dish, as the store's unique
    // key says: a line of another dish under the number is another line (a
    // tablet sending a line whose numbering waiter it lost guesses the
    // sender, whose own number it may be).
    Stmt s = m_db.prepare("SELECT id, session IS NULL OR session = ? OR uid_num < ? FROM line WHERE entered_by = ? "
                          "AND terminal = ? AND uid_num = ? AND dish_id = ?");
    s.args(m_session.chain, m_session.nextLine, m_waiterId, m_terminal, uidNum, dishId);
    if (!s.step()) return;
    // A line another session stored since its login: another device's.
    if (s.integer(1) == 0) {
        m_takenNumbers << TakenNumbers::Row{uid, dishId};
        return;
    }
    const qint64 found = s.integer(0);
    m_ofRow.insert(row, found);
    m_taken.insert(found);
}

void Order::refuseTaken() const {
    if (!m_takenNumbers.isEmpty()) throw TakenNumbers(m_takenNumbers, nextLineNumber(m_db, m_waiterId));
}

qint64 Order::repeated(int row, const QString& uid, const LineMatch::Line& line, const QString& dishName) {
    if (Bills::uidNumber(uid) >= 0) {
        const qint64 id = m_ofRow.value(row, 0);
        if (!id) return 0;
        const QList<LineMatch::Field> differs = LineMatch::differences(storedLine(m_db, id), line);
        if (!differs.isEmpty()) {
            QStringList names;
            for (LineMatch::Field f : differs)
                names << fieldName(f);
            throw Refusal(
                QStringLiteral(
                    "%1（单号 %2）上次送单已收到，这次的%3与上次不同，未能收下：请删除这道菜后重新点菜")
                    .arg(dishName, uid, names.join(QStringLiteral("、"))));
        }
        return id;
    }
    if (uid != QLatin1String(kRepeatGuess)) return 0;
    // The tablet suspects it sent the line before: it did when the bill holds
    // a line of its own like it that nothing else of this request stands for.
    Stmt s = m_db.prepare("SELECT id FROM line WHERE bill_id = ? AND terminal = ? AND dish_id = ? "
                          "AND (uid_num IS NOT NULL OR uid = ?) ORDER BY id");
    s.args(m_billId, m_terminal, line.dishId, QString::fromLatin1(kRepeatGuess));
    QList<qint64> candidates;
    while (s.step())
        candidates << s.integer(0);
    for (qint64 id : std::as_const(candidates)) {
        if (m_taken.contains(id) || !LineMatch::same(storedLine(m_db, id), line)) continue;
        m_taken.insert(id);
        return id;
    }
    return 0;
}

namespace {

// The return booked under the key's number, and whether the session could
// have booked it: its own, or one booked before its login.
struct BookedReturn {
    double qty = 0;
    bool own = false;
};
std::optional<BookedReturn> bookedReturn(Db& db, const Key& key, qint64 uidNum, qint64 lineId,
                                         const Session& session) {
    Stmt s = db.prepare("SELECT qty, session IS NULL OR session = ? OR uid_num < ? FROM line_return "
                        "WHERE waiter_id = ? AND terminal = ? AND uid_num = ? AND line_id = ?");
    s.args(session.chain, session.nextLine, key.waiterId, key.terminal, uidNum, lineId);
    if (!s.step()) return std::nullopt;
    return BookedReturn{s.real(0), s.integer(1) != 0};
}

} // namespace

bool returnTaken(Db& db, const Key& key, qint64 lineId, const Session& session) {
    const qint64 uidNum = Bills::uidNumber(key.uid);
    if (uidNum < 0) return false;
    const std::optional<BookedReturn> booked = bookedReturn(db, key, uidNum, lineId, session);
    return booked && !booked->own;
}

bool returnedBefore(Db& db, const Key& key, qint64 lineId, double qty, const std::function<QString()>& dishName,
                    const Session& session) {
    const qint64 uidNum = lineNumber(key.uid, [&] { return dishName() + QStringLiteral(" 的退菜"); });
    if (uidNum < 0) return false;
    const std::optional<BookedReturn> booked = bookedReturn(db, key, uidNum, lineId, session);
    if (!booked || !booked->own) return false;
    if (std::abs(booked->qty - qty) > kEpsilon)
        throw Refusal(QStringLiteral("%1 的退菜（单号 %2）上次退了 %3，这次是 %4：请刷新后再退")
                          .arg(dishName(), key.uid, TextUtil::fmtNum(booked->qty), TextUtil::fmtNum(qty)));
    return true;
}

qint64 nextLineNumber(Db& db, const QString& staffId) {
    // A number beyond a tablet's stored by an older server would hold every
    // tablet of the waiter at the top of its count.
    Stmt s = db.prepare("SELECT MAX(IFNULL((SELECT MAX(uid_num) FROM line WHERE entered_by = ?1 AND uid_num <= ?2), 0), "
                        "IFNULL((SELECT MAX(uid_num) FROM line_return WHERE waiter_id = ?1 AND uid_num <= ?2), 0))");
    s.bind(1, staffId).bind(2, kLargestLineNumber);
    return (s.step() ? s.integer(0) : 0) + 1;
}

} // namespace Repeats
