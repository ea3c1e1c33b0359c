#include "Repeats.h"

#include "Bills.h"
#include "Message.h"
#include "TextUtil.h"

#include <QStringList>

#include <cmath>

namespace Repeats {
namespace {

// The uid of a row the tablet suspects the server holds already.
constexpr const char* kRepeatGuess = "-2";

} // namespace

qint64 orderedBefore(Db& db, const Key& key, const Ordered& o, const QString& dishName,
                     const std::function<qint64()>& billId) {
    const qint64 uidNum = Bills::uidNumber(key.uid);
    if (uidNum >= 0) {
        Stmt s = db.prepare("SELECT id, dish_id, ordered_qty, serve_type, tastes, taste_text, add_amount, unit FROM line "
                            "WHERE entered_by = ? AND terminal = ? AND uid_num = ? ORDER BY dish_id = ? DESC, id LIMIT 1");
        s.args(key.waiterId, key.terminal, uidNum, o.dishId);
        if (s.step()) {
            QStringList differs;
            if (s.text(1) != o.dishId) differs << QStringLiteral("菜品");
            if (std::abs(s.real(2) - o.qty) > kEpsilon) differs << QStringLiteral("数量");
            const int storedType = int(s.integer(3));
            if (storedType != o.serveType && storedType != Bills::kGiftServeType)
                differs << QStringLiteral("上菜方式");
            if (s.text(4) != o.tastes || s.text(5) != o.tasteText) differs << QStringLiteral("口味");
            if (std::abs(s.real(6) - o.addAmount) > kEpsilon) differs << QStringLiteral("加价");
            if (s.text(7) != o.unit) differs << QStringLiteral("单位");
            if (!differs.isEmpty())
                throw Refusal(
                    QStringLiteral("%1（单号 %2）上次送单已收到，这次的%3与上次不同，未能收下：请删除这道菜后重新点菜")
                        .arg(dishName, key.uid, differs.join(QStringLiteral("、"))));
            return s.integer(0);
        }
    }
    if (key.uid != QLatin1String(kRepeatGuess)) return 0;
    // The tablet suspects the line was stored before: it is when the bill
    // holds the same dish ordered in the same quantity.
    Stmt s = db.prepare("SELECT id FROM line WHERE bill_id = ? AND dish_id = ? AND abs(ordered_qty - ?) < 1e-6 "
                        "ORDER BY id LIMIT 1");
    s.args(billId(), o.dishId, o.qty);
    return s.step() ? s.integer(0) : 0;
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
