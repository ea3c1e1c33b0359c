// The bill: the discount preview ("rebatexiaof"), the statement ("print") and
// the guest bill ("printalldish"), and calling a waiter. No printer is
// driven: each print is kept as a record with the text that was printed.
#include "Handlers.h"

#include "Bills.h"
#include "StrictNumber.h"
#include "TextUtil.h"

#include <QStringList>

using namespace Bills;

namespace {

// The preview is taken from the reply text as it stands (not parsed), so it
// must read the same escaped and unescaped.
QString previewSafe(QString text) {
    return text.replace(u'&', u'＆').replace(u'<', u'＜').replace(u'>', u'＞');
}

void recordPrint(Context& ctx, const Bill& bill, const char* kind, const QString& text) {
    Stmt s = ctx.db().prepare("INSERT INTO print_job (bill_id, desk_id, kind, text, waiter_id, terminal, at, "
                              "discount_id, discount_amount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(1, bill.id).bind(2, bill.deskId).bind(3, kind).bind(4, text).bind(5, ctx.req.param("waiterid"));
    s.bind(6, ctx.req.uid).bind(7, ctx.timestamp());
    if (bill.discountId.isEmpty())
        s.bindNull(8);
    else
        s.bind(8, bill.discountId);
    s.bind(9, bill.discountAmount).run();
}

// The bill's last print: its number (0 for none) and the discount it charged
// (none for a print kept before prints kept theirs).
struct LastPrint {
    qint64 id = 0;
    std::optional<std::pair<QString, double>> discount;
};
LastPrint lastPrint(Db& db, qint64 billId, qint64 after = 0) {
    Stmt s = db.prepare("SELECT id, ifnull(discount_id, ''), discount_amount IS NOT NULL, ifnull(discount_amount, 0) "
                        "FROM print_job WHERE bill_id = ? AND id > ? ORDER BY id DESC LIMIT 1");
    s.args(billId, after);
    LastPrint p;
    if (!s.step()) return p;
    p.id = s.integer(0);
    if (s.integer(2)) p.discount = std::make_pair(s.text(1), s.real(3));
    return p;
}

} // namespace

Answer Handlers::rebateXiaof(Context& ctx) {
    ctx.requireLogin(ctx.req.param("waiterid"));
    const QString templateId = ctx.req.param("param1");
    const double amount = StrictNumber::read(ctx.req.param("param2"), NumberLimits::Kind::Money,
                                             QStringLiteral("折扣金额"), false, 0.0);
    // "get" without an amount only reads: a print panel opening shows the
    // bill's discount as it stands and changes nothing.
    const bool readOnly = templateId == QLatin1String("get") && ctx.req.param("param2").isEmpty();

    std::optional<ChangeTxn> txn;
    // A change is read back on the connection that made it, before its
    // group is on disk.
    if (!readOnly) txn.emplace(ctx);
    const Bill before = requireOpenBill(ctx.db(), ctx.req.param("deskid"), ctx.req.param("consumeid"));
    const qint64 billId = before.id;
    // A print panel names the discount it expects to replace (the one it
    // last saw on the bill): another tablet may have printed with its own
    // since, which a change or an undo made from the older sight would
    // silently replace.
    // Each of the two is checked when it is named, whether or not the other is.
    const bool namesId = Xml::child(ctx.req.data, "expectid");
    const bool namesAmount = Xml::child(ctx.req.data, "expectamount");
    if (!readOnly && (namesId || namesAmount)) {
        const QString expectedId = ctx.req.param("expectid");
        const Money expectedAmount = Money::fromValue(StrictNumber::read(
            ctx.req.param("expectamount"), NumberLimits::Kind::Money, QStringLiteral("原折扣金额"), false, 0.0));
        if ((namesId && before.discountId != expectedId) ||
            (namesAmount && Money::fromValue(before.discountAmount) != expectedAmount)) {
            QString name = before.discountId;
            Stmt t = ctx.db().prepare("SELECT name FROM discount WHERE id = ?");
            t.bind(1, before.discountId);
            if (t.step()) name = t.text(0);
            throw Refusal(QStringLiteral("账单 %1 的折扣已由其他点菜机改为%2、优惠 %3 元：本次未更改，请看过新的预览后重新选择")
                              .arg(before.id)
                              .arg(name.isEmpty() ? QStringLiteral("无折扣") : name,
                                   money(Money::fromValue(before.discountAmount))));
        }
    }
    // A print panel's undo names the bill's last print when the panel opened
    // ("sinceprint"). A print since charged what the bill held then, maybe a
    // change of this panel's: the bill keeps the discount of the last such
    // print, so that the paper and the bill agree.
    QString putId = templateId;
    double putAmount = amount;
    if (!readOnly && Xml::child(ctx.req.data, "sinceprint")) {
        const qint64 mark = StrictNumber::recordIdIf(ctx.req.param("sinceprint")).value_or(0);
        if (const LastPrint since = lastPrint(ctx.db(), before.id, mark); since.discount) {
            putId = since.discount->first;
            putAmount = since.discount->second;
        }
    }
    if (!readOnly) {
        // "get": keep the template the bill has; "": no template; else that template.
        if (putId != QLatin1String("get")) {
            Stmt s = ctx.db().prepare("UPDATE bill SET discount_id = ? WHERE id = ?");
            if (putId.isEmpty()) {
                s.bindNull(1);
            } else {
                Stmt t = ctx.db().prepare("SELECT 1 FROM discount WHERE id = ?");
                t.bind(1, putId);
                if (!t.step()) throw Refusal(QStringLiteral("折扣模板 %1 不存在").arg(putId));
                s.bind(1, putId);
            }
            s.bind(2, before.id).run();
        }
        Stmt a = ctx.db().prepare("UPDATE bill SET discount_amount = ? WHERE id = ?");
        a.args(putAmount, before.id).run();
        txn->commit();
    }

    const Bill bill = *findBill(ctx.db(), billId);
    const QList<Line> ls = lines(ctx.db(), bill.id);
    const Totals t = totals(ctx.db(), bill, ls);
    const Desk desk = requireDesk(ctx.db(), bill.deskId);
    ReplyDoc reply;
    bool anyLine = false;
    for (const Line& l : ls) anyLine = anyLine || l.state != Void;
    // Nothing on the bill: no page, and the tablet prints the statement at once.
    if (anyLine) {
        QStringList page;
        page << QStringLiteral("桌台: %1  账单: %2").arg(desk.name).arg(bill.id)
             << QStringLiteral("消费合计: %1 元").arg(money(t.total))
             << QStringLiteral("可折金额: %1 元").arg(money(t.discountable))
             << (t.discountName.isEmpty() ? QStringLiteral("折扣: 无")
                                          : QStringLiteral("折扣: %1 (%2%) -%3 元")
                                                .arg(t.discountName)
                                                .arg(t.rate)
                                                .arg(money(t.discount)));
        if (!t.amountOff.isZero()) page << QStringLiteral("优惠金额: -%1 元").arg(money(t.amountOff));
        page << QStringLiteral("应付金额: %1 元").arg(money(t.payable));
        reply.add("html", previewSafe(page.join(u'\n')));
    }
    // The same figures for a tablet to word in its own language, and the
    // template and amount the bill holds, so that a panel starts from them
    // and a cancelled one can put them back.
    xmlNode* figures = reply.add("bill");
    Xml::setAttr(figures, "desk", desk.name);
    Xml::setAttr(figures, "id", QString::number(bill.id));
    Xml::setAttr(figures, "total", money(t.total));
    Xml::setAttr(figures, "discountable", money(t.discountable));
    Xml::setAttr(figures, "discountid", bill.discountId);
    Xml::setAttr(figures, "discountname", t.discountName);
    Xml::setAttr(figures, "rate", QString::number(t.rate));
    Xml::setAttr(figures, "discount", money(t.discount));
    Xml::setAttr(figures, "amount", money(bill.discountAmount));
    Xml::setAttr(figures, "amountoff", money(t.amountOff));
    Xml::setAttr(figures, "payable", money(t.payable));
    // The bill's last print: a panel's undo names it, as it stood when the panel opened.
    Xml::setAttr(figures, "printmark", QString::number(lastPrint(ctx.db(), bill.id).id));
    return {reply.bytes()};
}

Answer Handlers::print(Context& ctx) {
    ctx.requireLogin(ctx.req.param("waiterid"));
    ChangeTxn txn(ctx);
    const Bill bill = requireOpenBill(ctx.db(), ctx.req.param("deskid"), ctx.req.param("consumeid"));
    recordPrint(ctx, bill, "statement", billText(ctx.db(), bill, QStringLiteral("对账单")));
    txn.commit();
    return {ReplyDoc::ok()};
}

Answer Handlers::printAllDish(Context& ctx) {
    ctx.requireLogin(ctx.req.param("waiterid"));
    ChangeTxn txn(ctx);
    const Bill bill = requireOpenBill(ctx.db(), ctx.req.param("deskid"), ctx.req.param("consumeid"));
    QString text = billText(ctx.db(), bill, QStringLiteral("客用单"));
    // The tablet lists its unsent lines too; the bill holds only what was sent.
    int unsent = 0, n = 0;
    for (const Xml::ReadNode* x : Xml::children(Xml::child(ctx.req.data, "detail"), "xiaofmx")) {
        const double qty = StrictNumber::read(Xml::childText(x, "qty"), NumberLimits::Kind::Quantity,
                                              QStringLiteral("第 %1 行的数量").arg(++n), true);
        if (Xml::childText(x, "xiaofmxid").isEmpty() && qty > 0) ++unsent;
    }
    if (unsent) text += QStringLiteral("\n（另有 %1 行菜品尚未送单）").arg(unsent);
    recordPrint(ctx, bill, "guest", text);
    txn.commit();
    return {ReplyDoc::ok()};
}

Answer Handlers::call(Context& ctx) {
    // A guest may call without anybody logged in, from any table or none:
    // whoever sends it, what it stores is bounded.
    const QString deskId = ctx.req.bounded("deskid", kMaxIdLength, QStringLiteral("桌台号"));
    const QString waiterId = ctx.req.bounded("waiterid", kMaxIdLength, QStringLiteral("工号"));
    ChangeTxn txn(ctx);
    qint64 billId = 0;
    if (!deskId.isEmpty()) billId = requireDesk(ctx.db(), deskId).billId;
    Stmt s = ctx.db().prepare("INSERT INTO waiter_call (desk_id, bill_id, waiter_id, terminal, at) VALUES (?, ?, ?, ?, ?)");
    s.bind(1, deskId);
    if (billId)
        s.bind(2, billId);
    else
        s.bindNull(2);
    s.bind(3, waiterId).bind(4, ctx.req.uid).bind(5, ctx.timestamp()).run();
    txn.commit();
    return {ReplyDoc::ok()};
}
