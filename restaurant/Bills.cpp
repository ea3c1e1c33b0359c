#include "Bills.h"

#include "MenuPrice.h"
#include "NumberLimits.h"
#include "OrderTotal.h"
#include "Schema.h"
#include "StrictNumber.h"
#include "TextUtil.h"
#include "handlers/Handlers.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace Bills {

std::optional<Desk> findDesk(Db& db, const QString& id) {
    Stmt s = db.prepare("SELECT id, name, room_id, max_guests, IFNULL(bill_id, 0) FROM desk WHERE id = ?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return Desk{s.text(0), s.text(1), s.text(2), int(s.integer(3)), s.integer(4)};
}

Desk requireDesk(Db& db, const QString& id) {
    if (id.isEmpty()) throw Refusal(QStringLiteral("请先选择桌台"));
    auto d = findDesk(db, id);
    if (!d) throw Refusal(QStringLiteral("桌台 %1 不存在").arg(id));
    return *d;
}

namespace {
// The bill's columns from `at` on, as findBill and deskAndBill select them.
Bill billAt(const Stmt& s, int at) {
    Bill b;
    b.id = s.integer(at);
    b.deskId = s.text(at + 1);
    b.guests = int(s.integer(at + 2));
    b.waiterId = s.text(at + 3);
    b.waiterNote = s.text(at + 4);
    b.remark = s.text(at + 5);
    b.status = s.text(at + 6);
    b.openedAt = s.text(at + 7);
    b.openedBy = s.text(at + 8);
    b.discountId = s.text(at + 9);
    b.discountAmount = s.real(at + 10);
    b.reservationId = s.text(at + 11);
    return b;
}
} // namespace

std::optional<Bill> findBill(Db& db, qint64 id) {
    Stmt s = db.prepare("SELECT id, desk_id, guests, waiter_id, waiter_note, remark, status, opened_at, opened_by, "
                        "IFNULL(discount_id, ''), discount_amount, IFNULL(reservation_id, '') FROM bill WHERE id = ?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return billAt(s, 0);
}

std::optional<DeskAndBill> deskAndBill(Db& db, const QString& id) {
    // Most requests that name a table go on to its bill: both in one read.
    Stmt s = db.prepare("SELECT d.id, d.name, d.room_id, d.max_guests, IFNULL(d.bill_id, 0), b.id, b.desk_id, "
                        "b.guests, b.waiter_id, b.waiter_note, b.remark, b.status, b.opened_at, b.opened_by, "
                        "IFNULL(b.discount_id, ''), b.discount_amount, IFNULL(b.reservation_id, '') "
                        "FROM desk d LEFT JOIN bill b ON b.id = d.bill_id WHERE d.id = ?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    DeskAndBill out{Desk{s.text(0), s.text(1), s.text(2), int(s.integer(3)), s.integer(4)}, std::nullopt};
    if (!s.isNull(5)) out.bill = billAt(s, 5);
    return out;
}

DeskAndBill requireDeskAndBill(Db& db, const QString& id) {
    if (id.isEmpty()) throw Refusal(QStringLiteral("请先选择桌台"));
    auto d = deskAndBill(db, id);
    if (!d) throw Refusal(QStringLiteral("桌台 %1 不存在").arg(id));
    return std::move(*d);
}

namespace {
// The open bill of a table read already.
Bill requireOpenBillOf(const DeskAndBill& read) {
    if (!read.desk.billId) throw Refusal(QStringLiteral("桌台 %1 尚未开台").arg(read.desk.name));
    if (!read.bill) throw Refusal(QStringLiteral("桌台 %1 的账单不存在").arg(read.desk.name));
    return *read.bill;
}
} // namespace

Bill requireOpenBill(Db& db, const QString& deskId, const QString& billId) {
    const DeskAndBill read = requireDeskAndBill(db, deskId);
    const Desk& desk = read.desk;
    if (!billId.isEmpty() && billId != QString::number(desk.billId))
        throw Refusal(QStringLiteral("桌台 %1 的账单 %2 %3：未执行，请重新选择桌台")
                          .arg(desk.name, billId, whereText(fateOf(db, billId, desk.id))));
    if (!desk.billId) throw Refusal(QStringLiteral("桌台 %1 尚未开台").arg(desk.name));
    if (billId.isEmpty())
        throw Refusal(QStringLiteral("桌台 %1 已由其他点菜机开台（账单 %2），本机看到的是空台：未执行，请重新选择桌台")
                          .arg(desk.name)
                          .arg(desk.billId));
    return requireOpenBillOf(read);
}

Bill requireOpenBill(Db& db, const QString& deskId) { return requireOpenBillOf(requireDeskAndBill(db, deskId)); }

Fate fateOf(Db& db, const QString& billText, const QString& askedDesk) {
    Fate fate;
    std::optional<qint64> id = StrictNumber::recordIdIf(billText);
    // A joined bill lives on in the bill it went into; the chain is short,
    // the bound only guards against a damaged store.
    for (int hop = 0; id && hop < 64; ++hop) {
        Stmt s = db.prepare("SELECT status, IFNULL(joined_into, 0), desk_id FROM bill WHERE id = ?");
        s.bind(1, *id);
        if (!s.step()) return fate;
        const QString status = s.text(0);
        if (status == QLatin1String("joined") && s.integer(1)) {
            id = s.integer(1);
            continue;
        }
        fate.linesBill = *id;
        if (status != QLatin1String("open")) {
            fate.state = Fate::Closed;
            return fate;
        }
        fate.state = Fate::Open;
        fate.bill = *id;
        fate.deskId = s.text(2);
        if (!askedDesk.isEmpty()) {
            if (const std::optional<Desk> asked = findDesk(db, askedDesk); asked && asked->billId == *id)
                fate.deskId = asked->id;
        }
        if (const std::optional<Desk> d = findDesk(db, fate.deskId)) fate.deskName = d->name;
        return fate;
    }
    return fate;
}

QString whereText(const Fate& fate) {
    switch (fate.state) {
    case Fate::Open: return QStringLiteral("现在在桌台 %1").arg(fate.deskName);
    case Fate::Closed: return QStringLiteral("已清台");
    case Fate::None: break;
    }
    return QStringLiteral("不存在");
}

qint64 openBill(Context& ctx, const QString& deskId, int guests, const QString& waiterId,
                const QString& waiterNote, const QString& remark) {
    Stmt ins = ctx.db().prepare("INSERT INTO bill (desk_id, guests, waiter_id, waiter_note, remark, opened_at, opened_by) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)");
    ins.args(deskId, guests, waiterId, waiterNote, remark, ctx.timestamp(), ctx.req.uid).run();
    const qint64 id = ctx.db().lastInsertId();
    Stmt up = ctx.db().prepare("UPDATE desk SET bill_id = ? WHERE id = ?");
    up.args(id, deskId).run();
    return id;
}

void closeBill(Context& ctx, qint64 billId, const QString& status) {
    Stmt free = ctx.db().prepare("UPDATE desk SET bill_id = NULL WHERE bill_id = ?");
    free.bind(1, billId).run();
    Stmt close = ctx.db().prepare("UPDATE bill SET status = ?, closed_at = ? WHERE id = ?");
    close.args(status, ctx.timestamp(), billId).run();
}

qint64 uidNumber(const QString& uid) {
    if (uid.isEmpty() || uid.size() > 15) return -1;
    for (const QChar c : uid)
        if (c < u'0' || c > u'9') return -1;
    return uid.toLongLong();
}

qint64 insertLine(Context& ctx, const Dish& dish, const NewLine& l) {
    takeFromSellout(ctx.db(), dish, l.qty);
    return storeLine(ctx, l);
}

qint64 storeLine(Context& ctx, const NewLine& l) {
    Stmt s = ctx.db().prepare(
        "INSERT INTO line (bill_id, dish_id, head_id, is_set, is_member, is_addon, qty, ordered_qty, qty2, var_qty, "
        "tastes, taste_text, remark, serve_type, price, unit, add_amount, state, ordered_at, waiter_id, entered_by, "
        "terminal, uid, uid_num, session) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
        "?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24)");
    s.bind(1, l.billId).bind(2, l.dishId);
    if (l.headId)
        s.bind(3, l.headId);
    else
        s.bindNull(3);
    s.bind(4, int(l.isSet)).bind(5, int(l.isMember)).bind(6, int(l.isAddOn));
    s.bind(7, l.qty).bind(8, l.qty2).bind(9, int(l.varQty));
    s.bind(10, l.tastes).bind(11, l.tasteText).bind(12, l.remark).bind(13, l.serveType);
    s.bind(14, l.price).bind(15, l.unit).bind(16, l.addAmount);
    // "Hold until called": the kitchen is not told until the line is hastened.
    s.bind(17, l.serveType == 1 ? int(Held) : int(Waiting));
    s.bind(18, ctx.timestamp()).bind(19, l.waiterId).bind(20, l.enteredBy).bind(21, ctx.req.uid).bind(22, l.uid);
    const qint64 n = uidNumber(l.uid);
    if (n >= 0)
        s.bind(23, n);
    else
        s.bindNull(23);
    // The chain of sessions whose lines its numbers stand for (Repeats::Order).
    if (ctx.sessionChain().isEmpty())
        s.bindNull(24);
    else
        s.bind(24, ctx.sessionChain());
    s.run();
    return ctx.db().lastInsertId();
}

std::optional<Dish> findDish(Db& db, const QString& id) {
    Stmt s = db.prepare("SELECT d.id, d.name, d.unit, d.price, d.flags, d.market_price, d.methods, d.method_prices, "
                        "EXISTS (SELECT 1 FROM sellout WHERE dish_id = d.id) FROM dish d WHERE d.id = ?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    Dish d{s.text(0),         s.text(1),         s.text(2), s.text(3),
           int(s.integer(4)), s.integer(5) != 0, s.text(6), s.text(7)};
    // Within a change no other connection or program adds to the list, and
    // the server itself never does: a dish found off it stays off it.
    d.mayBeListed = s.integer(8) != 0 || db.inReadTransaction() || !db.inTransaction();
    return d;
}

std::optional<MenuLine::Head> headOf(Db& db, qint64 lineId) {
    Stmt s = db.prepare("SELECT dish_id, is_addon, price, qty, serve_type, state FROM line WHERE id = ?");
    s.bind(1, lineId);
    if (!s.step()) return std::nullopt;
    return MenuLine::Head{s.text(0), s.integer(1) ? MenuLine::Kind::AddOnHead : MenuLine::Kind::Set, s.text(2),
                          s.real(3), s.integer(4) == kGiftServeType, s.integer(5) == Void};
}

std::optional<double> selloutRemaining(Db& db, const QString& dishId) {
    Stmt s = db.prepare("SELECT remaining FROM sellout WHERE dish_id = ?");
    s.bind(1, dishId);
    if (!s.step()) return std::nullopt;
    return s.real(0);
}

double takeFrom(const Dish& dish, double remaining, double qty) {
    if (qty > 0 && remaining + 1e-6 < qty) {
        if (remaining <= 1e-6) throw Refusal(QStringLiteral("%1 已沽清").arg(dish.name));
        throw Refusal(QStringLiteral("%1 仅剩 %2").arg(dish.name, TextUtil::fmtNum(remaining)));
    }
    // As the store counts down (countDown).
    return std::max(0.0, remaining - qty);
}

void countDown(Db& db, const QString& dishId, double qty) {
    Stmt u = db.prepare("UPDATE sellout SET remaining = max(0, remaining - ?) WHERE dish_id = ?");
    u.args(qty, dishId).run();
}

void takeFromSellout(Db& db, const Dish& dish, double qty) {
    if (!dish.mayBeListed) return;
    const std::optional<double> remaining = selloutRemaining(db, dish.id);
    if (!remaining) return;
    takeFrom(dish, *remaining, qty);
    countDown(db, dish.id, qty);
}

namespace {
// Each group's members behind their head, in the order stored: sorted here,
// since in SQL it would cost a sorter on every read of a bill.
template <class Lines> void groupInOrder(Lines& lines) {
    using L = typename Lines::value_type;
    std::stable_sort(lines.begin(), lines.end(), [](const L& a, const L& b) {
        return (a.headId ? a.headId : a.id) < (b.headId ? b.headId : b.id);
    });
}
} // namespace

QList<Line> lines(Db& db, qint64 billId) {
    QList<Line> out;
    Stmt s = db.prepare(
        "SELECT l.id, IFNULL(l.head_id, 0), l.dish_id, IFNULL(d.name, l.dish_id), l.tastes, l.taste_text, "
        "l.remark, "
        "l.price, l.unit, l.ordered_at, l.waiter_id, l.entered_by, l.is_set, l.is_member, l.is_addon, "
        "l.var_qty, "
        "IFNULL(d.flags, 0), l.qty, l.qty2, l.add_amount, l.serve_type, l.state, IFNULL(d.market_price, 0) "
        "FROM line l LEFT JOIN dish d ON d.id = l.dish_id WHERE l.bill_id = ? ORDER BY l.id");
    s.bind(1, billId);
    while (s.step()) {
        Line l;
        l.id = s.integer(0);
        l.headId = s.integer(1);
        l.dishId = s.text(2);
        l.dishName = s.text(3);
        l.tastes = s.text(4);
        l.tasteText = s.text(5);
        l.remark = s.text(6);
        l.price = s.text(7);
        l.unit = s.text(8);
        l.orderedAt = s.text(9);
        l.waiterId = s.text(10);
        l.enteredBy = s.text(11);
        l.isSet = s.integer(12);
        l.isMember = s.integer(13);
        l.isAddOn = s.integer(14);
        l.varQty = s.integer(15);
        l.discountable = s.integer(16) & kDiscountableDish;
        l.typedIn = s.integer(16) & kTypedInDish;
        l.qty = s.real(17);
        l.qty2 = s.real(18);
        l.serveType = int(s.integer(20));
        l.state = int(s.integer(21));
        // A dish returned whole is not charged for its methods or extra charge either.
        l.addAmount = l.state == Void ? 0.0 : s.real(19);
        l.marketPrice = s.integer(22) != 0;
        out.append(l);
    }
    groupInOrder(out);
    return out;
}

namespace {
// The lines of a bill as far as the sums go: no texts but the price, no dish.
QList<Line> linesToSum(Db& db, qint64 billId) {
    QList<Line> out;
    Stmt s = db.prepare("SELECT id, IFNULL(head_id, 0), price, is_set, is_member, is_addon, qty, add_amount, "
                        "serve_type, state FROM line WHERE bill_id = ? ORDER BY id");
    s.bind(1, billId);
    while (s.step()) {
        Line l;
        l.id = s.integer(0);
        l.headId = s.integer(1);
        l.price = s.text(2);
        l.isSet = s.integer(3);
        l.isMember = s.integer(4);
        l.isAddOn = s.integer(5);
        l.qty = s.real(6);
        l.serveType = int(s.integer(8));
        l.state = int(s.integer(9));
        l.addAmount = l.state == Void ? 0.0 : s.real(7);
        out.append(l);
    }
    groupInOrder(out);
    return out;
}
} // namespace

Money Line::amount() const {
    return OrderTotal::lineAmount(Money::fromText(price), qty, Money::fromValue(addAmount));
}

bool Line::unpriced() const { return marketPrice && MenuPrice::isZero(price); }

Totals totals(Db& db, const Bill& bill, const QList<Line>& lines) {
    QList<OrderTotal::Line> rule;
    rule.reserve(lines.size());
    for (const Line& l : lines) {
        // The price text read once for both (as amount() and MenuPrice::isZero read it).
        const Money price = Money::fromText(l.price);
        // A head is stored with the member flag too (the tablets send it so).
        rule.append({.amount = OrderTotal::lineAmount(price, l.qty, Money::fromValue(l.addAmount)),
                     .isSet = l.isSet,
                     .membersFollow = l.isSet && l.isMember,
                     .isMember = l.isMember && !l.isSet,
                     .isAddOn = l.isAddOn,
                     .ownPrice = !price.isZero(),
                     .serveType = l.serveType,
                     .isVoid = l.state == Void});
    }
    const OrderTotal::Sum sum = OrderTotal::sum(rule);
    Totals t;
    t.total = sum.total;
    t.count = sum.count;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        t.adds << (sum.charged[i] ? rule[i].amount : Money());
        if (lines[i].discountable) t.discountable += t.adds.last();
    }
    if (!bill.discountId.isEmpty()) {
        Stmt s = db.prepare("SELECT name, rate FROM discount WHERE id = ?");
        s.bind(1, bill.discountId);
        if (s.step()) {
            t.discountName = s.text(0);
            t.rate = int(s.integer(1));
        }
    }
    // The rate's share of the discountable dishes, to the cent.
    t.discount = Money::times(t.discountable, (100 - t.rate) / 100.0);
    t.amountOff = std::min(Money::fromValue(bill.discountAmount), std::max(Money(), t.total - t.discount));
    t.payable = std::max(Money(), t.total - t.discount - t.amountOff);
    return t;
}

Money largestBill() { return Money::fromCents(NumberLimits::largestHundredths(NumberLimits::Kind::MoneySum)); }

void requireHoldable(Db& db, const Bill& bill, const QString& what, const QList<Line>& adding) {
    {
        // What a line adds is its amount or nothing, and its amount is at
        // most its price times its quantity and its surcharges apart: when
        // even those add up within the bound, so do the lines, and the sums
        // by the tablets' rule need not be made.
        Stmt s = db.prepare("SELECT price, qty, add_amount, state FROM line WHERE bill_id = ?");
        s.bind(1, bill.id);
        Money most;
        while (s.step()) {
            const std::string_view price = s.rawText(0);
            most += Money::times(Money::fromUtf8(QByteArrayView(price.data(), qsizetype(price.size()))), s.real(1)).abs();
            if (s.integer(3) != Void) most += Money::fromValue(s.real(2)).abs();
        }
        for (const Line& l : adding) {
            most += Money::times(Money::fromUtf8(l.price.toUtf8()), l.qty).abs();
            if (l.state != Void) most += Money::fromValue(l.addAmount).abs();
        }
        if (most <= largestBill()) return;
    }
    // Only what each line adds counts here: its sums alone are read.
    QList<Line> all = linesToSum(db, bill.id);
    if (!adding.isEmpty()) {
        all.append(adding);
        groupInOrder(all);
    }
    const Totals t = totals(db, bill, all);
    // The sum of what each line adds, whatever its sign, bounds every
    // partial sum and the total alike.
    Money reach;
    for (const Money& a : t.adds) reach += a.abs();
    if (reach > largestBill())
        throw Refusal(QStringLiteral("%1后账单合计将超过账单可记的最大金额 %2，未能收下：请分开结账")
                          .arg(what, largestBill().text()));
}

QString money(double v) { return TextUtil::fmtNum(v); }
QString money(Money v) {
    return v.text();
}

std::optional<Booking> bookingOf(Db& db, const QString& deskId) {
    Stmt s = db.prepare("SELECT r.id, r.guest, r.dining_at, rd.guests, "
                        "EXISTS (SELECT 1 FROM reservation_dish x WHERE x.reservation_id = r.id) "
                        "FROM reservation r JOIN reservation_desk rd ON rd.reservation_id = r.id "
                        "WHERE rd.desk_id = ? AND r.status = 'booked' ORDER BY r.dining_at, r.id LIMIT 1");
    s.bind(1, deskId);
    if (!s.step()) return std::nullopt;
    return Booking{s.text(0), s.text(1), s.text(2), int(s.integer(3)), s.integer(4) != 0};
}

QString deskState(Db& db, const Desk& desk) {
    if (desk.billId) return kOpen;
    const std::optional<Booking> b = bookingOf(db, desk.id);
    if (!b) return kFree;
    return b->withDishes ? kReservedWithDishes : kReserved;
}

namespace {

// The sold-out list as a connection last read it, with the version of the
// list it read (Schema::kSelloutVersion).
struct KeptSellout {
    int schema = -1;      // the schema the triggers were found in (Stmt::timesPreparedAgain)
    bool guarded = false; // every trigger that moves the version on is there
    qint64 version = -1;  // of the rows below; -1: none kept
    struct Row {
        QString dishId, qty, reason;
    };
    std::vector<Row> rows;
};

// The list kept on this connection, when it may answer for the state the
// transaction reads (else null), and the version of that state's list.
KeptSellout* keptSellout(Db& db, qint64& version) {
    // Outside a transaction the version and the rows could be read from two
    // states; inside a change, from one that may yet be rolled back.
    if (!db.inReadTransaction()) return nullptr;
    int schema = 0;
    try {
        Stmt v = db.prepare("SELECT n FROM sellout_version WHERE id = 1");
        if (!v.step()) return nullptr;
        version = v.integer(0);
        // SQLite prepares a statement again at its first run after any
        // change of the schema: the count tells of every such change.
        schema = v.timesPreparedAgain();
    } catch (const DbError&) {
        return nullptr; // a store no server started on: the list is read as it is
    }
    static const char key = 0;
    std::shared_ptr<void>& slot = db.kept(&key);
    if (!slot) slot = std::make_shared<KeptSellout>();
    auto* kept = static_cast<KeptSellout*>(slot.get());
    if (kept->schema != schema) {
        // A list made again, or a trigger dropped, would leave the version
        // standing while the list changes: the triggers are looked for anew.
        kept->schema = schema;
        kept->version = -1;
        kept->rows.clear();
        kept->guarded = false;
        Stmt t = db.prepare("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'sellout' "
                            "AND name IN (?, ?, ?)");
        t.args(QString::fromLatin1(Schema::kSelloutTriggers[0]), QString::fromLatin1(Schema::kSelloutTriggers[1]),
               QString::fromLatin1(Schema::kSelloutTriggers[2]));
        kept->guarded = t.step() && t.integer(0) == qint64(std::size(Schema::kSelloutTriggers));
    }
    return kept->guarded ? kept : nullptr;
}

} // namespace

void writeSellout(Db& db, ReplyText& reply) {
    reply.start("sellout");
    // Each table read answers the list, which changes seldom: read again
    // only when its version moved on.
    qint64 version = -1;
    KeptSellout* kept = keptSellout(db, version);
    std::vector<KeptSellout::Row> read;
    if (!kept || kept->version != version) {
        Stmt s = db.prepare("SELECT dish_id, remaining, reason FROM sellout ORDER BY dish_id");
        while (s.step())
            read.push_back({s.text(0), TextUtil::fmtNum(std::max(0.0, s.real(1))), s.text(2)});
        if (kept) {
            kept->rows = std::move(read);
            kept->version = version;
        }
    }
    for (const KeptSellout::Row& r : kept ? kept->rows : read) {
        reply.start("gds")
            .attr("qty", r.qty)
            .attr("txt", r.reason.isEmpty() ? "" : "1")
            .attr("reason", r.reason)
            .end(r.dishId);
    }
    reply.close();
}

namespace {

// A bill's line as a table's reply gives it: its texts kept as stored, in
// one block, rather than a Line of a dozen texts made and dropped (the
// larger part of a re-read's time went on those).
enum class Field { DishId, Tastes, OrderedAt, Price, WaiterId, EnteredBy, Unit, Remark, Uid, Count };

struct ReplyRow {
    qint64 id = 0, headId = 0;
    bool isSet = false, isMember = false, isAddOn = false, varQty = false;
    bool ownUid = false; // stored by the asking tablet under a line uid
    int state = 0, serveType = 0;
    double qty = 0, qty2 = 0, addAmount = 0;
    size_t at[size_t(Field::Count) + 1] = {}; // where each text begins in ReplyRows::texts
};

struct ReplyRows {
    std::vector<ReplyRow> rows;
    std::string texts;
    std::string_view text(const ReplyRow& l, Field f) const {
        return std::string_view(texts).substr(l.at[size_t(f)], l.at[size_t(f) + 1] - l.at[size_t(f)]);
    }
};

// The lines in the order lines() gives them, each with its uid when the
// tablet `terminal` stored it under one.
ReplyRows replyRows(Db& db, qint64 billId, const QString& terminal) {
    ReplyRows out;
    Stmt s = db.prepare("SELECT id, IFNULL(head_id, 0), dish_id, tastes, ordered_at, price, waiter_id, entered_by, "
                        "unit, remark, CASE WHEN terminal = ?2 AND uid_num IS NOT NULL THEN uid END, is_set, "
                        "is_member, is_addon, var_qty, qty, qty2, add_amount, serve_type, state "
                        "FROM line WHERE bill_id = ?1 ORDER BY id");
    s.bind(1, billId).bind(2, terminal);
    while (s.step()) {
        ReplyRow l;
        l.id = s.integer(0);
        l.headId = s.integer(1);
        for (size_t f = 0; f < size_t(Field::Count); ++f) {
            l.at[f] = out.texts.size();
            out.texts.append(s.rawText(int(f) + 2));
        }
        l.at[size_t(Field::Count)] = out.texts.size();
        l.ownUid = !s.isNull(10);
        l.isSet = s.integer(11);
        l.isMember = s.integer(12);
        l.isAddOn = s.integer(13);
        l.varQty = s.integer(14);
        l.qty = s.real(15);
        l.qty2 = s.real(16);
        l.serveType = int(s.integer(18));
        l.state = int(s.integer(19));
        // A dish returned whole is not charged for its methods or extra charge either.
        l.addAmount = l.state == Void ? 0.0 : s.real(17);
        out.rows.push_back(l);
    }
    groupInOrder(out.rows);
    return out;
}

// The rows of a table's reply; `ownOnly`: only those the asking tablet
// stored under a uid.
void writeRows(ReplyText& reply, const ReplyRows& rows, const QHash<qint64, QStringList>& returned, bool ownOnly) {
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    for (const ReplyRow& l : rows.rows) {
        if (ownOnly && !l.ownUid) continue;
        const auto text = [&](Field f) { return rows.text(l, f); };
        reply.start("row")
            .attr("id", l.id)
            .attr("Set", flag(l.isSet))
            .attr("Exp", flag(l.isMember))
            .attr("AddOn", flag(l.isAddOn))
            .attrUtf8("gds", text(Field::DishId))
            .attr("qty", TextUtil::fmtNum(l.qty))
            .attr("Var", flag(l.varQty))
            .attrUtf8("kw", text(Field::Tastes))
            .attr("stat", qint64(l.state));
        // The time of day of "yyyy-MM-dd HH:mm:ss", stored in ASCII.
        const std::string_view at = text(Field::OrderedAt);
        if (std::all_of(at.begin(), at.end(), [](char c) { return uchar(c) < 0x80; }))
            reply.attrUtf8("time", at.size() > 11 ? at.substr(11, 5) : std::string_view());
        else
            reply.attr("time", QStringView(QString::fromUtf8(at.data(), qsizetype(at.size()))).mid(11, 5));
        reply.attr("fs", qint64(l.serveType))
            .attrUtf8("prc", text(Field::Price))
            .attrUtf8("usr", text(Field::WaiterId))
            .attrUtf8("cz", text(Field::EnteredBy))
            .attr("qty2", TextUtil::fmtNum(l.qty2))
            .attrUtf8("dw", text(Field::Unit))
            .attrUtf8("pf", text(Field::Remark));
        // The surcharges of the line, so the tablet sums what the bill sums.
        if (l.addAmount != 0) reply.attr("addamt", money(l.addAmount));
        if (l.headId) reply.attr("pare", l.headId);
        if (l.ownUid) reply.attrUtf8("uid", text(Field::Uid));
        if (const auto own = returned.constFind(l.id); own != returned.cend()) reply.attr("ret", own->join(u','));
        reply.end(QString::number(l.id));
    }
}

} // namespace

void writeTableContents(Db& db, ReplyText& reply, const QString& deskId, const QString& terminal,
                        const QString& named) {
    const DeskAndBill read = requireDeskAndBill(db, deskId);
    const Desk& desk = read.desk;
    const std::optional<Bill>& bill = read.bill;
    // A table without its bill is read for its reservation once, for its
    // state (deskState) and its row alike.
    const std::optional<Booking> booking = bill ? std::nullopt : bookingOf(db, desk.id);
    const QString state = desk.billId ? kOpen : !booking ? kFree : booking->withDishes ? kReservedWithDishes : kReserved;

    reply.start("desk");
    if (bill) {
        reply.attr("rens", qint64(bill->guests))
            .attr("bill", bill->id)
            .attr("state", state)
            .attr("waiter", bill->waiterId)
            .attr("time", QStringView(bill->openedAt).left(16))
            .attr("remark", bill->remark);
    } else if (booking) {
        // A reserved table names its reservation where an open one names its
        // bill: the tablet asks for the reservation by that id.
        reply.attr("rens", qint64(booking->guests))
            .attr("bill", booking->id)
            .attr("state", state)
            .attr("waiter", "")
            .attr("time", QStringView(booking->diningAt).left(16));
    } else {
        reply.attr("rens", "0").attr("bill", "").attr("state", state).attr("waiter", "").attr("time", "");
    }
    reply.end(desk.id);
    if (!named.isEmpty() && (!bill || named != QString::number(bill->id))) {
        static const char* const kStates[] = {"none", "open", "closed"};
        const Fate fate = fateOf(db, named, desk.id);
        reply.start("partybill")
            .attr("consumeid", named)
            .attr("state", kStates[fate.state])
            .attr("xiaofid", fate.bill ? QString::number(fate.bill) : QString())
            .attr("deskid", fate.deskId)
            .attr("deskname", fate.deskName);
        if (fate.linesBill) writeRows(reply, replyRows(db, fate.linesBill, terminal), {}, true);
        reply.close();
    }
    if (bill) {
        // This tablet's returns of each line, "uid/waiter": one whose answer
        // was lost is known by them even when the tablet lost who numbered it.
        QHash<qint64, QStringList> returned;
        Stmt ret = db.prepare(kOwnReturnsQuery);
        ret.args(bill->id, terminal);
        while (ret.step())
            returned[ret.integer(0)] << ret.text(1) + u'/' + ret.text(2);
        writeRows(reply, replyRows(db, bill->id, terminal), returned, false);
    }
    writeSellout(db, reply);
}

QString printedName(Db& db, const QString& dishName, bool typedIn, const QString& tastes) {
    if (!typedIn) return dishName;
    for (const QString& entry : tastes.split(u',', Qt::SkipEmptyParts)) {
        Stmt s = db.prepare("SELECT 1 FROM taste WHERE id = ?");
        s.bind(1, entry);
        if (!s.step()) return entry;
    }
    return dishName;
}

QString printedName(Db& db, const Line& l) { return printedName(db, l.dishName, l.typedIn, l.tastes); }

QString staffName(Db& db, const QString& id) {
    Stmt s = db.prepare("SELECT name FROM staff WHERE id = ?");
    s.bind(1, id);
    const QString name = s.step() ? s.text(0) : QString();
    return name.isEmpty() ? id : name;
}

QString billText(Db& db, const Bill& bill, const QString& title) {
    const QList<Line> ls = lines(db, bill.id);
    const Totals t = totals(db, bill, ls);
    const Desk desk = requireDesk(db, bill.deskId);
    QStringList out;
    out << db.setting("restaurant_name") << title
        << QStringLiteral("桌台: %1  账单: %2  人数: %3").arg(desk.name).arg(bill.id).arg(bill.guests)
        << QStringLiteral("开台: %1  服务员: %2").arg(bill.openedAt.left(16), staffName(db, bill.waiterId))
        << QStringLiteral("--------------------------------");
    for (qsizetype i = 0; i < ls.size(); ++i) {
        const Line& l = ls[i];
        if (l.state == Void) continue;
        // Members stand under their head; a head is no member of its own.
        QString name =
            l.isMember && !l.isSet ? QStringLiteral("  ") + printedName(db, l) : printedName(db, l);
        if (l.serveType == kGiftServeType) name += QStringLiteral("(赠)");
        // Each line at what it adds to the total, so the lines add up to it.
        // An unpriced market-price line reads as the tablets show it, with
        // what it adds meanwhile (its surcharges).
        const Money adds = t.adds[i];
        QString amount = money(adds);
        if (l.unpriced()) amount = adds.isZero() ? QStringLiteral("时价") : QStringLiteral("时价+") + amount;
        out << QStringLiteral("%1  %2%3  %4").arg(name, TextUtil::fmtNum(l.qty), l.unit, amount);
    }
    out << QStringLiteral("--------------------------------") << QStringLiteral("合计: %1").arg(money(t.total));
    if (!t.discount.isZero()) out << QStringLiteral("折扣(%1): -%2").arg(t.discountName, money(t.discount));
    if (!t.amountOff.isZero()) out << QStringLiteral("优惠: -%1").arg(money(t.amountOff));
    out << QStringLiteral("应付: %1").arg(money(t.payable));
    return out.join(u'\n');
}

} // namespace Bills
