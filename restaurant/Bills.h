#pragma once
// Tables, bills and their lines as the store holds them, shared by the
// command handlers: lookups, the state a table shows, the table-contents
// reply, and the bill's sums with its discount.

#include "MenuLine.h"
#include "Message.h"
#include "Money.h"
#include "Store.h"

#include <QList>
#include <QString>
#include <optional>

class Context;

namespace Bills {

// Table states as the terminals read them.
inline const QString kFree = QStringLiteral("1");
inline const QString kReserved = QStringLiteral("4");
inline const QString kReservedWithDishes = QStringLiteral("5");
inline const QString kOpen = QStringLiteral("6");

// Line states: 0 held back (kitchen not told yet), 1 waiting, 3 served, 4 void.
enum LineState { Held = 0, Waiting = 1, Served = 3, Void = 4 };
// Serving type of a given (free) line: left out of the bill's sum.
inline constexpr int kGiftServeType = 7;

struct Desk {
    QString id, name, roomId;
    int maxGuests = 0;
    qint64 billId = 0; // 0: no open bill
};
std::optional<Desk> findDesk(Db& db, const QString& id);
Desk requireDesk(Db& db, const QString& id);

struct Bill {
    qint64 id = 0;
    QString deskId;
    int guests = 0;
    QString waiterId, waiterNote, remark, status, openedAt, openedBy, discountId, reservationId;
    double discountAmount = 0;
};
std::optional<Bill> findBill(Db& db, qint64 id);
// A table with its open bill (none when it has none, or when the bill it
// names is missing from the store), read at once.
struct DeskAndBill {
    Desk desk;
    std::optional<Bill> bill;
};
std::optional<DeskAndBill> deskAndBill(Db& db, const QString& id);
// The same, refused as requireDesk refuses.
DeskAndBill requireDeskAndBill(Db& db, const QString& id);
// The open bill of the table, which the request must name as the bill the
// tablet read: a tablet that read the table free, or that holds an older bill
// of it, must not write to the party another tablet seated there. The
// refusal says where the bill it named went.
Bill requireOpenBill(Db& db, const QString& deskId, const QString& billId);
// The open bill of the table, for a request that names a line of it instead.
Bill requireOpenBill(Db& db, const QString& deskId);

// What became of a bill a tablet names: open (itself, or the bill it was
// joined into) on a table, closed, or no bill at all. The table is the one
// asked about when it holds that bill, else the bill's own.
struct Fate {
    enum State { None, Open, Closed } state = None;
    qint64 bill = 0; // the open bill it is or went into
    QString deskId, deskName;
    qint64 linesBill = 0; // the bill its lines are on now, open or closed (0: none)
};
Fate fateOf(Db& db, const QString& billText, const QString& askedDesk = QString());
// Where a bill went, for a refusal: "已换到桌台 A03", "已清台", ...
QString whereText(const Fate& fate);
// Opens a new bill on a free table and answers its id.
qint64 openBill(Context& ctx, const QString& deskId, int guests, const QString& waiterId,
                const QString& waiterNote, const QString& remark);
// Frees every table of the bill and closes it with the given status.
void closeBill(Context& ctx, qint64 billId, const QString& status);

struct Line {
    qint64 id = 0, headId = 0;
    QString dishId, dishName, tastes, tasteText, remark, price, unit, orderedAt, waiterId, enteredBy;
    bool isSet = false, isMember = false, isAddOn = false, varQty = false, discountable = false;
    bool marketPrice = false; // the dish is priced when ordered
    bool typedIn = false;     // name and price typed when ordering
    double qty = 0, qty2 = 0;
    double addAmount = 0; // surcharges billed: none once the line is void
    int serveType = 0, state = Waiting;

