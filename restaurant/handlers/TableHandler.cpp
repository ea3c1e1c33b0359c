// Table commands: states of all tables, opening, guests, moving a bill to
// another table, clearing, joining another table's bill, and the contents of
// one table ("deskdetail", "updatemenu").
#include "Handlers.h"

#include "Bills.h"
#include "RequestOutcomes.h"
#include "StrictNumber.h"

using namespace Bills;

namespace {

constexpr int kMaxGuests = 999;

// The waiter text of the opening panel names the bill's waiter when it is
// the id of active staff; any other text is only a note on the bill.
bool isActiveStaff(Db& db, const QString& id) {
    if (id.isEmpty()) return false;
    Stmt s = db.prepare("SELECT 1 FROM staff WHERE id = ? AND active = 1");
    s.args(id);
    return s.step();
}

// A count of guests, read whole: at least `least`, at most kMaxGuests.
int guestCount(const QString& text, int least, std::optional<double> ifEmpty = std::nullopt) {
    const QString what = QStringLiteral("人数");
    const int n = int(StrictNumber::read(text, NumberLimits::Kind::Count, what, false, ifEmpty));
    if (n < least || n > kMaxGuests)
        StrictNumber::refuse(what, text, QStringLiteral("应在 %1 到 %2 之间").arg(least).arg(kMaxGuests));
    return n;
}

// A joined bill's guests stay within what one bill may hold.
void requireJoinedGuests(const Bill& target, int added, const QString& deskName) {
    const qint64 total = qint64(target.guests) + added;
    if (total > kMaxGuests)
        throw Refusal(QStringLiteral("并台后人数 %1 超过一张账单最多 %2 人，未并入桌台 %3")
                          .arg(total)
                          .arg(kMaxGuests)
                          .arg(deskName));
}

} // namespace

Answer Handlers::deskState(Context& ctx) {
    ReplyDoc reply;
    ReadTxn txn(ctx.db());
    Stmt s = ctx.db().prepare("SELECT d.id FROM desk d JOIN room r ON r.id = d.room_id ORDER BY r.sort, d.sort, d.id");
    while (s.step()) {
        const Desk desk = *findDesk(ctx.db(), s.text(0));
        const QString state = Bills::deskState(ctx.db(), desk);
        QString bill, line2;
        int guests = 0;
        if (state == kOpen) {
            const Bill b = *findBill(ctx.db(), desk.billId);
            const Totals t = totals(ctx.db(), b, lines(ctx.db(), b.id));
            bill = QString::number(b.id);
            guests = b.guests;
            line2 = QStringLiteral("%1人 %2元").arg(guests).arg(money(t.total));
        } else if (const std::optional<Booking> b = bookingOf(ctx.db(), desk.id)) {
            // A reserved table names its reservation where an open one names its bill.
            bill = b->id;
            line2 = QStringLiteral("预订 %1 %2").arg(b->diningAt.mid(11, 5), b->guest);
            guests = b->guests;
        }
        xmlNode* d = reply.add("desk");
        Xml::setAttr(d, "f1", desk.id);
        Xml::setAttr(d, "f2", state);
        Xml::setAttr(d, "f3", bill);
        Xml::setAttr(d, "f4", QStringLiteral("0"));
        Xml::setAttr(d, "f6", line2);
        Xml::setAttr(d, "f7", QString::number(guests));
    }
    return {reply.bytes()};
}

Answer Handlers::openDesk(Context& ctx) {
    const Xml::ReadNode* deskNode = Xml::child(ctx.req.data, "desk");
    const QString deskId = Xml::childText(deskNode, "deskid");
    const QString waiterId = Xml::childText(deskNode, "waiterid");
    const QString rens = Xml::childText(deskNode, "rens");
    ctx.requireLogin(waiterId);
    const int guests = guestCount(rens, 0);

    ChangeTxn txn(ctx);
    const Desk desk = requireDesk(ctx.db(), deskId);
    qint64 billId = desk.billId;
    if (billId) {
        // The same tablet asking again (its reply was lost) gets the bill it opened.
        const Bill b = *findBill(ctx.db(), billId);
        if (b.openedBy != ctx.req.uid) throw Refusal(QStringLiteral("桌台 %1 已开台").arg(desk.name));
    } else {
        const QString named = ctx.req.param("param3");
        if (isActiveStaff(ctx.db(), named))
            billId = openBill(ctx, desk.id, guests, named, QString(""), ctx.req.param("param4"));
        else
            billId = openBill(ctx, desk.id, guests, waiterId, named, ctx.req.param("param4"));
    }
    txn.commit();
    const Bill b = *findBill(ctx.db(), billId);
    ReplyDoc reply;
    reply.add("deskid", desk.id);
    reply.add("state", kOpen);
    reply.add("rens", QString::number(b.guests));
    reply.add("waiter", b.waiterId);
    reply.add("consumeid", QString::number(b.id));
    return {reply.bytes()};
}

