// "htmcx": the report queries the menu list offers, answered as an HTML page
// protected under the fixed page key.
#include "Handlers.h"

#include "Bills.h"
#include "NSEncDec.h"
#include "TextUtil.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QStringList>

#include <algorithm>

using namespace Bills;

namespace {

// dishReport adds up the whole range before it cuts to this many rows, so only the dishes with the
// smallest quantities drop out.
constexpr qsizetype kDishRows = 100;
// The service record lists at most this many events, the earliest first.
constexpr qsizetype kServiceRows = 500;

// Names, labels and titles pass through here before they stand between tags, so a dish called
// "A<B" shows as typed instead of opening a tag.
QString esc(const QString& s) { return s.toHtmlEscaped(); }

// A blank parameter takes the fallback, but text that is no real date is refused, not replaced:
// "2024-02-30" has the right shape, gives an invalid QDate and throws.
QDate dateParam(const QString& text, const QDate& fallback) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return fallback;
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) throw Refusal(QStringLiteral("日期格式应为 YYYY-MM-DD：%1").arg(t));
    return d;
}

// Collects the page as finished HTML fragments in call order. Callers hand in plain text: markup
// passed to para or table would be escaped and shown literally.
class Page {
public:
    explicit Page(const QString& title) : m_title(title) {}
    void para(const QString& text) { m_body << QStringLiteral("<p>%1</p>").arg(esc(text)); }
    // Rows are written as they come, with no padding, so a caller must give each row as many cells
    // as the head has.
    void table(const QStringList& head, const QList<QStringList>& rows) {
        QString t = QStringLiteral("<table><tr>");
        for (const QString& h : head) t += QStringLiteral("<th>%1</th>").arg(esc(h));
        t += QStringLiteral("</tr>");
        for (const QStringList& r : rows) {
            t += QStringLiteral("<tr>");
            for (const QString& c : r) t += QStringLiteral("<td>%1</td>").arg(esc(c));
            t += QStringLiteral("</tr>");
        }
        if (rows.isEmpty())
            t += QStringLiteral("<tr><td colspan=\"%1\">（无记录）</td></tr>").arg(head.size());
        m_body << t + QStringLiteral("</table>");
    }
    // Title and body are filled in by one two-argument arg call, which does not rescan what it
    // inserts. With chained calls, a "%2" typed in the title would be taken for the body's place.
    QByteArray html() const {
        return QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title><style>"
                              "body{font-family:sans-serif;margin:12px}table{border-collapse:collapse}"
                              "th,td{border:1px solid #999;padding:4px 8px;text-align:left}th{background:#eee}"
                              "</style></head><body><h2>%1</h2>%2</body></html>")
            .arg(esc(m_title), m_body.join(QString()))
            .toUtf8();
    }

private:
    QString m_title;
    QStringList m_body;
};

// The bounds are text and are compared as text in SQL; year-first, zero-padded times sort the same
// way as the moments they name.
struct Range {
    QString from, to; // "yyyy-MM-dd 00:00:00" inclusive, exclusive
    QString label;
    // Lets serviceReport leave the date out of its time column.
    bool oneDay = true;
};

// Without param1 the range starts today, and without param2 it ends on the day it starts.
// "2024-03-01" alone gives the bounds "2024-03-01 00:00:00" and "2024-03-02 00:00:00".
Range range(Context& ctx) {
    const QDate from = dateParam(ctx.req.param("param1"), ctx.now.date());
    const QDate to = dateParam(ctx.req.param("param2"), from);
    if (to < from) throw Refusal(QStringLiteral("结束日期早于开始日期"));
    // daysTo is the distance between the two days, not their number: 2024-01-01 to 2025-01-01 is
    // 366 and passes.
    if (from.daysTo(to) > 366) throw Refusal(QStringLiteral("查询范围不能超过一年"));
    // The upper bound is midnight after the last day, so a bill opened at 23:59:59 on that day is
    // still inside.
    return {from.toString(Qt::ISODate) + QStringLiteral(" 00:00:00"),
            to.addDays(1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00"),
            QStringLiteral("%1 至 %2").arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)), from == to};
}

