// Order lines: ordering ("adddish"), returning ("deldish"), changing the
// quantity of a sent line, hastening and serving, and giving a dish free.
//
// A request that arrives a second time, after its reply was lost, stores
// nothing new: Repeats recognises its lines and returns.
#include "Handlers.h"

#include "Bills.h"
#include "MenuGroups.h"
#include "PriceCheck.h"
#include "Repeats.h"
#include "ServingType.h"
#include "StrictNumber.h"
#include "TextUtil.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstring>

using namespace Bills;

namespace {

constexpr int kMaxRowsPerRequest = 500;

using Kind = NumberLimits::Kind;

// How a refusal names a field of the request's n-th line. Made for every
// number of every line, refused or not: put together in one block.
QString lineField(int n, const QString& dish, const char* field) {
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, n);
    QString out;
    out.reserve(dish.size() + qsizetype(std::strlen(field)) + 24);
    out.append(u"第 ").append(QLatin1StringView(digits, written.ptr - digits)).append(u" 行 ").append(dish);
    out.append(u" 的").append(QString::fromUtf8(field));
    return out;
}

constexpr int kSetDish = 1;      // dish flag: a set meal
constexpr int kAddOnsDish = 128; // dish flag: its methods may be dishes, ordered as add-on lines

// A set meal of the menu that comes with dishes of its own: one that is no
// add-on dish (the tablets order that one as a dish with add-on lines) and
// whose set table names dishes.
bool setOfDishes(Db& db, const Bills::Dish& dish) {
    if (!(dish.flags & kSetDish) || (dish.flags & kAddOnsDish)) return false;
    Stmt s = db.prepare("SELECT 1 FROM set_group WHERE set_id = ? LIMIT 1");
    s.bind(1, dish.id);
    return s.step();
}

[[noreturn]] void refuseBareSet(int n, const QString& dish) {
    throw Refusal(QStringLiteral("第 %1 行 %2 是套餐，套餐内的菜品没有一起送来，未能收下：请删除这个套餐，"
                                 "再从菜单重新点")
                      .arg(n)
                      .arg(dish));
}

// What the request's n-th line cannot be on its own, and what the waiter does.
[[noreturn]] void refuseAlone(int n, const QString& dish, bool addOn) {
    if (addOn)
        throw Refusal(
            QStringLiteral("第 %1 行 %2 是配菜，没有跟在它的主菜后面送来，未能收下：请删除这道配菜，"
                           "在主菜的做法里重新选它")
                .arg(n)
                .arg(dish));
    throw Refusal(QStringLiteral("第 %1 行 %2 是套餐内的菜品，它的套餐没有一起送来，未能收下：请删除这道菜，"
                                 "再从菜单点整个套餐")
                      .arg(n)
                      .arg(dish));
}

struct StoredLine {
    qint64 id = 0, headId = 0;
    QString dishId;
    double qty = 0;
    int state = Waiting, serveType = 0;
    bool isSet = false;
    bool isMember = false; // a set's dish or an add-on line (a head is stored with the flag too)
    bool varQty = false;   // sold by weight, its quantity provisional until weighed
};

std::optional<StoredLine> lineOfBill(Db& db, qint64 lineId, qint64 billId) {
    Stmt s = db.prepare("SELECT id, IFNULL(head_id, 0), dish_id, qty, state, serve_type, is_set, is_member, var_qty "
                        "FROM line WHERE id = ? AND bill_id = ?");
    s.args(lineId, billId);
    if (!s.step()) return std::nullopt;
    return StoredLine{s.integer(0),       s.integer(1),       s.text(2),          s.real(3),         int(s.integer(4)),
                      int(s.integer(5)), s.integer(6) != 0, s.integer(7) != 0, s.integer(8) != 0};
}

