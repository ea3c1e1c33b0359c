#pragma once
// Readers of the server's replies. Each takes the reply bytes (UTF-8) and
// folds them into the records it is given, or answers what it read for the
// caller to keep; the exchanges of NSTcpPacket call them after a successful
// exchange, and tests and the fuzzer call them directly. What a reader needs
// besides the reply (the menu database, the table map, the company number)
// it takes from its caller.
//
// A reply is read only when it is a document with the root `quorvin` and a
// `data` element in it; anything else answers NO. A reader first reads the
// whole reply and only then changes the model, so a NO leaves the model
// exactly as it was. Inside a good reply a missing element or attribute
// reads as the empty text, or 0 where a number is read.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <optional>

class BillPreview;
class NSATreeClass;
class NSCaipDBClass;
class NSDeskClass;
class NSDingDClass;
class NSUserClass;
class NSYuDingClass;

namespace ReplyParser {

// What a login reply says besides the user's line counter.
struct Login {
    int code = 0; // the server's result, 0 accepted
    // The portion factors; none where the reply leaves one out or empty
    // (the one held stays).
    std::optional<float> medium, large;
    bool sendClose = false;  // a new empty offline table after a send
    bool longSocket = false; // the connection stays open between exchanges
};
// Login: the reply must echo the user's id (enciphered under the company
// number, whose text is encoded in `enc`). Then the user's line counter
// rises to the server's, and the reply's code, factors and options are
// answered for the caller to take over; nothing when the reply is not this
// login's.
std::optional<Login> login(const QByteArray& reply, NSUserClass& user, const QString& companyNumber,
                           QStringConverter::Encoding enc);

// Table states: YES when the reply can be handed to the table map.
bool deskState(const QByteArray& reply);

// Opening a table ("opendesk") and a reservation's table ("yudopen",
// "yudopen2"): the reply must name the table.
bool openDesk(const QByteArray& reply, NSDeskClass& desk);
bool yudOpen(const QByteArray& reply, NSDeskClass& desk);

// The data-file text of a query reply: everything before the first
// "</quorvin>"; null when there is none.
QString record(const QString& reply);

// Rows of a list (code, text, state) appended to the tree.
bool treeData(const QByteArray& reply, NSATreeClass& tree);

// Reservation list entries appended to the list.
bool yudList(const QByteArray& reply, QList<NSDingDClass>& list);

// The deciphered report page; empty for a reply without a readable page.
QByteArray webPage(const QByteArray& reply);

// The discount preview ("rebatexiaof"): the page is the text between
// "<html>" and "</html>" ("" without both); YES when the reply also carries
// the bill's figures and the discount it holds (the element `bill`).
bool billPreview(const QByteArray& reply, BillPreview& preview);

// Table contents ("updatemenu", "deskdetail"): the reply must name the
// table. Lines not in state 101 are replaced by the reply's rows, which are
// appended after the unsent lines, and the reply's sold-out list becomes the
// list of `db` (the menu database, which also names the sold-out dishes and
// the rows' tastes; none: the list goes nowhere) unless a list asked for
// later is there already (`asked`: when the request went, SoldOutList::ask;
// 0 for now). A "deskdetail" of a free table takes only its state.
bool updateMenu(const QByteArray& reply, NSDeskClass& desk, NSCaipDBClass* db, quint64 asked = 0);
bool deskDetail(const QByteArray& reply, NSDeskClass& desk, NSCaipDBClass* db, quint64 asked = 0);

// Reservation details ("yudinfo", "yudinfo2"): guest data, the reserved
// tables found in the table map `tables` (each under the waiter `waiterId`)
// and the pre-ordered dishes completed from the menu database `db`, appended
// to the record's lists.
bool yudInfo(const QByteArray& reply, NSYuDingClass& yuding, const NSATreeClass* tables, const QString& waiterId,
             const NSCaipDBClass* db);

} // namespace ReplyParser