Answer Handlers::setDeskPeoples(Context& ctx) {
    ctx.requireLogin(ctx.req.param("waiterid"));
    const Xml::ReadNode* data = ctx.req.data;
    // The table-info form sends only what the waiter changed, each with the
    // value it showed ("expectrens", "expectwaiter", "expectremark"): a field
    // it leaves out stays as the bill holds it. Without them (the keypad, an
    // older tablet) the guest count is always sent.
    const bool form = Xml::child(data, "expectrens") || Xml::child(data, "expectwaiter") ||
                      Xml::child(data, "expectremark");
    const bool setsGuests = !form || Xml::child(data, "expectrens");
    const int guests = setsGuests ? guestCount(ctx.req.param("param2"), 1) : 0;
    ChangeTxn txn(ctx);
    const Bill bill = requireOpenBill(ctx.db(), ctx.req.param("deskid"), ctx.req.param("consumeid"));
    // A value another tablet changed since this one showed it is not
    // replaced unseen: the tablet reads the table again.
    QStringList changed;
    if (Xml::child(data, "expectrens") &&
        guestCount(ctx.req.param("expectrens"), 0, 0.0) != bill.guests)
        changed << QStringLiteral("人数现为 %1").arg(bill.guests);
    if (Xml::child(data, "expectwaiter") && ctx.req.param("expectwaiter") != bill.waiterId)
        changed << QStringLiteral("服务员现为 %1").arg(bill.waiterId);
    if (Xml::child(data, "expectremark") && ctx.req.param("expectremark") != bill.remark)
        changed << QStringLiteral("备注现为“%1”").arg(bill.remark);
    if (!changed.isEmpty()) {
        const Desk desk = requireDesk(ctx.db(), bill.deskId);
        throw Refusal(QStringLiteral("桌台 %1 的开台信息已由其他点菜机改过（%2）：本次未更改，请看过刷新后的信息再修改")
                          .arg(desk.name, changed.join(QStringLiteral("，"))));
    }
    if (setsGuests) {
        Stmt s = ctx.db().prepare("UPDATE bill SET guests = ? WHERE id = ?");
        s.args(guests, bill.id).run();
    }
    // The open-table dialog sends the waiter text and remark too.
    if (Xml::child(ctx.req.data, "param3")) {
        const QString named = ctx.req.param("param3");
        if (isActiveStaff(ctx.db(), named)) {
            Stmt w = ctx.db().prepare("UPDATE bill SET waiter_id = ?, waiter_note = '' WHERE id = ?");
            w.args(named, bill.id).run();
        } else {
            Stmt w = ctx.db().prepare("UPDATE bill SET waiter_note = ? WHERE id = ?");
            w.args(named, bill.id).run();
        }
    }
    if (Xml::child(ctx.req.data, "param4")) {
        Stmt r = ctx.db().prepare("UPDATE bill SET remark = ? WHERE id = ?");
        r.args(ctx.req.param("param4"), bill.id).run();
    }
    txn.commit();
    return {ReplyDoc::ok(bill.deskId)};
}

Answer Handlers::changeDesk(Context& ctx) {
    ctx.requireLogin(ctx.req.param("waiterid"));
    const QString fromId = ctx.req.param("deskid");
    const QString billText = ctx.req.param("consumeid");
    ChangeTxn txn(ctx);
    const Desk from = requireDesk(ctx.db(), fromId);
    const Desk to = requireDesk(ctx.db(), ctx.req.param("tardeskid"));
    if (from.id == to.id) throw Refusal(QStringLiteral("请选择另一张桌台"));
    // Asked again after the move went through: nothing more to do.
    if (!from.billId && to.billId && QString::number(to.billId) == billText) return {ReplyDoc::ok(to.id)};
    const Bill bill = requireOpenBill(ctx.db(), from.id, billText);
    if (to.billId) throw Refusal(QStringLiteral("桌台 %1 已开台，不能换到该桌").arg(to.name));
    Stmt freeFrom = ctx.db().prepare("UPDATE desk SET bill_id = NULL WHERE id = ?");
    freeFrom.bind(1, from.id).run();
    Stmt take = ctx.db().prepare("UPDATE desk SET bill_id = ? WHERE id = ?");
    take.args(bill.id, to.id).run();
    Stmt primary = ctx.db().prepare("UPDATE bill SET desk_id = ?1 WHERE id = ?2 AND desk_id = ?3");
    primary.args(to.id, bill.id, from.id).run();
    txn.commit();
    return {ReplyDoc::ok(to.id)};
}