// Why the weighing request may not change the line's quantity ("" when it
// may): only a dish sold by weight whose quantity is still provisional is
// weighed. Any other change of a sent line goes by a return or a new line,
// which keep their records.
QString whyNotWeighed(const StoredLine& l, const QString& name) {
    if (l.state == Void) return QStringLiteral("%1 已退，不能称重").arg(name);
    if (l.serveType == kGiftServeType) return QStringLiteral("%1 已赠送，不能再称重改数量").arg(name);
    if (l.isSet) return QStringLiteral("%1 是套餐或带配菜的菜品，不能称重改数量：请退菜或加点").arg(name);
    if (l.headId || l.isMember) return QStringLiteral("%1 是套餐内的菜品或配菜，不能称重改数量").arg(name);
    if (!l.varQty) return QStringLiteral("%1 不是待称重的菜品，不能修改数量：请退菜或加点").arg(name);
    return QString();
}

StoredLine requireLine(Db& db, qint64 lineId, qint64 billId) {
    auto l = lineOfBill(db, lineId, billId);
    if (!l) throw Refusal(QStringLiteral("菜品记录 %1 不在本桌账单中，请刷新").arg(lineId));
    return *l;
}

StoredLine requireLine(Db& db, const QString& lineId, qint64 billId) {
    return requireLine(db, StrictNumber::recordId(lineId, QStringLiteral("菜品记录号")), billId);
}

