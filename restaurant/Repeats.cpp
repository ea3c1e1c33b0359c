#include "Repeats.h"

#include "Bills.h"
#include "Message.h"
#include "TextUtil.h"

#include <QStringList>

#include <cmath>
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

Order::Order(Db& db, qint64 billId, QString waiterId, QString terminal)
    : m_db(db), m_billId(billId), m_waiterId(std::move(waiterId)), m_terminal(std::move(terminal)) {}

void Order::name(int row, const QString& uid, const QString& dishId) {
    const qint64 uidNum = Bills::uidNumber(uid);
    if (uidNum < 0) return;
    const QString number = uid + u'|' + dishId;
    // Both rows would stand for one line: the second would pass for a repeat
    // of the first and be lost.
    if (m_numbers.contains(number))
        throw Refusal(QStringLiteral("单号 %1 在这次送单中出现了两次，未能收下：请重新送单").arg(uid));
    m_numbers.insert(number);
    // The line of the same dish, else the first: chosen here, since an
    // ORDER BY would cost SQLite a sorter for every order's row.
    Stmt s = m_db.prepare("SELECT id, dish_id = ? FROM line WHERE entered_by = ? AND terminal = ? AND uid_num = ?");
    s.args(dishId, m_waiterId, m_terminal, uidNum);
    qint64 found = 0;
    bool sameDish = false;
    while (s.step()) {
        const qint64 id = s.integer(0);
        const bool same = s.integer(1) != 0;
        if (!found || (same && !sameDish) || (same == sameDish && id < found)) {
            found = id;
            sameDish = same;
        }
    }
    if (!found) return;
    m_ofRow.insert(row, found);
    m_taken.insert(found);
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

bool returnedBefore(Db& db, const Key& key, qint64 lineId, double qty, const std::function<QString()>& dishName) {
    const qint64 uidNum = Bills::uidNumber(key.uid);
    if (uidNum < 0) return false;
    Stmt s = db.prepare("SELECT qty FROM line_return WHERE waiter_id = ? AND terminal = ? AND uid_num = ? "
                        "AND line_id = ?");
    s.args(key.waiterId, key.terminal, uidNum, lineId);
    if (!s.step()) return false;
    if (std::abs(s.real(0) - qty) > kEpsilon)
        throw Refusal(QStringLiteral("%1 的退菜（单号 %2）上次退了 %3，这次是 %4：请刷新后再退")
                          .arg(dishName(), key.uid, TextUtil::fmtNum(s.real(0)), TextUtil::fmtNum(qty)));
    return true;
}

qint64 nextLineNumber(Db& db, const QString& staffId) {
    Stmt s = db.prepare("SELECT MAX(IFNULL((SELECT MAX(uid_num) FROM line WHERE entered_by = ?1), 0), "
                        "IFNULL((SELECT MAX(uid_num) FROM line_return WHERE waiter_id = ?1), 0))");
    s.bind(1, staffId);
    return (s.step() ? s.integer(0) : 0) + 1;
}

} // namespace Repeats