Answer Handlers::clearDesk(Context& ctx) {
    ctx.requireLogin(ctx.req.param("waiterid"));
    const QString billText = ctx.req.param("consumeid");
    ChangeTxn txn(ctx);
    const Desk desk = requireDesk(ctx.db(), ctx.req.param("deskid"));
    if (!desk.billId) {
        // A clear naming no bill finds nothing to clear. One naming a bill
        // that went on elsewhere (moved, joined) would drop that party's
        // lines on the tablet: refused, saying where it is. A closed bill is
        // taken as a repeat only from a request without an identity; one
        // with an identity that was carried out gets its stored answer.
        if (!billText.isEmpty()) {
            const Fate fate = fateOf(ctx.db(), billText, desk.id);
            const bool identified = Xml::child(ctx.req.data, "request") != nullptr;
            if (fate.state != Fate::Closed || identified)
                throw Refusal(QStringLiteral("桌台 %1 的账单 %2 %3：未清台，请重新选择桌台")
                                  .arg(desk.name, billText, whereText(fate)));
        }
        return {ReplyDoc::ok(desk.id)};
    }
    // A clear names the bill it clears: a tablet that holds the table as free,
    // or an older bill of it, must not close the bill another tablet opened.
    if (billText.isEmpty())
        throw Refusal(QStringLiteral("桌台 %1 已开台（账单 %2），本机看到的是空台：未清台，请刷新后再试")
                          .arg(desk.name)
                          .arg(desk.billId));
    if (billText != QString::number(desk.billId))
        throw Refusal(QStringLiteral("桌台 %1 的账单 %2 %3：未清台，请重新选择桌台")
                          .arg(desk.name, billText, whereText(fateOf(ctx.db(), billText, desk.id))));
    const Bill bill = *findBill(ctx.db(), desk.billId);
    const Totals t = totals(ctx.db(), bill, lines(ctx.db(), bill.id));
    Stmt detach = ctx.db().prepare("UPDATE desk SET bill_id = NULL WHERE id = ?");
    detach.bind(1, desk.id).run();
    // A bill spread over several tables stays open on the others.
    Stmt rest = ctx.db().prepare("SELECT id FROM desk WHERE bill_id = ? ORDER BY sort, id LIMIT 1");
    rest.bind(1, desk.billId);
    const bool closes = !rest.step();
    if (!closes) {
        const QString other = rest.text(0);
        Stmt primary = ctx.db().prepare("UPDATE bill SET desk_id = ?1 WHERE id = ?2 AND desk_id = ?3");
        primary.args(other, desk.billId, desk.id).run();
    } else {
        closeBill(ctx, desk.billId, QStringLiteral("cleared"));
    }
    // Clearing takes one tap: the service record tells who cleared what.
    Stmt record = ctx.db().prepare("INSERT INTO desk_clear (desk_id, bill_id, total, payable, bill_closed, "
                                   "waiter_id, terminal, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    record.args(desk.id, bill.id, money(t.total), money(t.payable), int(closes), ctx.req.param("waiterid"),
                ctx.req.uid, ctx.timestamp())
        .run();
    txn.commit();
    return {ReplyDoc::ok(desk.id)};
}