// The bills of the range; a bill joined into another has handed it its lines.
QList<qint64> billsOf(Context& ctx, const Range& r) {
    // A bill belongs to the day it was opened, even when its party stays past midnight. The order
    // also matters to dishReport, where it settles ties in the ranking.
    Stmt s =
        ctx.db().prepare("SELECT id FROM bill WHERE opened_at >= ? AND opened_at < ? AND status <> 'joined' "
                         "ORDER BY opened_at");
    s.args(r.from, r.to);
    QList<qint64> ids;
    while (s.step())
        ids << s.integer(0);
    return ids;
}

void salesReport(Context& ctx, Page& page) {
    const Range r = range(ctx);
    page.para(r.label);
    struct Day {
        int bills = 0, guests = 0;
        Money total, discount, payable;
    };
    // QMap iterates by key, so the date strings come out in calendar order. A day without bills
    // gets no row.
    QMap<QString, Day> days;
    Day sum;
    for (qint64 id : billsOf(ctx, r)) {
        const Bill b = *findBill(ctx.db(), id);
        const Totals t = totals(ctx.db(), b, lines(ctx.db(), id));
        // Each bill goes into its day and into the grand total in one pass. An openedAt of
        // "2024-03-01 18:20:00" gives the key "2024-03-01", and days[] starts a zeroed Day the
        // first time it is met.
        for (Day* d : {&days[b.openedAt.left(10)], &sum}) {
            d->bills += 1;
            d->guests += b.guests;
            d->total += t.total;
            d->discount += t.discount + t.amountOff;
            d->payable += t.payable;
        }
    }
    QList<QStringList> rows;
    auto row = [](const QString& label, const Day& d) {
        return QStringList{label, QString::number(d.bills), QString::number(d.guests), money(d.total),
                           money(d.discount), money(d.payable)};
    };
    for (auto it = days.cbegin(); it != days.cend(); ++it) rows << row(it.key(), it.value());
    // With no bills the total row is left out too, so that rows stays empty and the table prints
    // its "no records" line.
    if (!days.isEmpty()) rows << row(QStringLiteral("合计"), sum);
    page.table({QStringLiteral("日期"), QStringLiteral("账单数"), QStringLiteral("人数"), QStringLiteral("消费"),
                QStringLiteral("折扣优惠"), QStringLiteral("应收")},
               rows);
}

void dishReport(Context& ctx, Page& page) {
    const Range r = range(ctx);
    page.para(r.label);
    // Each line at what it adds to its bill's sum, as the sales report sums
    // the bills: a set charged whole carries its price, its dishes add
    // nothing; a set priced 0 carries nothing, its dishes their own prices.
    struct Sold {
        QString name, unit;
        // Whole hundredths add and compare exactly, so equal quantities really tie in the sort;
        // sums of doubles could differ in the last digits.
        qint64 hundredths = 0; // quantity
        Money amount;
    };
    QList<Sold> dishes;
    // Holds positions in dishes, not pointers, because append may move the elements.
    QHash<std::pair<QString, QString>, qsizetype> index; // (dish id, unit)
    for (qint64 id : billsOf(ctx, r)) {
        const Bill b = *findBill(ctx.db(), id);
        const QList<Line> ls = lines(ctx.db(), id);
        // t.adds runs parallel to ls. Void lines are therefore skipped inside the loop, not
        // removed beforehand, which would shift the index.
        const Totals t = totals(ctx.db(), b, ls);
        for (qsizetype i = 0; i < ls.size(); ++i) {
            const Line& l = ls[i];
            if (l.state == Void) continue;
            // A dish typed in when ordering counts under the name typed.
            const QString name = printedName(ctx.db(), l);
            // The newline keeps id and name apart: "1" with "2x" and "12" with "x" would otherwise
            // share a key. The unit is part of the key because quantities in different units can't
            // be added.
            const auto key = std::make_pair(l.dishId + u'\n' + name, l.unit);
            auto at = index.constFind(key);
            if (at == index.cend()) {
                // The size before the append is the position the new entry is about to take.
                at = index.insert(key, dishes.size());
                dishes.append({name, l.unit, 0, Money()});
            }
            Sold& d = dishes[*at];
            d.hundredths += Money::hundredths(l.qty);
            d.amount += t.adds[i];
        }
    }
    // Largest quantity first, then largest amount. The sort is stable, so dishes equal in both
    // stay in the order they were first met.
    std::stable_sort(dishes.begin(), dishes.end(), [](const Sold& a, const Sold& b) {
        return a.hundredths != b.hundredths ? a.hundredths > b.hundredths : a.amount > b.amount;
    });
    QList<QStringList> rows;
    for (qsizetype k = 0; k < dishes.size() && k < kDishRows; ++k) {
        const Sold& d = dishes[k];
        rows << QStringList{QString::number(k + 1), d.name,
                            TextUtil::fmtNum(double(d.hundredths) / 100.0) + d.unit, money(d.amount)};
    }
    page.table({QStringLiteral("名次"), QStringLiteral("菜品"), QStringLiteral("数量"), QStringLiteral("金额")}, rows);
}

