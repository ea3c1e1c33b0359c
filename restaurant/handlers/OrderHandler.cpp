// Order lines: ordering ("adddish"), returning ("deldish"), changing the
// quantity of a sent line, hastening and serving, and giving a dish free.
//
// A request that arrives a second time, after its reply was lost, stores
// nothing new: Repeats recognises its lines and returns.
#include "Handlers.h"

#include "Bills.h"
#include "MenuLine.h"
#include "Repeats.h"
#include "ServingType.h"
#include "StoreMenu.h"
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

// A line the menu does not make, named by its row and dish.
[[noreturn]] void refuseLine(int n, const QString& dish, const MenuLine::Fault& f) {
    if (f.value.isNull())
        throw Refusal(QStringLiteral("第 %1 行 %2，未能收下：请删除这道菜，再从菜单重新点").arg(n).arg(f.why));
    StrictNumber::refuse(QStringLiteral("第 %1 行 %2 的%3").arg(n).arg(dish, MenuLine::fieldName(f.field)), f.value,
                         f.why);
}

// How many add-on lines with a quantity follow each head row of the request
// (by the head row's index): a method a dish requires may be one of them.
QHash<int, int> addOnLinesOf(const QList<const Xml::ReadNode*>& rows) {
    QHash<int, int> out;
    int head = -1;
    for (int i = 0; i < rows.size(); ++i) {
        const Xml::ReadNode* row = rows[i];
        const bool set = Xml::attr(row, "Set") == QLatin1String("1");
        if (set) {
            head = i;
            continue;
        }
        if (!Xml::hasAttr(row, "Exp")) {
            head = -1;
            continue;
        }
        const QString exp = Xml::attr(row, "Exp");
        if (head >= 0 && (exp.isEmpty() || exp == QLatin1String("1")) &&
            Xml::attr(row, "AddOn") == QLatin1String("1") && TextUtil::doubleValue(Xml::attr(row, "qty")) > 0)
            ++out[head];
    }
    return out;
}

// The ids an order's lines take before they are stored: above every id the
// store gives, in the order it would give them.
constexpr qint64 kUnstored = qint64(1) << 62;

// An order as decided: the lines it stores in the request's order, each
// with its dish, its head (a stored line, or kUnstored and the index of a
// line here) and whether it counts the dish down on the sold-out list.
class OrderDecision final : public Decision {
public:
    struct Row {
        NewLine line;
        Dish dish;
        bool listed = false;
    };
    QList<Row> rows;
    // The sold-out counts the rows took from, as the decision read them.
    QHash<QString, double> remaining;

    // Every order takes from the counts: they may have gone down since the
    // snapshot, and the rows must still fit what is left.
    bool holds(Db& db) const override {
        QHash<QString, double> left;
        for (auto it = remaining.cbegin(); it != remaining.cend(); ++it) {
            const std::optional<double> now = selloutRemaining(db, it.key());
            if (!now) return false;
            left.insert(it.key(), *now);
        }
        try {
            for (const Row& r : rows)
                if (r.listed) left[r.dish.id] = takeFrom(r.dish, left.value(r.dish.id), r.line.qty);
        } catch (const Refusal&) {
            return false;
        }
        return true;
    }

    Answer write(Context& ctx) const override {
        QList<qint64> ids;
        for (Row r : rows) {
            if (r.line.headId >= kUnstored) r.line.headId = ids[r.line.headId - kUnstored];
            if (r.listed) countDown(ctx.db(), r.dish.id, r.line.qty);
            ids << storeLine(ctx, r.line);
        }
        return {ReplyDoc::ok()};
    }

    // A line of this order as a head, as headOf() reads it once stored.
    MenuLine::Head headAt(qint64 id) const {
        const NewLine& l = rows[id - kUnstored].line;
        return {l.dishId, l.isAddOn ? MenuLine::Kind::AddOnHead : MenuLine::Kind::Set, l.price, l.qty,
                l.serveType == kGiftServeType, false};
    }