void recordEvent(Context& ctx, qint64 lineId, qint64 billId, const char* kind, const QString& code,
                 const QString& message, double qty, const QString& waiterId) {
    Stmt s = ctx.db().prepare("INSERT INTO line_event (line_id, bill_id, kind, code, message, qty, waiter_id, terminal, at) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, lineId).bind(2, billId).bind(3, kind).bind(4, code).bind(5, message).bind(6, qty);
    s.bind(7, waiterId).bind(8, ctx.req.uid).bind(9, ctx.timestamp()).run();
}

// Takes q off a line; a line with nothing left is void. A line still held
// back was never cooked, so its portions go back to a dish that is counted.
void applyReturn(Context& ctx, const StoredLine& l, double q, const QString& reason, const QString& uid,
                 const QString& waiterId) {
    Stmt u = ctx.db().prepare("UPDATE line SET qty = max(0, qty - ?1), "
                            "state = CASE WHEN qty - ?1 <= 1e-6 THEN 4 ELSE state END WHERE id = ?2");
    u.args(q, l.id).run();
    Stmt r = ctx.db().prepare("INSERT INTO line_return (line_id, qty, reason, waiter_id, terminal, uid, uid_num, at) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    r.bind(1, l.id).bind(2, q).bind(3, reason).bind(4, waiterId).bind(5, ctx.req.uid).bind(6, uid);
    const qint64 n = uidNumber(uid);
    if (n >= 0)
        r.bind(7, n);
    else
        r.bindNull(7);
    r.bind(8, ctx.timestamp()).run();
    if (l.state == Held) {
        if (auto dish = findDish(ctx.db(), l.dishId)) takeFromSellout(ctx.db(), *dish, -q);
    }
}

} // namespace

Answer Handlers::addDish(Context& ctx) {
    const QString waiterId = ctx.req.param("waiterid");
    ctx.requireLogin(waiterId);
    const QList<const Xml::ReadNode*> rows = Xml::children(Xml::child(ctx.req.data, "detail"), "row");
    if (rows.size() > kMaxRowsPerRequest) throw Refusal(QStringLiteral("一次点菜不能超过 %1 行").arg(kMaxRowsPerRequest));

    ChangeTxn txn(ctx);
    // Also a request of repeats only: a closed table or a bill it does not
    // hold stores nothing, and the tablet must hear so.
    const Bill b = requireOpenBill(ctx.db(), ctx.req.param("deskid"), ctx.req.param("consumeid"));
    Repeats::Order order(ctx.db(), b.id, waiterId, ctx.req.uid, ctx.sessionHash(), ctx.sessionNextLine());
    for (int i = 0; i < rows.size(); ++i)
        if (TextUtil::doubleValue(Xml::attr(rows[i], "qty")) > 0)
            order.name(i, Xml::attr(rows[i], "uid"), Xml::attr(rows[i], "gds"));
    order.refuseTaken();

    qint64 lastHead = 0; // the set or add-on dish that the following members belong to
    // A set stored new by this request waits for a dish of its own to follow it.
    struct {
        int n = 0;
        QString name;
        qint64 id = 0;
    } bareSet;
    const auto setWithoutDishes = [&] {
        if (bareSet.id) refuseBareSet(bareSet.n, bareSet.name);
    };
    for (int i = 0; i < rows.size(); ++i) {
        const Xml::ReadNode* row = rows[i];
        const int n = i + 1;
        const QString uid = Xml::attr(row, "uid");
        const QString dishId = Xml::attr(row, "gds");
        const bool isSet = Xml::attr(row, "Set") == QLatin1String("1");
        const bool isMember = Xml::hasAttr(row, "Exp") && !isSet;
        const bool isAddOn = Xml::attr(row, "AddOn") == QLatin1String("1");
        const std::optional<Dish> dish = findDish(ctx.db(), dishId);
        const QString dishName = dish ? dish->name : dishId;
        // Every number of every line is read whole before a line is skipped or stored.
        const double qty =
            StrictNumber::read(Xml::attr(row, "qty"), Kind::Quantity, lineField(n, dishName, "数量"));
        const int serveType = int(StrictNumber::read(Xml::attr(row, "chucfs"), Kind::Count,
                                                     lineField(n, dishName, "上菜方式"), false, 0.0));
        const double qty2 = StrictNumber::read(Xml::attr(row, "qty2"), Kind::Quantity,
                                               lineField(n, dishName, "第二数量"), false, 0.0);
        // A member's Exp: "1" for the head sent just before it, else the head's line id.
        const QString exp = Xml::attr(row, "Exp");
        const qint64 expLine = exp.isEmpty() || exp == QLatin1String("1")
                                   ? 0
                                   : StrictNumber::recordId(exp, lineField(n, dishName, "所属套餐"));
        // A line that is no member ends the group before it.
        if (!isMember) setWithoutDishes();
        if (!isSet && !isMember) lastHead = 0;
        if (qty == 0) {
            if (isSet) lastHead = 0;
            continue;
        }
        if (!dish) throw Refusal(QStringLiteral("菜品 %1 不存在，请先同步数据").arg(dishId));
        const double addAmount =
            PriceCheck::surcharge(*dish, Xml::attr(row, "addamt"), lineField(n, dishName, "加价"));

        NewLine l;
        l.billId = b.id;
        l.dishId = dish->id;
        l.isSet = isSet;
        l.isMember = Xml::hasAttr(row, "Exp");
        l.isAddOn = isAddOn;
        // What the line is in its group, as the menu says (MenuGroups).
        std::optional<MenuGroups::Head> head;
        std::optional<Dish> headDish;
        auto memberKind = MenuGroups::Member::Component;
        if (isMember) {
            // A set's dish comes with its set, an add-on behind its dish: in
            // this request, or named by the stored line id of the same bill.
            if (expLine) {
                const std::optional<StoredLine> stored = lineOfBill(ctx.db(), expLine, b.id);
                l.headId = stored && stored->isSet ? stored->id : 0;
            } else {
                l.headId = lastHead;
            }
            if (!l.headId) refuseAlone(n, dishName, isAddOn);
            if (l.headId == bareSet.id) bareSet = {};
            head = MenuGroups::head(ctx.db(), l.headId);
            headDish = head ? findDish(ctx.db(), head->dishId) : std::nullopt;
            if (!headDish) refuseAlone(n, dishName, isAddOn);
            memberKind = MenuGroups::memberOf(ctx.db(), *headDish, *dish, isAddOn);
        }
        l.qty = qty;
        l.qty2 = qty2;
        l.varQty = Xml::attr(row, "VarQty") == QLatin1String("1");
        l.tastes = Xml::attr(row, "tasteid");
        l.tasteText = Xml::attr(row, "taste");
        l.remark = Xml::attr(row, "dishremark");
        l.serveType = serveType;
        l.unit = Xml::attr(row, "danw");
        if (l.unit.isEmpty()) l.unit = dish->unit;
        const QString sentPrice = Xml::attr(row, "price");
        if (isMember) MenuGroups::checkMember(n, *dish, *headDish, memberKind);
        if (isMember)
            MenuGroups::checkPrice(n, *dish, *headDish, memberKind, sentPrice,
                                   PriceCheck::listedPrice(ctx.db(), *dish, l.unit).value_or(dish->price));
        const bool insideSet =
            isMember && memberKind == MenuGroups::Member::Component && PriceCheck::pricedSet(ctx.db(), l.headId);
        l.price = PriceCheck::unitPrice(ctx.db(), *dish, l.unit, sentPrice, insideSet);
        l.addAmount = addAmount;
        l.waiterId = b.waiterId;
        l.enteredBy = waiterId;
        l.uid = uid;

        // Already stored from an earlier copy of this request?
        if (const qint64 existing = order.repeated(i, uid, Repeats::ordered(l), dish->name)) {
            if (isSet) lastHead = existing;
            continue;
        }
        // The kitchen's marks and a gift's come by their own roads, a gift
        // with its reason and record; a new line never brings them.
        if (!ServingType::orderable(serveType))
            throw Refusal(
                QStringLiteral("第 %1 行 %2 的上菜方式 %3 不能用于新点的菜，未能收下：请删除这道菜后"
                               "重新点菜，赠菜请在送单后用赠送")
                    .arg(n)
                    .arg(dishName)
                    .arg(serveType));

        // A head is one the menu makes, and a member one its head may hold.
        if (isSet) MenuGroups::checkHead(ctx.db(), n, *dish, isAddOn);
        if (isMember) MenuGroups::checkHeadKept(n, *dish, *headDish, *head);

        // A set meal is ordered as a set, and its dishes follow it.
        const bool withDishes = setOfDishes(ctx.db(), *dish);
        if (withDishes && !isSet) refuseBareSet(n, dishName);

        const qint64 id = insertLine(ctx, *dish, l);
        order.stored(id);
        if (isSet) {
            lastHead = id;
            if (withDishes) bareSet = {n, dishName, id};
        }
    }
    setWithoutDishes();
    requireHoldable(ctx.db(), b, QStringLiteral("点菜"));
    txn.commit();
    return {ReplyDoc::ok()};
}

Answer Handlers::delDish(Context& ctx) {
    const QString waiterId = ctx.req.param("waiterid");
    ctx.requireLogin(waiterId);
    const QList<const Xml::ReadNode*> rows = Xml::children(Xml::child(ctx.req.data, "detail"), "xiaofmx");
    if (rows.size() > kMaxRowsPerRequest) throw Refusal(QStringLiteral("一次退菜不能超过 %1 行").arg(kMaxRowsPerRequest));

    ChangeTxn txn(ctx);
    const Bill bill = requireOpenBill(ctx.db(), ctx.req.param("deskid"), ctx.req.param("consumeid"));
    // Every line's quantity and record is read whole first: a line sent with
    // nothing to return (0) is skipped, a positive one is no return.
    struct Row {
        const Xml::ReadNode* x;
        double q = 0; // the quantity to take off
        qint64 lineId = 0;
    };
    QList<Row> toReturn;
    QSet<qint64> named;
    int n = 0;
    for (const Xml::ReadNode* x : rows) {
        ++n;
        const QString dishId = Xml::childText(x, "dishid");
        const QString qtyText = Xml::childText(x, "qty");
        const double sent =
            StrictNumber::read(qtyText, Kind::Quantity, lineField(n, dishId, "退菜数量"), true);
        if (sent > 0)
            StrictNumber::refuse(lineField(n, dishId, "退菜数量"), qtyText,
                                 QStringLiteral("退菜数量应为负数"));
        const QString idText = Xml::childText(x, "xiaofmxid");
        if (sent == 0 && idText.isEmpty()) continue;
        const qint64 lineId = StrictNumber::recordId(idText, lineField(n, dishId, "菜品记录号"));
        named.insert(lineId);
        if (-sent > Repeats::kEpsilon) toReturn << Row{x, -sent, lineId};
    }

    QHash<qint64, double> held; // each line's quantity before this request
    for (const Row& r : toReturn) {
        const Xml::ReadNode* x = r.x;
        const double q = r.q;
        const StoredLine line = requireLine(ctx.db(), r.lineId, bill.id);
        if (!held.contains(line.id)) held.insert(line.id, line.qty);
        const QString uid = Xml::childText(x, "uid");
        const auto dishName = [&] {
            const std::optional<Dish> dish = findDish(ctx.db(), line.dishId);
            return dish ? dish->name : line.dishId;
        };
        if (Repeats::returnedBefore(ctx.db(), {waiterId, ctx.req.uid, uid}, line.id, q, dishName)) continue;
        // The quantity the tablet showed when the waiter chose the return: a
        // line weighed, returned or given elsewhere since would be returned
        // from a quantity nobody saw, so the tablet reads the table first.
        if (const QString expect = Xml::childText(x, "expectqty"); !expect.isEmpty()) {
            const double shown = StrictNumber::read(expect, Kind::Quantity, QStringLiteral("退菜时的数量"), true);
            if (std::abs(shown - held.value(line.id)) > Repeats::kEpsilon)
                throw Refusal(QStringLiteral("%1 的数量已是 %2，不是 %3：本次未退，请看过刷新后的数量再退菜")
                                  .arg(dishName(), TextUtil::fmtNum(held.value(line.id)), TextUtil::fmtNum(shown)));
        }
        if (q > line.qty + Repeats::kEpsilon) {
            const std::optional<Dish> dish = findDish(ctx.db(), line.dishId);
            const QString name = dish ? dish->name : line.dishId;
            throw Refusal(QStringLiteral("%1 退菜数量 %2 超过剩余数量 %3")
                              .arg(name, TextUtil::fmtNum(q), TextUtil::fmtNum(line.qty)));
        }
        const QString reason = Xml::childText(x, "dishremark");
        applyReturn(ctx, line, q, reason, uid, waiterId);
        // The members of a returned set or add-on dish go with it in proportion,
        // unless the tablet named them itself.
        if (line.isSet && line.qty > 0) {
            Stmt m = ctx.db().prepare("SELECT id FROM line WHERE head_id = ? AND state <> 4");
            m.bind(1, line.id);
            QList<qint64> members;
            while (m.step()) members << m.integer(0);
            for (qint64 id : members) {
                if (named.contains(id)) continue;
                const StoredLine member = *lineOfBill(ctx.db(), id, bill.id);
                applyReturn(ctx, member, member.qty * q / line.qty, reason, QString(), waiterId);
            }
        }
    }
    txn.commit();
    return {ReplyDoc::ok()};
}

Answer Handlers::modifyQty(Context& ctx) {
    const QString waiterId = ctx.req.param("waiterid");
    ctx.requireLogin(waiterId);
    const QString qtyText = ctx.req.param("param2");
    const double qty = StrictNumber::read(qtyText, Kind::Quantity, QStringLiteral("数量"));
    if (qty <= 0) StrictNumber::refuse(QStringLiteral("数量"), qtyText, QStringLiteral("应大于 0"));
    ChangeTxn txn(ctx);
    const Bill bill = requireOpenBill(ctx.db(), ctx.req.param("deskid"), ctx.req.param("consumeid"));
    const StoredLine line = requireLine(ctx.db(), ctx.req.param("param1"), bill.id);
    const std::optional<Dish> dish = findDish(ctx.db(), line.dishId);
    if (const QString why = whyNotWeighed(line, dish ? dish->name : line.dishId); !why.isEmpty())
        throw Refusal(why);
    if (dish) takeFromSellout(ctx.db(), *dish, qty - line.qty);
    // A weighed quantity is exact from now on.
    Stmt u = ctx.db().prepare("UPDATE line SET qty = ?, var_qty = 0 WHERE id = ?");
    u.args(qty, line.id).run();
    recordEvent(ctx, line.id, bill.id, "quantity", QString(), TextUtil::fmtNum(line.qty), qty, waiterId);
    txn.commit();
    return {ReplyDoc::ok()};
}

Answer Handlers::hasten(Context& ctx) {
    const QString waiterId = ctx.req.param("waiterid");
    ctx.requireLogin(waiterId);
    const QString type = ctx.req.param("type");
    ChangeTxn txn(ctx);
    const Bill bill = requireOpenBill(ctx.db(), ctx.req.param("deskid"));
    const StoredLine line = requireLine(ctx.db(), ctx.req.param("xiaofmxid"), bill.id);
    const QString dishId = ctx.req.param("caipid");
    if (!dishId.isEmpty() && dishId != line.dishId) throw Refusal(QStringLiteral("菜品不符，请刷新"));
    if (line.state == Void) throw Refusal(QStringLiteral("已退的菜品不能催菜"));
    const char* kind = "hasten";
    int state = line.state;
    if (type == QLatin1String("2")) {
        // The fixed kind "2" marks a line as served.
        kind = "serve";
        state = Served;
    } else if (line.state == Held) {
        kind = "release"; // a held line goes to the kitchen when it is asked for
        state = Waiting;
    }
    Stmt u = ctx.db().prepare("UPDATE line SET state = ? WHERE id = ?");
    u.args(state, line.id).run();
    recordEvent(ctx, line.id, bill.id, kind, type, ctx.req.param("msg"), line.qty, waiterId);
    txn.commit();
    return {ReplyDoc::ok()};
}

Answer Handlers::rebateDish(Context& ctx) {
    const QString waiterId = ctx.req.param("waiterid");
    ctx.requireLogin(waiterId);
    const QString qtyText = ctx.req.param("qty");
    const double qty = StrictNumber::read(qtyText, Kind::Quantity, QStringLiteral("赠送数量"));
    ChangeTxn txn(ctx);
    const Bill bill = requireOpenBill(ctx.db(), ctx.req.param("deskid"), ctx.req.param("consumeid"));
    const StoredLine line = requireLine(ctx.db(), ctx.req.param("param1"), bill.id);
    if (line.serveType == kGiftServeType) {
        // Given already: a repeat of this tablet's own gift by its waiter is
        // answered as done; any other is told who gave it and why, and
        // records nothing.
        Stmt g = ctx.db().prepare("SELECT e.terminal, e.waiter_id, e.code, ifnull(r.text, ''), ifnull(s.name, '') "
                                  "FROM line_event e LEFT JOIN reason r ON r.id = e.code "
                                  "LEFT JOIN staff s ON s.id = e.waiter_id "
                                  "WHERE e.line_id = ? AND e.kind = 'gift' ORDER BY e.id DESC LIMIT 1");
        g.args(line.id);
        const bool recorded = g.step();
        if (recorded && g.text(0) == ctx.req.uid && g.text(1) == waiterId) return {ReplyDoc::ok()};
        const std::optional<Dish> dish = findDish(ctx.db(), line.dishId);
        const QString name = dish ? dish->name : line.dishId;
        if (!recorded) throw Refusal(QStringLiteral("%1 已经赠送过：本次未再赠送").arg(name));
        const QString why = g.text(3).isEmpty() ? g.text(2) : g.text(3);
        const QString who = g.text(4).isEmpty() ? g.text(1) : g.text(4);
        throw Refusal(QStringLiteral("%1 已经赠送过（%2赠送，原因：%3）：本次未再赠送")
                          .arg(name, who, why.isEmpty() ? QStringLiteral("无") : why));
    }
    if (line.state == Void || line.state == Held) throw Refusal(QStringLiteral("该菜品不能赠送"));
    if (qty <= 0) throw Refusal(QStringLiteral("赠送数量无效：%1").arg(qtyText));
    // A line is given whole. A quantity other than the line's comes from a
    // tablet that has not seen a change (a weighing, a return): giving that
    // part, and again when the request is repeated, would give what nobody
    // chose, so the tablet reads the table again first.
    if (std::abs(qty - line.qty) > Repeats::kEpsilon) {
        const std::optional<Dish> dish = findDish(ctx.db(), line.dishId);
        throw Refusal(QStringLiteral("%1 的数量已是 %2，不是 %3：请刷新后再赠送")
                          .arg(dish ? dish->name : line.dishId, TextUtil::fmtNum(line.qty), qtyText));
    }
    Stmt u = ctx.db().prepare("UPDATE line SET serve_type = ? WHERE id = ?");
    u.args(kGiftServeType, line.id).run();
    recordEvent(ctx, line.id, bill.id, "gift", ctx.req.param("param2"), QString(), qty, waiterId);
    txn.commit();
    return {ReplyDoc::ok()};
}