Answer Handlers::deskUnion(Context& ctx) {
    ctx.requireLogin(ctx.req.param("waiterid"));
    const QString otherId = ctx.req.param("param1");
    const QString targetText = ctx.req.param("param2");
    if (targetText.isEmpty()) throw Refusal(QStringLiteral("当前桌台尚未开台"));
    const qint64 targetId = StrictNumber::recordId(targetText, QStringLiteral("账单号"));
    ChangeTxn txn(ctx);
    const std::optional<Bill> target = findBill(ctx.db(), targetId);
    if (!target || target->status != QLatin1String("open")) throw Refusal(QStringLiteral("当前桌台尚未开台"));
    const Desk other = requireDesk(ctx.db(), otherId);
    if (other.billId == target->id) return {ReplyDoc::ok(other.id)}; // joined already
    // The other table's bill as the tablet read it: "" for a table it read as
    // free, which then brings its guests. Another tablet may have seated a
    // party there since, or cleared the bill the tablet read: its guests and
    // dishes are not this bill's to take.
    const QString otherBill = ctx.req.param("deskid");
    if (other.billId && otherBill.isEmpty())
        throw Refusal(QStringLiteral("桌台 %1 已由其他点菜机开台（账单 %2），本机看到的是空台：未并台，请重新选择")
                          .arg(other.name)
                          .arg(other.billId));
    if (!otherBill.isEmpty() && otherBill != QString::number(other.billId))
        throw Refusal(QStringLiteral("桌台 %1 的账单 %2 %3：未并台，请重新选择")
                          .arg(other.name, otherBill, whereText(fateOf(ctx.db(), otherBill, other.id))));
    if (other.billId) {
        // An open table: its bill, lines and guests move into the current bill.
        const Bill from = *findBill(ctx.db(), other.billId);
        requireJoinedGuests(*target, from.guests, other.name);
        Stmt move = ctx.db().prepare("UPDATE line SET bill_id = ? WHERE bill_id = ?");
        move.args(target->id, from.id).run();
        Stmt desks = ctx.db().prepare("UPDATE desk SET bill_id = ? WHERE bill_id = ?");
        desks.args(target->id, from.id).run();
        Stmt guests = ctx.db().prepare("UPDATE bill SET guests = guests + ? WHERE id = ?");
        guests.args(from.guests, target->id).run();
        Stmt close = ctx.db().prepare("UPDATE bill SET status = 'joined', joined_into = ?, closed_at = ? WHERE id = ?");
        close.args(target->id, ctx.timestamp(), from.id).run();
        requireHoldable(ctx.db(), *target, QStringLiteral("并台"));
    } else {
        // A free table joins the bill with the guests typed for it.
        const int guests = guestCount(ctx.req.param("consumeid"), 0, 0.0);
        requireJoinedGuests(*target, guests, other.name);
        Stmt take = ctx.db().prepare("UPDATE desk SET bill_id = ? WHERE id = ?");
        take.args(target->id, other.id).run();
        Stmt add = ctx.db().prepare("UPDATE bill SET guests = guests + ? WHERE id = ?");
        add.args(guests, target->id).run();
    }
    txn.commit();
    return {ReplyDoc::ok(other.id)};
}

Answer Handlers::deskDetail(Context& ctx) {
    ReplyText reply;
    if (!Xml::child(ctx.req.data, "request")) {
        ReadTxn txn(ctx.db());
        writeTableContents(ctx.db(), reply, ctx.req.param("deskid"), ctx.req.uid, ctx.req.param("consumeid"));
        return {reply.bytes()};
    }
    // A read that names a request of this tablet (a job settling after its
    // answer was lost) hears what became of it: carried out, refused, or
    // never seen. Only under the tablet's own session, and in the writer's
    // turn: a request still waiting for the writer then either went first
    // and is told (the table read with it shows its change), or finds the
    // read's mark and is refused.
    const qint64 number = RequestOutcomes::number(ctx.req.param("request"));
    ctx.requireLogin(ctx.req.param("waiterid"));
    ChangeTxn change(ctx);
    const RequestOutcomes::Read outcome = RequestOutcomes::settle(ctx.db(), ctx.req.uid, number, ctx.timestamp());
    writeTableContents(ctx.db(), reply, ctx.req.param("deskid"), ctx.req.uid, ctx.req.param("consumeid"));
    reply.start("outcome").attr("state", RequestOutcomes::stateName(outcome.state));
    if (!outcome.command.isEmpty()) reply.attr("command", outcome.command);
    reply.end();
    change.commit();
    return {reply.bytes()};
}

Answer Handlers::updateMenu(Context& ctx) {
    if (!ctx.req.param("deskid").isEmpty()) return deskDetail(ctx);
    // Asked without a table, it is only the sold-out list's refresh.
    ReplyText reply;
    ReadTxn txn(ctx.db());
    reply.add("desk");
    writeSellout(ctx.db(), reply);
    return {reply.bytes()};
}