    // The lines as the bill's sums will read them.
    QList<Line> adding() const {
        QList<Line> out;
        for (qsizetype k = 0; k < rows.size(); ++k) {
            const NewLine& n = rows[k].line;
            Line l;
            l.id = kUnstored + k;
            l.headId = n.headId;
            l.price = n.price;
            l.isSet = n.isSet;
            l.isMember = n.isMember;
            l.isAddOn = n.isAddOn;
            l.qty = n.qty;
            l.addAmount = n.addAmount;
            l.serveType = n.serveType;
            l.state = n.serveType == 1 ? Held : Waiting;
            out << l;
        }
        return out;
    }
};

// The set's dishes within what its groups allow, every member it holds
// counted, stored or in the order; a refusal names a row of this request
// that brought one.
void checkSetHeld(Db& db, const MenuView& menu, qint64 headId, const QHash<qint64, int>& rowOfLine,
                  const OrderDecision& order) {
    const std::optional<MenuLine::Head> head = headId >= kUnstored ? order.headAt(headId) : headOf(db, headId);
    if (!head || head->isVoid) return;
    QList<qint64> ids;
    QList<MenuLine::Line> members;
    if (headId < kUnstored) {
        Stmt s = db.prepare("SELECT id, dish_id, is_addon, qty FROM line WHERE head_id = ? AND state <> 4 ORDER BY id");
        s.bind(1, headId);
        while (s.step()) {
            MenuLine::Line m;
            m.dishId = s.text(1);
            m.kind = s.integer(2) ? MenuLine::Kind::AddOn : MenuLine::Kind::Component;
            m.qty = s.real(3);
            ids << s.integer(0);
            members << m;
        }
    }
    for (qsizetype k = 0; k < order.rows.size(); ++k) {
        const NewLine& l = order.rows[k].line;
        if (l.headId != headId) continue;
        MenuLine::Line m;
        m.dishId = l.dishId;
        m.kind = l.isAddOn ? MenuLine::Kind::AddOn : MenuLine::Kind::Component;
        m.qty = l.qty;
        ids << kUnstored + k;
        members << m;
    }
    const std::optional<MenuLine::MemberFault> fault = MenuLine::checkSet(menu, *head, members);
    if (!fault) return;
    int n = 0;
    if (fault->member >= 0) {
        const QString dish = members[fault->member].dishId;
        n = rowOfLine.value(ids[fault->member]);
        for (qsizetype k = members.size() - 1; k >= 0 && !n; --k)
            if (members[k].dishId == dish) n = rowOfLine.value(ids[k]);
    }
    if (!n) n = rowOfLine.value(headId);
    for (qsizetype k = 0; k < ids.size() && !n; ++k) n = rowOfLine.value(ids[k]);
    throw Refusal(QStringLiteral("第 %1 行 %2，未能收下：请删除这道菜，再从菜单重新点").arg(n).arg(fault->fault.why));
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
                 const QString& message, double qty, const QString& waiterId,
                 const std::optional<Money>& amount = std::nullopt) {
    Stmt s = ctx.db().prepare("INSERT INTO line_event (line_id, bill_id, kind, code, message, qty, waiter_id, terminal, "
                              "at, amount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, lineId).bind(2, billId).bind(3, kind).bind(4, code).bind(5, message).bind(6, qty);
    s.bind(7, waiterId).bind(8, ctx.req.uid).bind(9, ctx.timestamp()).bind(10, amount ? amount->text() : QString(""));
    s.run();
}

// What each line of the bill adds to its sum, by line.
QHash<qint64, Money> addsOf(Db& db, const Bill& bill) {
    const QList<Line> ls = lines(db, bill.id);
    const Totals t = totals(db, bill, ls);
    QHash<qint64, Money> out;
    for (qsizetype i = 0; i < ls.size(); ++i) out.insert(ls[i].id, t.adds[i]);
    return out;
}

// Takes q off a line; a line with nothing left is void. A line still held
// back was never cooked, so its portions go back to a dish that is counted.
qint64 applyReturn(Context& ctx, const StoredLine& l, double q, const QString& reason, const QString& uid,
                   const QString& waiterId) {
    Stmt u = ctx.db().prepare("UPDATE line SET qty = max(0, qty - ?1), "
                            "state = CASE WHEN qty - ?1 <= 1e-6 THEN 4 ELSE state END WHERE id = ?2");
    u.args(q, l.id).run();
    Stmt r = ctx.db().prepare("INSERT INTO line_return (line_id, qty, reason, waiter_id, terminal, uid, uid_num, at, "
                            "session) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    r.bind(1, l.id).bind(2, q).bind(3, reason).bind(4, waiterId).bind(5, ctx.req.uid).bind(6, uid);
    const qint64 n = uidNumber(uid);
    if (n >= 0)
        r.bind(7, n);
    else
        r.bindNull(7);
    r.bind(8, ctx.timestamp());
    if (ctx.sessionChain().isEmpty())
        r.bindNull(9);
    else
        r.bind(9, ctx.sessionChain());
    r.run();
    const qint64 record = ctx.db().lastInsertId();
    if (l.state == Held) {
        if (auto dish = findDish(ctx.db(), l.dishId)) takeFromSellout(ctx.db(), *dish, -q);
    }
    return record;
}

// Each return record of a request carries what it took off the bill: the
// change of its line's part of the sum, shared by quantity among the
// line's records; a line whose part changed without a record of its own (a
// member whose head's return changed how it counts) goes to its head's.
void bookTakenOff(Db& db, const Bill& bill, const QHash<qint64, Money>& before,
                  const QList<std::pair<qint64, qint64>>& records) {
    if (records.isEmpty()) return;
    const QHash<qint64, Money> after = addsOf(db, bill);
    QHash<qint64, Money> off;
    for (auto it = before.cbegin(); it != before.cend(); ++it) off[it.key()] += it.value() - after.value(it.key());
    QHash<qint64, QList<qsizetype>> ofLine;
    for (qsizetype i = 0; i < records.size(); ++i) ofLine[records[i].second] << i;
    QHash<qint64, Money> moved;
    for (auto it = off.cbegin(); it != off.cend(); ++it) {
        if (it.value().isZero() || ofLine.contains(it.key())) continue;
        qint64 to = records.first().second;
        if (const std::optional<StoredLine> l = lineOfBill(db, it.key(), bill.id); l && ofLine.contains(l->headId))
            to = l->headId;
        moved[to] += it.value();
    }
    for (auto it = moved.cbegin(); it != moved.cend(); ++it) off[it.key()] += it.value();
    for (auto it = ofLine.cbegin(); it != ofLine.cend(); ++it) {
        // The record's quantities, to share the line's part by.
        QList<double> qtys;
        double all = 0;
        for (qsizetype i : it.value()) {
            Stmt s = db.prepare("SELECT qty FROM line_return WHERE id = ?");
            s.bind(1, records[i].first);
            qtys << (s.step() ? s.real(0) : 0.0);
            all += qtys.last();
        }
        const Money total = off.value(it.key());
        Money given;
        for (qsizetype k = 0; k < it.value().size(); ++k) {
            const bool last = k + 1 == it.value().size();
            const Money share =
                last ? total - given : Money::fromCents(qint64(std::llround(double(total.cents()) * qtys[k] / all)));
            given += share;
            Stmt u = db.prepare("UPDATE line_return SET amount = ? WHERE id = ?");
            u.args(share.text(), records[it.value()[k]].first).run();
        }
    }
}

} // namespace

namespace {

// The order's rows, within what one request may hold.
QList<const Xml::ReadNode*> orderRows(const Context& ctx) {
    const QList<const Xml::ReadNode*> rows = Xml::children(Xml::child(ctx.req.data, "detail"), "row");
    if (rows.size() > kMaxRowsPerRequest) throw Refusal(QStringLiteral("一次点菜不能超过 %1 行").arg(kMaxRowsPerRequest));
    return rows;
}

// Reads and checks the whole order on ctx.db(), writing nothing: on a
// snapshot before the writer's turn, or in the turn.
std::unique_ptr<OrderDecision> decideOrder(Context& ctx, const QString& waiterId,
                                           const QList<const Xml::ReadNode*>& rows) {
    auto decision = std::make_unique<OrderDecision>();
    // Also a request of repeats only: a closed table or a bill it does not
    // hold stores nothing, and the tablet must hear so.
    const Bill b = requireOpenBill(ctx.db(), ctx.req.param("deskid"), ctx.req.param("consumeid"));
    // All it reads that orders change: the bill (its table, its lines) and
    // the tablet's numbers (its kept answers, its lines' numbers).
    decision->keys = {GroupCommit::billKey(b.id), GroupCommit::tabletKey(ctx.req.uid)};
    // The sold-out counts as this order takes from them.
    QHash<QString, std::optional<double>> left;
    Repeats::Order order(ctx.db(), b.id, waiterId, ctx.req.uid, ctx.session());
    for (int i = 0; i < rows.size(); ++i)
        if (TextUtil::doubleValue(Xml::attr(rows[i], "qty")) > 0)
            order.name(i, Xml::attr(rows[i], "uid"), Xml::attr(rows[i], "gds"));
    order.refuseTaken();
    const StoreMenu menu(ctx.db());
    const QHash<int, int> addOnLines = addOnLinesOf(rows);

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
    QHash<qint64, int> rowOfLine; // the lines this request stored, by their row's number
    QList<qint64> heads;          // the sets whose members this request stored, checked as a whole
    for (int i = 0; i < rows.size(); ++i) {
        const Xml::ReadNode* row = rows[i];
        const int n = i + 1;
        const QString uid = Xml::attr(row, "uid");
        const QString dishId = Xml::attr(row, "gds");
        const bool isSet = Xml::attr(row, "Set") == QLatin1String("1");
        const bool isMember = Xml::hasAttr(row, "Exp") && !isSet;
        const bool isAddOn = Xml::attr(row, "AddOn") == QLatin1String("1");
        const std::optional<Dish> dish = findDish(ctx.db(), dishId);
        if (dish) menu.remember(*dish);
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
        const MenuView::Dish menuDish = StoreMenu::of(*dish);
        const QString sentAmount = Xml::attr(row, "addamt").trimmed();
        const double addAmount = StrictNumber::read(sentAmount, Kind::MoneySum, lineField(n, dishName, "加价"),
                                                    menuDish.typedIn, 0.0);
        const QString sentPrice = Xml::attr(row, "price").trimmed();
        if (!sentPrice.isEmpty() && sentPrice != QLatin1String("-1")) {
            // A price typed on a keypad has its limits; a portion of the
            // largest price the menu holds may pass them.
            const Kind kind = menuDish.marketPrice || menuDish.typedIn ? Kind::Money : Kind::MoneySum;
            if (const QString why = StrictNumber::why(sentPrice, kind); !why.isEmpty())
                StrictNumber::refuse(lineField(n, dishName, "价格"), sentPrice, why);
        }

        NewLine l;
        l.billId = b.id;
        l.dishId = dish->id;
        l.isSet = isSet;
        l.isMember = Xml::hasAttr(row, "Exp");
        l.isAddOn = isAddOn;
        // A set's dish comes with its set, an add-on behind its dish: in
        // this request, or named by the stored line id of the same bill.
        std::optional<MenuLine::Head> head;
        if (isMember) {
            if (expLine) {
                const std::optional<StoredLine> stored = lineOfBill(ctx.db(), expLine, b.id);
                l.headId = stored && stored->isSet ? stored->id : 0;
            } else {
                l.headId = lastHead;
            }
            if (!l.headId) refuseAlone(n, dishName, isAddOn);
            if (l.headId == bareSet.id) bareSet = {};
            head = l.headId >= kUnstored ? decision->headAt(l.headId) : headOf(ctx.db(), l.headId);
            if (!head) refuseAlone(n, dishName, isAddOn);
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

        // The line as the menu sees it.
        MenuLine::Line ml;
        ml.dishId = dish->id;
        ml.kind = MenuLine::kindOf(isSet, isAddOn, isMember);
        ml.qty = qty;
        ml.weighed = l.varQty;
        ml.unit = Xml::attr(row, "danw");
        ml.price = sentPrice;
        ml.tastes = l.tastes.split(u',', Qt::SkipEmptyParts);
        ml.surcharge = Money::fromText(sentAmount);
        ml.addOnLines = addOnLines.value(i);
        const std::optional<QHash<QString, QString>> counts =
            MenuLine::countsInText(menu, menuDish, ml.tastes, l.tasteText);
        if (counts) ml.counts = *counts;

        l.price = MenuLine::price(menu, ml, head ? &*head : nullptr);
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
        if (!counts)
            refuseLine(n, dishName,
                       {MenuLine::Field::Tastes, l.tasteText,
                        QStringLiteral("与口味做法 %1 不符").arg(l.tastes.isEmpty() ? QStringLiteral("（无）")
                                                                                 : l.tastes)});
        // The line is what the menu makes it.
        if (const std::optional<MenuLine::Fault> fault = MenuLine::check(menu, ml, head ? &*head : nullptr))
            refuseLine(n, dishName, *fault);

        // A set meal is ordered as a set, and its dishes follow it.
        const bool withDishes = MenuLine::comesWithDishes(menu, menuDish);
        if (withDishes && !isSet) refuseBareSet(n, dishName);

        OrderDecision::Row planned{l, *dish, false};
        if (dish->mayBeListed) {
            if (!left.contains(dish->id)) {
                const std::optional<double> read = selloutRemaining(ctx.db(), dish->id);
                left.insert(dish->id, read);
                if (read) decision->remaining.insert(dish->id, *read);
            }
            if (std::optional<double>& remaining = left[dish->id]) {
                remaining = takeFrom(*dish, *remaining, qty);
                planned.listed = true;
            }
        }
        const qint64 id = kUnstored + decision->rows.size();
        decision->rows << planned;
        order.stored(id);
        rowOfLine.insert(id, n);
        if (isSet) {
            lastHead = id;
            if (withDishes) bareSet = {n, dishName, id};
            if (!heads.contains(id)) heads << id;
        } else if (isMember && !heads.contains(l.headId)) {
            heads << l.headId;
        }
    }
    setWithoutDishes();
    // Each set holds no more of its dishes than its groups allow.
    for (qint64 id : std::as_const(heads)) checkSetHeld(ctx.db(), menu, id, rowOfLine, *decision);
    requireHoldable(ctx.db(), b, QStringLiteral("点菜"), decision->adding());
    return decision;
}

} // namespace

std::unique_ptr<Decision> Handlers::planAddDish(Context& ctx) {
    const QString waiterId = ctx.req.param("waiterid");
    ctx.requireLogin(waiterId);
    return decideOrder(ctx, waiterId, orderRows(ctx));
}

Answer Handlers::addDish(Context& ctx) {
    const QString waiterId = ctx.req.param("waiterid");
    ctx.requireLogin(waiterId);
    const QList<const Xml::ReadNode*> rows = orderRows(ctx);
    ChangeTxn txn(ctx);
    const std::unique_ptr<OrderDecision> decision = decideOrder(ctx, waiterId, rows);
    Answer a = decision->write(ctx);
    ctx.touches(decision->keys);
    txn.commit();
    return a;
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
        if (-sent > Repeats::kEpsilon) toReturn << Row{x, -sent, lineId};
    }
    // A number another device under this tablet's identifier booked a return
    // of the line under: refused before anything is booked, so the tablet
    // numbers those returns anew and sends them once.
    const Repeats::Session session = ctx.session();
    QList<Repeats::TakenNumbers::Row> taken;
    for (const Row& r : std::as_const(toReturn)) {
        const QString uid = Xml::childText(r.x, "uid");
        if (Repeats::returnTaken(ctx.db(), {waiterId, ctx.req.uid, uid}, r.lineId, session))
            taken << Repeats::TakenNumbers::Row{uid, Xml::childText(r.x, "dishid")};
    }
    if (!taken.isEmpty()) throw Repeats::TakenNumbers(taken, Repeats::nextLineNumber(ctx.db(), waiterId));

    QHash<qint64, double> held; // each line's quantity before this request
    const QHash<qint64, Money> addsBefore = addsOf(ctx.db(), bill);
    // Each set or dish with add-ons the request returns, with its quantity
    // and its members' before the request, and the reason it went with.
    struct Head {
        double qty = 0;
        QList<std::pair<qint64, double>> members;
        QString reason;
    };
    QHash<qint64, Head> heads;
    QList<qint64> headOrder;
    for (const Row& r : toReturn) {
        const std::optional<StoredLine> line = lineOfBill(ctx.db(), r.lineId, bill.id);
        if (!line || !line->isSet || line->qty <= 0 || heads.contains(line->id)) continue;
        Head h{line->qty, {}, Xml::childText(r.x, "dishremark")};
        Stmt m = ctx.db().prepare("SELECT id, qty FROM line WHERE head_id = ? AND state <> 4 ORDER BY id");
        m.bind(1, line->id);
        while (m.step()) h.members << std::make_pair(m.integer(0), m.real(1));
        heads.insert(line->id, h);
        headOrder << line->id;
    }
    QList<std::pair<qint64, qint64>> records; // (record, line) booked by this request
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
        if (Repeats::returnedBefore(ctx.db(), {waiterId, ctx.req.uid, uid}, line.id, q, dishName, session)) continue;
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
        if (heads.contains(line.id)) heads[line.id].reason = reason;
        records << std::make_pair(applyReturn(ctx, line, q, reason, uid, waiterId), line.id);
    }
    // The members of a returned set or add-on dish go with it in proportion,
    // those the request named too, as far as their own return fell short; a
    // head returned whole takes every member with it.
    for (qint64 headId : std::as_const(headOrder)) {
        const Head& h = heads[headId];
        const double left = requireLine(ctx.db(), headId, bill.id).qty;
        for (const auto& [id, was] : h.members) {
            const StoredLine member = requireLine(ctx.db(), id, bill.id);
            if (member.state == Void) continue;
            const double keep = left <= Repeats::kEpsilon ? 0.0 : was * left / h.qty;
            const double more = left <= Repeats::kEpsilon ? member.qty : member.qty - keep;
            if (more > Repeats::kEpsilon)
                records << std::make_pair(applyReturn(ctx, member, more, h.reason, QString(), waiterId), id);
        }
    }
    bookTakenOff(ctx.db(), bill, addsBefore, records);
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
    const QString name = dish ? dish->name : line.dishId;
    if (const QString why = whyNotWeighed(line, name); !why.isEmpty()) throw Refusal(why);
    // Only a dish the menu sells by weight is weighed.
    if (!dish || !StoreMenu::of(*dish).weighed)
        throw Refusal(QStringLiteral("%1 不按重量出售，不能称重改数量：请退菜或加点").arg(name));
    takeFromSellout(ctx.db(), *dish, qty - line.qty);
    // A weighed quantity is exact from now on.
    Stmt u = ctx.db().prepare("UPDATE line SET qty = ?, var_qty = 0 WHERE id = ?");
    u.args(qty, line.id).run();
    requireHoldable(ctx.db(), bill, QStringLiteral("称重"));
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
    // What the gift takes off the bill: the line, and a head's members with it.
    const Money before = totals(ctx.db(), bill, lines(ctx.db(), bill.id)).total;
    Stmt u = ctx.db().prepare("UPDATE line SET serve_type = ? WHERE id = ?");
    u.args(kGiftServeType, line.id).run();
    const Money after = totals(ctx.db(), bill, lines(ctx.db(), bill.id)).total;
    recordEvent(ctx, line.id, bill.id, "gift", ctx.req.param("param2"), QString(), qty, waiterId, before - after);
    txn.commit();
    return {ReplyDoc::ok()};
}