// Takes no dates: it starts from the desks that hold a bill now.
void tableReport(Context& ctx, Page& page) {
    Stmt s = ctx.db().prepare("SELECT d.name, d.bill_id FROM desk d JOIN room r ON r.id = d.room_id "
                            "WHERE d.bill_id IS NOT NULL ORDER BY r.sort, d.sort, d.id");
    // One row per bill: a joined bill names all its tables and counts once.
    QList<qint64> bills;
    // A hash has no useful order, so bills remembers the order in which each bill's first table
    // came up.
    QHash<qint64, QStringList> tablesOf;
    int tables = 0;
    while (s.step()) {
        const qint64 billId = s.integer(1);
        // Must come before the next line, whose operator[] creates the entry and would make every
        // bill look already listed.
        if (!tablesOf.contains(billId)) bills << billId;
        tablesOf[billId] << s.text(0);
        // Counts tables, not bills: two tables sharing one bill add 2 here and give one row.
        ++tables;
    }
    QList<QStringList> rows;
    for (qint64 billId : bills) {
        const Bill b = *findBill(ctx.db(), billId);
        const Totals t = totals(ctx.db(), b, lines(ctx.db(), billId));
        rows << QStringList{tablesOf.value(billId).join(QStringLiteral("、")), QString::number(b.id),
                            QString::number(b.guests), b.openedAt.left(16), staffName(ctx.db(), b.waiterId),
                            money(t.total), money(t.payable)};
    }
    page.para(QStringLiteral("在台 %1 桌").arg(tables));
    page.table({QStringLiteral("桌台"), QStringLiteral("账单"), QStringLiteral("人数"), QStringLiteral("开台时间"),
                QStringLiteral("服务员"), QStringLiteral("消费"), QStringLiteral("应收")},
               rows);
}

