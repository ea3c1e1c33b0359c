// Reservations: searching ("yudquery"), reading one ("yudinfo", "yudinfo2")
// and opening its table ("yudopen", with its pre-ordered dishes as lines) or
// importing it into a table ("yudopen2", the tablet sends the dishes itself).
#include "Handlers.h"

#include "Bills.h"
#include "MenuLine.h"
#include "ReservedLines.h"
#include "StoreMenu.h"
#include "StrictNumber.h"
#include "TextUtil.h"

#include <QCryptographicHash>
#include <QHash>

#include <algorithm>

using namespace Bills;

namespace {

constexpr int kMaxResults = 200;

struct Reservation {
    QString id, company, guest, phone, bookedAt, diningAt, amount, remark, status;
    int guests = 0;
    qint64 billId = 0;
    QString arrivedBy; // the tablet that took it in
};

std::optional<Reservation> findReservation(Db& db, const QString& id) {
    Stmt s = db.prepare("SELECT id, company, guest, phone, booked_at, dining_at, amount, remark, status, guests, "
                        "IFNULL(bill_id, 0), IFNULL(arrived_by, '') FROM reservation WHERE id = ?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return Reservation{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.text(6),
                       s.text(7), s.text(8), int(s.integer(9)), s.integer(10), s.text(11)};
}

// The reservation named by its id, or by the bill it was opened into; when
// none is named, the one the table is booked for. A name that is neither is
// refused: another reservation of the table is not the one asked for.
Reservation requireReservation(Db& db, const QString& idOrBill, const QString& deskId) {
    if (idOrBill.isEmpty()) {
        if (const std::optional<Booking> b = bookingOf(db, deskId))
            if (auto r = findReservation(db, b->id)) return *r;
        throw Refusal(QStringLiteral("桌台 %1 没有预订").arg(deskId));
    }
    if (auto r = findReservation(db, idOrBill)) return *r;
    if (const std::optional<qint64> billId = StrictNumber::recordIdIf(idOrBill)) {
        Stmt s = db.prepare("SELECT reservation_id FROM bill WHERE id = ? AND reservation_id IS NOT NULL");
        s.bind(1, *billId);
        if (s.step())
            if (auto r = findReservation(db, s.text(0))) return *r;
    }
    throw Refusal(QStringLiteral("预订 %1 不存在").arg(idOrBill));
}

QString tasteNames(Db& db, const QString& ids) {
    QStringList out;
    for (const QString& id : ids.split(u',', Qt::SkipEmptyParts)) {
        Stmt s = db.prepare("SELECT text FROM taste WHERE id = ?");
        s.bind(1, id);
        out << (s.step() ? s.text(0) : id);
    }
    return out.join(u',');
}

void writeSummaryAttrs(xmlNode* n, const Reservation& r) {
    Xml::setAttr(n, "dwmc", r.company);
    Xml::setAttr(n, "grmc", r.guest);
    Xml::setAttr(n, "lxdh", r.phone);
    Xml::setAttr(n, "ydsj", r.bookedAt.left(16));
    Xml::setAttr(n, "jcsj", r.diningAt.left(16));
    Xml::setAttr(n, "rens", QString::number(r.guests));
}

// `soldOut`: the booked groups left out for a dish sold out since, named.
QByteArray openedReply(const QString& deskId, const Bill& bill, const QStringList& soldOut = {}) {
    ReplyDoc reply;
    reply.add("deskid", deskId);
    reply.add("rens", QString::number(bill.guests));
    reply.add("waiterid", bill.waiterId);
    reply.add("xiaofid", QString::number(bill.id));
    if (!soldOut.isEmpty()) reply.add("soldout", soldOut.join(QStringLiteral("、")));
    return reply.bytes();
}

// The reservation in detail, as its read answers it; the <yud> element.
xmlNode* writeDetail(Db& db, const Reservation& r, ReplyDoc& reply) {
    xmlNode* y = reply.add("yud", r.id);
    writeSummaryAttrs(y, r);
    reply.add("bz", r.remark);
    xmlNode* desks = reply.add("desk");
    Stmt d = db.prepare("SELECT rd.desk_id, rd.guests FROM reservation_desk rd JOIN desk d ON d.id = rd.desk_id "
                        "WHERE rd.reservation_id = ? ORDER BY d.sort, d.id");
    d.bind(1, r.id);
    while (d.step()) Xml::setAttr(ReplyDoc::add(desks, "row", d.text(0)), "rens", d.text(1));
    xmlNode* dishes = reply.add("caip");
    Stmt c = db.prepare("SELECT dish_id, qty, tastes, serve_type, is_set, parent_seq, seq FROM reservation_dish "
                        "WHERE reservation_id = ? ORDER BY seq");
    c.bind(1, r.id);
    // Positions in the list the tablet builds: a member points at its set's
    // position, a set at its own.
    QHash<qint64, int> position;
    int index = 0;
    while (c.step()) {
        position.insert(c.integer(6), index);
        xmlNode* row = ReplyDoc::add(dishes, "row", c.text(0));
        Xml::setAttr(row, "qty", TextUtil::fmtNum(c.real(1)));
        Xml::setAttr(row, "kw", tasteNames(db, c.text(2)));
        Xml::setAttr(row, "fs", c.text(3));
        const bool isSet = c.integer(4);
        Xml::setAttr(row, "Set", isSet ? QStringLiteral("1") : QStringLiteral("0"));
        if (isSet) {
            Xml::setAttr(row, "pare", QString::number(index));
            Xml::setAttr(row, "Exp", QStringLiteral("1"));
        } else if (!c.isNull(5)) {
            Xml::setAttr(row, "pare", QString::number(position.value(c.integer(5))));
            Xml::setAttr(row, "Exp", QStringLiteral("1"));
        }
        ++index;
    }
    return y;
}

// The reservation's version: a digest of all its read shows (the tables,
// the dishes, the guests, the remark). An import names the version it read,
// so one of a booking edited since is told apart.
QString versionOf(Db& db, const Reservation& r) {
    ReplyDoc detail;
    writeDetail(db, r, detail);
    return QString::fromLatin1(QCryptographicHash::hash(detail.plain(), QCryptographicHash::Sha256).toHex().left(16));
}

// Opens the reservation on the table (or joins the table's open bill when
// importing) and answers the bill.
Answer open(Context& ctx, bool withDishes) {
    const QString waiterId = ctx.req.param("waiterid");
    ctx.requireLogin(waiterId);
    ChangeTxn txn(ctx);
    const QString key = ctx.req.param("param1").isEmpty() ? ctx.req.param("consumeid") : ctx.req.param("param1");
    const QString deskId = ctx.req.param("param2").isEmpty() ? ctx.req.param("deskid") : ctx.req.param("param2");
    const Reservation res = requireReservation(ctx.db(), key, deskId);
    const Desk desk = requireDesk(ctx.db(), deskId);
    if (res.status == QLatin1String("cancelled")) throw Refusal(QStringLiteral("预订 %1 已取消").arg(res.id));
    if (res.status == QLatin1String("arrived")) {
        // Asked again by the tablet whose answer was lost: the same answer.
        // Another tablet that imports it would add its dishes a second time.
        // Its party may have moved on or been joined since: the answer names
        // the bill it is on now. An import whose file names no importing
        // tablet (a database older than that column) is this tablet's when
        // it opened the bill.
        const Fate fate = fateOf(ctx.db(), QString::number(res.billId));
        const std::optional<Bill> first = findBill(ctx.db(), res.billId);
        const bool ours = res.arrivedBy == ctx.req.uid ||
                          (res.arrivedBy.isEmpty() && first && first->openedBy == ctx.req.uid);
        if (ours && fate.state == Fate::Open) return {openedReply(desk.id, *findBill(ctx.db(), fate.bill))};
        if (fate.state == Fate::Open && !withDishes)
            throw Refusal(QStringLiteral("预订 %1 已由另一台点菜机导入桌台 %2，预订的菜品由那台点菜机送出：本机未导入")
                              .arg(res.id, fate.deskName));
        throw Refusal(QStringLiteral("预订 %1 已经开台").arg(res.id));
    }
    qint64 billId = desk.billId;
    if (billId && withDishes) throw Refusal(QStringLiteral("桌台 %1 已开台").arg(desk.name));
    if (!withDishes) {
        // The target table's bill as the tablet read it ("" for a free one):
        // a party another tablet seated there since is not the reservation's.
        const QString read = ctx.req.param("param3");
        if (billId && read != QString::number(billId))
            throw Refusal(read.isEmpty()
                              ? QStringLiteral("桌台 %1 已由其他点菜机开台（账单 %2），本机看到的是空台：未导入，请重新选择桌台")
                                    .arg(desk.name)
                                    .arg(billId)
                              : QStringLiteral("桌台 %1 的账单已变更：未导入，请重新选择桌台").arg(desk.name));
        if (!billId && !read.isEmpty())
            throw Refusal(QStringLiteral("桌台 %1 的账单 %2 %3：未导入，请重新选择桌台")
                              .arg(desk.name, read, whereText(fateOf(ctx.db(), read, desk.id))));
        // The booking as the tablet read it: one edited since (its dishes,
        // tables, guests or remark) is not the one the waiter confirmed.
        const Xml::ReadNode* version = Xml::child(ctx.req.data, "yudver");
        if (version && Xml::text(version) != versionOf(ctx.db(), res))
            throw Refusal(QStringLiteral("预订 %1 在本机读取后已修改：未导入，请重新查询预订后导入").arg(res.id));
    }
    if (!billId) billId = openBill(ctx, desk.id, res.guests, waiterId, QString(), res.remark);
    Stmt link = ctx.db().prepare("UPDATE bill SET reservation_id = IFNULL(reservation_id, ?) WHERE id = ?");
    link.args(res.id, billId).run();

    QStringList soldOut; // booked groups left out, named
    if (withDishes) {
        // The reservation's other tables join the bill where they are free.
        Stmt others = ctx.db().prepare("UPDATE desk SET bill_id = ? WHERE bill_id IS NULL AND id IN "
                                     "(SELECT desk_id FROM reservation_desk WHERE reservation_id = ?)");
        others.args(billId, res.id).run();
        const Bill bill = *findBill(ctx.db(), billId);
        Stmt s = ctx.db().prepare("SELECT seq, dish_id, qty, tastes, serve_type, var_qty, is_set, IFNULL(parent_seq, -1) "
                                "FROM reservation_dish WHERE reservation_id = ? ORDER BY seq");
        s.bind(1, res.id);
        QList<NewLine> pending;
        QList<Dish> dishes;
        QList<std::pair<qint64, qint64>> seqs; // (seq, parent seq)
        while (s.step()) {
            NewLine l;
            l.billId = billId;
            l.dishId = s.text(1);
            l.qty = s.real(2);
            l.tastes = s.text(3);
            // A booked dish is a new line: a gift's or the kitchen's type
            // becomes "at once", as on the tablet's import.
            l.serveType = ReservedLines::servingType(int(s.integer(4)));
            // Weighed or not is the dish's (below), as on the tablet's import.
            l.isSet = s.integer(6);
            l.waiterId = bill.waiterId;
            l.enteredBy = waiterId;
            pending << l;
            seqs << std::make_pair(s.integer(0), s.integer(7));
        }
        // The booking's lines by the rule the tablets import them by: a
        // quantity no keypad takes refuses the opening; a group holding a
        // dish sold out since stays out, named.
        QHash<qint64, int> indexOfSeq;
        QList<ReservedLines::Booked> booked;
        for (int i = 0; i < pending.size(); ++i) {
            const std::optional<Dish> dish = findDish(ctx.db(), pending[i].dishId);
            if (!dish) throw Refusal(QStringLiteral("预订的菜品 %1 已不存在").arg(pending[i].dishId));
            dishes << *dish;
            indexOfSeq.insert(seqs[i].first, i);
            ReservedLines::Booked b{dish->name, pending[i].qty, -1, false};
            if (seqs[i].second >= 0) b.head = indexOfSeq.value(seqs[i].second, -1);
            // Sold out: listed with nothing left (a count too small still
            // refuses the opening when the line is stored, as it refuses a send).
            Stmt sold = ctx.db().prepare("SELECT 1 FROM sellout WHERE dish_id = ? AND remaining <= 1e-6");
            sold.bind(1, dish->id);
            b.soldOut = sold.step();
            booked << b;
        }
        const ReservedLines::Outcome taken = ReservedLines::take(booked);
        if (!taken.tooLarge.isEmpty()) {
            const int i = int(std::find_if(booked.cbegin(), booked.cend(),
                                           [](const ReservedLines::Booked& b) {
                                               return !ReservedLines::quantityHeld(b.quantity);
                                           }) -
                              booked.cbegin());
            throw Refusal(ReservedLines::beyondLimits(booked[i].name, booked[i].quantity) +
                          QStringLiteral("，未开台：请修改预订"));
        }
        soldOut = taken.soldOut;
        const StoreMenu menu(ctx.db());
        QHash<qint64, qint64> lineOfSeq;
        for (const int i : taken.kept) {
            NewLine& l = pending[i];
            const Dish& dish = dishes[i];
            const qint64 parent = seqs[i].second;
            // A reserved set is always followed by its component lines.
            l.isMember = parent >= 0 || l.isSet;
            if (l.isMember && !l.isSet) l.headId = lineOfSeq.value(parent);
            l.unit = dish.unit;
            l.varQty = StoreMenu::of(dish).weighed;
            // Priced and charged for the cooking methods it names as a tablet orders it.
            MenuLine::Line ml;
            ml.dishId = dish.id;
            ml.kind = l.isSet ? MenuLine::Kind::Set
                      : l.headId ? MenuLine::Kind::Component
                                 : MenuLine::Kind::Plain;
            ml.unit = l.unit;
            ml.tastes = l.tastes.split(u',', Qt::SkipEmptyParts);
            const std::optional<MenuLine::Head> head = l.headId ? headOf(ctx.db(), l.headId) : std::nullopt;
            l.price = MenuLine::price(menu, ml, head ? &*head : nullptr);
            l.addAmount = MenuLine::methodsSurcharge(menu, StoreMenu::of(dish), ml.kind, ml.tastes, {}).toDouble();
            l.tasteText = tasteNames(ctx.db(), l.tastes);
            lineOfSeq.insert(seqs[i].first, insertLine(ctx, dish, l));
        }
        requireHoldable(ctx.db(), bill, QStringLiteral("开台"));
    }
    Stmt done = ctx.db().prepare("UPDATE reservation SET status = 'arrived', bill_id = ?, arrived_by = ? WHERE id = ?");
    done.args(billId, ctx.req.uid, res.id).run();
    txn.commit();
    return {openedReply(desk.id, *findBill(ctx.db(), billId), soldOut)};
}

} // namespace