    // What the line costs, as the tablets compute it.
    Money amount() const;
    // A market-price dish ordered without its price: the bill says so.
    bool unpriced() const;
};
// The bill's lines in the order a table lists them: each head followed by its
// members. A void line keeps its surcharges in the store but bills none.
QList<Line> lines(Db& db, qint64 billId);

// A line to store; the uid is the tablet's line number ("" when none).
struct NewLine {
    qint64 billId = 0, headId = 0;
    QString dishId, tastes, tasteText, remark, price, unit, waiterId, enteredBy, uid;
    bool isSet = false, isMember = false, isAddOn = false, varQty = false;
    double qty = 0, qty2 = 0, addAmount = 0;
    int serveType = 0;
};
// The numeric value of a line uid, or -1 when it is no plain number.
qint64 uidNumber(const QString& uid);

// Dish flags the bills read.
inline constexpr int kTypedInDish = 2;       // name and price typed when ordering
inline constexpr int kDiscountableDish = 64; // the discount template's rate applies

struct Dish {
    QString id, name, unit, price;
    int flags = 0;
    bool marketPrice = false;
    QString methods, methodPrices; // cooking-method ids and their price texts, paired by position
    // The dish may have a row on the sold-out list: false only when found
    // without one inside the change that goes on to use it.
    bool mayBeListed = true;
};
std::optional<Dish> findDish(Db& db, const QString& id);
// A stored line that members name as their head, as the rule of an order
// line (MenuLine) reads it.
std::optional<MenuLine::Head> headOf(Db& db, qint64 lineId);
// Takes an ordered quantity from a dish with a remaining quantity, refusing
// what is no longer there; a negative quantity gives it back. The dish is
// one found in the same change.
void takeFromSellout(Db& db, const Dish& dish, double qty);
// Stores a line of the dish (held back when it is to wait until called) and
// answers its id. Every road that puts a dish on a bill comes here, so each
// counts the dish down on the sold-out list, or is refused, alike.
qint64 insertLine(Context& ctx, const Dish& dish, const NewLine& line);

struct Totals {
    Money total;        // the sum by the tablets' rule (OrderTotal)
    Money discountable; // the part of the sum on discountable dishes
    Money discount;     // taken off by the discount template
    Money amountOff;    // the discount amount typed on the tablet
    Money payable;
    int count = 0;            // dishes, as the tablets count them
    QList<Money> adds;        // per line: what it adds to the total (0 when the rule leaves it out)
    QString discountName;
    int rate = 100;
};
Totals totals(Db& db, const Bill& bill, const QList<Line>& lines);
// The largest amount a bill holds: a sum of money of 13 whole digits
// (NumberLimits::Kind::MoneySum), 9999999999999.99.
Money largestBill();
// Refuses (naming `what`, the change asked for) when the bill's lines would
// add up past the largest amount a bill holds, on either side of 0, at any
// point of their sum.
void requireHoldable(Db& db, const Bill& bill, const QString& what);

// A money or quantity value as the tablets write it (to the cent, never in
// exponent form).
QString money(double v);
QString money(Money v);

// The reservation a free table is kept for: the earliest one still booked.
struct Booking {
    QString id, guest, diningAt;
    int guests = 0;
    bool withDishes = false;
};
std::optional<Booking> bookingOf(Db& db, const QString& deskId);

// The name a staff member goes by on prints and reports, as the tablets
// show it; the id itself for an id no staff member has.
QString staffName(Db& db, const QString& id);

// The state a table shows: free, reserved (with or without dishes), open.
QString deskState(Db& db, const Desk& desk);

// Writes the table-contents reply ("deskdetail", "updatemenu") for the table.
// A row the asking tablet (`terminal`) stored under a line uid names it
// ("uid"): with the waiter who entered it, the tablet knows the row for a
// line of its own whose send it never saw confirmed. A bill the tablet names
// (`named`, the bill of the unsent lines it holds for the table) that is not
// the table's gets a `partybill` element saying where it went (fateOf), so the
// tablet can send those lines after their party or tell the waiter it left;
// it holds the rows of that bill the tablet stored under a uid, so a line whose
// send was never confirmed is known as stored even once its bill has closed.
void writeTableContents(Db& db, ReplyText& reply, const QString& deskId, const QString& terminal,
                        const QString& named = QString());
// The returns of a bill's lines (?1) that a tablet (?2) booked under a
// number, in the order booked: each line's id, the return's uid and waiter.
// Found through the bill's lines: a table read must not read every return.
inline constexpr char kOwnReturnsQuery[] =
    "SELECT r.line_id, r.uid, r.waiter_id FROM line_return r JOIN line l ON l.id = r.line_id "
    "WHERE l.bill_id = ? AND r.terminal = ? AND r.uid_num IS NOT NULL ORDER BY r.id";
// The sold-out rows (<sellout><gds .../></sellout>).
void writeSellout(Db& db, ReplyText& reply);

// The name a line's dish goes by on paper and in the reports: a dish typed
// in when ordering goes by the name typed, which travels as the first of its
// entries (`tastes`) that is no taste.
QString printedName(Db& db, const QString& dishName, bool typedIn, const QString& tastes);
QString printedName(Db& db, const Line& line);

// The printed bill as plain text.
QString billText(Db& db, const Bill& bill, const QString& title);

} // namespace Bills