// The arms of the UNION return the same nine columns in the same order, filled with '' or 0 where
// an event has none, and the loop reads them by position. A column added or moved in one arm must
// change in all of them and in the loop.
void serviceReport(Context& ctx, Page& page) {
    const Range r = range(ctx);
    page.para(r.label);
    // A gift and a return show what they took off the bill.
    Stmt s = ctx.db().prepare(
        "SELECT at, '呼叫服务员', desk_id, IFNULL(bill_id, ''), '', waiter_id, 0, '', '' FROM waiter_call "
        "WHERE at >= ?1 AND at < ?2 "
        "UNION ALL SELECT e.at, CASE e.kind WHEN 'hasten' THEN '催菜' WHEN 'serve' THEN '划菜' "
        "WHEN 'release' THEN '起菜' WHEN 'gift' THEN '赠菜' ELSE '改数量' END, b.desk_id, IFNULL(e.bill_id, ''), "
        "IFNULL(d.name, ''), e.waiter_id, IFNULL(d.flags, 0), IFNULL(l.tastes, ''), e.amount FROM line_event e "
        "LEFT JOIN line l ON l.id = e.line_id LEFT JOIN dish d ON d.id = l.dish_id "
        "LEFT JOIN bill b ON b.id = e.bill_id WHERE e.at >= ?1 AND e.at < ?2 "
        "UNION ALL SELECT r.at, '退菜', b.desk_id, l.bill_id, IFNULL(d.name, ''), r.waiter_id, IFNULL(d.flags, 0), "
        "l.tastes, r.amount FROM line_return r "
        "JOIN line l ON l.id = r.line_id JOIN bill b ON b.id = l.bill_id LEFT JOIN dish d ON d.id = l.dish_id "
        "WHERE r.at >= ?1 AND r.at < ?2 "
        "UNION ALL SELECT at, CASE kind WHEN 'guest' THEN '打印客用单' ELSE '打印对账单' END, desk_id, bill_id, '', "
        "waiter_id, 0, '', '' FROM print_job WHERE at >= ?1 AND at < ?2 "
        "UNION ALL SELECT at, CASE bill_closed WHEN 1 THEN '清台' ELSE '清台（账单仍在其他桌台）' END, desk_id, "
        "bill_id, '', waiter_id, 0, '', CASE WHEN total = payable THEN payable ELSE payable || '（消费 ' || total || "
        "'）' END FROM desk_clear WHERE at >= ?1 AND at < ?2 "
        "ORDER BY 1 LIMIT ?3");
    // Asks for one row more than is shown, which tells exactly 500 events from more than 500.
    s.args(r.from, r.to, qint64(kServiceRows) + 1);
    QList<QStringList> rows;
    // A range of days gives each event's day beside its time. A dish typed
    // in when ordering goes by the name typed.
    while (s.step()) {
        // Reached only on the 501st event. The notice stands above the table, since the table is
        // added after the loop.
        if (rows.size() == kServiceRows) {
            page.para(QStringLiteral("只列出最早的 %1 条，请缩小日期范围查看其余记录").arg(kServiceRows));
            break;
        }
        // From "2024-03-01 18:20:05", mid(11, 8) takes "18:20:05" and left(19) the whole text.
        rows << QStringList{r.oneDay ? s.text(0).mid(11, 8) : s.text(0).left(19), s.text(1), s.text(2), s.text(3),
                            printedName(ctx.db(), s.text(4), s.integer(6) & kTypedInDish, s.text(7)), s.text(8),
                            staffName(ctx.db(), s.text(5))};
    }
    page.table({QStringLiteral("时间"), QStringLiteral("事项"), QStringLiteral("桌台"), QStringLiteral("账单"),
                QStringLiteral("菜品"), QStringLiteral("金额"), QStringLiteral("员工")},
               rows);
}

} // namespace

// A report needs both a row in the report table, which gives its title, and a branch below. An id
// lacking either is refused, each case with its own message.
Answer Handlers::reportQuery(Context& ctx) {
    const QString id = ctx.req.param("file");
    // Opened before the first query and held until the return, so the bill ids and the bills then
    // looked up by them, unchecked, are read within one transaction.
    ReadTxn txn(ctx.db());
    Stmt s = ctx.db().prepare("SELECT title FROM report WHERE id = ?");
    s.bind(1, id);
    if (!s.step()) throw Refusal(QStringLiteral("没有报表 %1").arg(id));
    Page page(s.text(0));
    if (id == QLatin1String("sales"))
        salesReport(ctx, page);
    else if (id == QLatin1String("dishes"))
        dishReport(ctx, page);
    else if (id == QLatin1String("tables"))
        tableReport(ctx, page);
    else if (id == QLatin1String("service"))
        serviceReport(ctx, page);
    else
        throw Refusal(QStringLiteral("报表 %1 尚未提供").arg(id));
    ReplyDoc reply;
    reply.add("encrypt", QString::fromLatin1(Reply::protect(page.html(), NSEncDec::kPageKey)));
    return {reply.bytes()};
}