Answer Handlers::yudQuery(Context& ctx) {
    const QString text = ctx.req.param("param1").trimmed();
    ReplyDoc reply;
    ReadTxn txn(ctx.db());
    Stmt s = ctx.db().prepare("SELECT id FROM reservation WHERE status = 'booked' AND (?1 = '' "
                            "OR instr(id, ?1) OR instr(guest, ?1) OR instr(phone, ?1) OR instr(company, ?1)) "
                            "ORDER BY dining_at, id LIMIT ?2");
    s.args(text, kMaxResults);
    while (s.step()) {
        const Reservation r = *findReservation(ctx.db(), s.text(0));
        xmlNode* y = reply.add("yud", r.id);
        writeSummaryAttrs(y, r);
        Xml::setAttr(y, "amt", r.amount);
    }
    return {reply.bytes()};
}

Answer Handlers::yudInfo(Context& ctx) {
    ReplyDoc reply;
    ReadTxn txn(ctx.db());
    const QString key = ctx.req.param("param1").isEmpty() ? ctx.req.param("consumeid") : ctx.req.param("param1");
    const QString deskId = ctx.req.param("param2").isEmpty() ? ctx.req.param("deskid") : ctx.req.param("param2");
    const Reservation r = requireReservation(ctx.db(), key, deskId);
    xmlNode* y = writeDetail(ctx.db(), r, reply);
    Xml::setAttr(y, "ver", versionOf(ctx.db(), r));
    return {reply.bytes()};
}

Answer Handlers::yudOpen(Context& ctx) { return open(ctx, true); }
Answer Handlers::yudOpen2(Context& ctx) { return open(ctx, false); }

