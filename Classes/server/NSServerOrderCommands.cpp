// Server commands on order lines, printing, discounts and calls, and the
// local removal of a line.

#include "BillPreview.h"
#include "LanguageText.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "PartyLines.h"
#include "NSTcpPacket.h"
#include "NSUserClass.h"
#include "ReplyParser.h"
#include "TableOrder.h"
#include "TextUtil.h"
#include "XMLDocument.h"

#include <QStringEncoder>

namespace {

// Sends the waiter's commands on a bill through an NSTcpPacket built afresh for the call. The
// steps of filling and sending are chained or return early, so a request that could not be filled
// is not sent. Results come back from that same packet afterwards: success as the return value,
// the rest through optional pointers that callers may leave null. deleteCaip stays on the tablet:
// it changes the local order and saves it.
constexpr const char* kCancelRebate = "取消折扣";

// A named request about the current table, sent for its acknowledgement;
// like every request that acts on a bill, it names the bill read there.
bool acknowledged(const char* name) {
    const DeskPtr desk = NSServer::getNowDesk();
    NSTcpPacket packet(NSServer::link(), QString::fromLatin1(name), QString(""), QString(""));
    return packet.SetCustom(NSServer::nowUserId(), desk->m_strDeskID, desk->m_strLinesBill) &&
           packet.sendPacketForNone(true);
}

// The lines of a refused request whose numbers the server holds for
// another device of this identifier.
NSServer::TakenNumbers takenIn(NSTcpPacket& packet) {
    // Starts empty and is returned so for a request that was not refused, so a caller may assign
    // the result after a success too.
    NSServer::TakenNumbers taken;
    if (!packet.refused()) return taken;
    // The reply is held as text, while the XML parser takes bytes, so it is encoded again with the
    // terminal's encoding first.
    QStringEncoder encode(NSServer::getEnc());
    const Xml::Doc reply = XMLDocument(encode(packet.receiveMessage()));
    const xmlNode* data = Xml::child(Xml::root(reply), "data");
    for (const xmlNode* t : Xml::children(data, "taken")) taken.lines.append({Xml::attr(t, "uid"), Xml::attr(t, "gds")});
    taken.next = TextUtil::intValue(Xml::childText(data, "dishcount"));
    return taken;
}

} // namespace

bool NSServer::addDish(const NSDeskClass& desk) {
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kAddDish);
    // The menu lookup is dereferenced here, so getMenuLookup() must have one to give.
    return packet.setAddDish(desk, nowUserId(), *getMenuLookup()) && packet.sendPacketForNone(true);
}

bool NSServer::XDelDish(const NSDeskClass& desk) {
    return XDelDish(desk, NSServer::nowUserId());
}

bool NSServer::addDish(const NSDeskClass& desk, const QString& waiterId, bool* refused, QString* refusal,
                       TakenNumbers* taken) {
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kAddDish);
    // The flag belongs to the packet and has to be set before the send. Here it follows `refusal`,
    // whereas XDelDish ties it to `taken`.
    if (refusal) packet.setTellsRefusal(true);
    const bool done = packet.setAddDish(desk, waiterId, *getMenuLookup()) && packet.sendPacketForNone(true);
    if (refused) *refused = packet.refused();
    if (refusal) *refusal = packet.refusal();
    // Assigned after a success as well, which clears whatever the caller's record held before.
    if (taken) *taken = takenIn(packet);
    return done;
}

bool NSServer::XDelDish(const NSDeskClass& desk, const QString& waiterId, bool* refused, TakenNumbers* taken) {
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kDelDish);
    if (taken) packet.setTellsRefusal(true);
    const bool done = packet.setDelDish(desk, waiterId) && packet.sendPacketForDelCaip();
    if (refused) *refused = packet.refused();
    // When the reply lists taken numbers the message is not passed on here: the caller gets the
    // numbers and decides what to do.
    if (taken) {
        *taken = takenIn(packet);
        // Any other refusal is the waiter's to read, as without `taken`.
        if (packet.refused() && taken->lines.isEmpty()) messageIsError(packet.receiveMessage());
    }
    return done;
}

bool NSServer::XRefreshDishList(NSDeskClass& desk) {
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kUpdateMenu);
    // Copied before the exchange, because the reply is read into this same desk; settle needs the
    // bill the lines belonged to beforehand.
    const QString party = desk.m_strLinesBill;
    // Held while the reply is read: a sync may replace it meanwhile.
    const std::shared_ptr<NSCaipDBClass> db = getCaipDB();
    // billNamedFor picks the bill: that of the pending lines, else of the saved order, else the
    // one last read, but empty for a reserved table. A failure at any step returns before settle,
    // so no lines are moved on an unread reply.
    if (!packet.setUpdateMenu(desk) || !packet.setElement("consumeid", billNamedFor(desk)) ||
        !packet.sendPacketForUpdateMenu(desk, db.get()))
        return false;
    // Lines of a party that has left the table go where it went.
    PartyLines::settle(desk, party);
    return true;
}

// A false result with `refused` false means the server did not say no, so the outcome may be
// unknown; with `refused` true it is a definite no.
bool NSServer::XModifyDishQty(const NSDishClass& line, const NSDeskClass& desk, const QString& qty, bool* refused) {
    NSTcpPacket packet(NSServer::link(), QStringLiteral("modifyqty"), line.m_strXfmxID, qty);
    const bool done = packet.SetCustom(NSServer::nowUserId(), desk.m_strDeskID, desk.m_strLinesBill) &&
                      packet.sendPacketForNone(true);
    if (refused) *refused = packet.refused();
    return done;
}

bool NSServer::XGiveDish(const NSDishClass& line, const NSDeskClass& desk, const QString& reason,
                         const QString& waiterId) {
    // The line is named by its m_strXfmxID, and its whole m_fQuantity goes along, so a part of a
    // line cannot be given through this call.
    NSTcpPacket packet(NSServer::link(), QStringLiteral("rebatedish"), line.m_strXfmxID, reason);
    return packet.SetCustom(waiterId, desk.m_strDeskID, desk.m_strLinesBill) &&
           packet.addElement(QStringLiteral("qty"), TextUtil::fmtNum(line.m_fQuantity)) &&
           packet.sendPacketForNone(true);
}

bool NSServer::XHastenDish(const NSDishClass& line, const QString& waiterId, const QString& type,
                           const QString& msg, bool* refused) {
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kHasten);
    // The table is taken from the current desk and not from the line, so the line has to be one of
    // that table's.
    const bool done = packet.setHasten(line, getNowDesk()->m_strDeskID, waiterId, type, msg) && packet.sendPacketForNone(true);
    if (refused) *refused = packet.refused();
    return done;
}

bool NSServer::XPrint() { return acknowledged("print"); }

bool NSServer::XPrint2() {
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kPrintAllDish);
    return packet.SetPrintAllDish(*getNowDesk(), nowUserId()) && packet.sendPacketForNone(true);
}

bool NSServer::XCall() { return acknowledged("call"); }

std::optional<QString> NSServer::getNowRebate(const std::optional<QString>& templateId, float amount) {
    // A typed 0 is an amount ("0"): none at all, with no template, would
    // only read the bill and leave the amount it holds.
    const std::optional<BillPreview> preview = billPreview(templateId, TextUtil::fmtNum(amount));
    // No value means the request failed; it must not be shown as a bill without a discount.
    if (!preview) return std::nullopt;
    return preview->text(&langText);
}

std::optional<BillPreview> NSServer::billPreview(const std::optional<QString>& templateId, const QString& amount,
                                                 const std::optional<std::pair<QString, QString>>& expected,
                                                 bool* refused, const QString& request) {
    // The change's deskId is left empty, which makes the other overload act on the current table.
    DiscountChange change;
    change.templateId = templateId;
    change.amount = amount;
    change.expected = expected;
    change.request = request;
    return billPreview(change, refused);
}

std::optional<BillPreview> NSServer::billPreview(const DiscountChange& change, bool* refused, QString* refusal) {
    // Cleared first, so the early returns below report a request that was never sent as not
    // refused. `refusal` is written only after a failed send.
    if (refused) *refused = false;
    const DeskPtr desk = getNowDesk();
    // User, table and bill switch together: either all three come from the current state or all
    // three from the change, never a mixture.
    const bool here = change.deskId.isEmpty();
    const std::optional<QString>& templateId = change.templateId;
    // Three cases: no template sends "get", a template holding a null text sends "", and one
    // holding "7" sends "7". With "get", an amount of "0" still sets the amount, while an empty
    // one only reads the bill.
    const QString param1 = templateId ? (templateId->isNull() ? QString("") : *templateId) : QStringLiteral("get");
    NSTcpPacket packet(NSServer::link(), QStringLiteral("rebatexiaof"), param1, change.amount.isNull() ? QString("") : change.amount);
    if (refusal) packet.setTellsRefusal(true);
    if (!packet.SetCustom(here ? NSServer::nowUserId() : change.waiter, here ? desk->m_strDeskID : change.deskId,
                          here ? desk->m_strLinesBill : change.bill))
        return std::nullopt;
    const auto& expected = change.expected;
    // Presence of the pair decides, not its content: empty or null halves are still sent, as empty
    // texts.
    if (expected && !(packet.addElement(QStringLiteral("expectid"), TextUtil::nonNull(expected->first)) &&
                      packet.addElement(QStringLiteral("expectamount"), TextUtil::nonNull(expected->second))))
        return std::nullopt;
    if (change.sincePrint && !packet.addElement(QStringLiteral("sinceprint"), TextUtil::nonNull(*change.sincePrint)))
        return std::nullopt;
    if (!packet.setRequest(change.request)) return std::nullopt;
    if (!packet.sendPacketForNone(true)) {
        if (refused) *refused = packet.refused();
        // A failure without a refusal leaves an empty text, so an older message is not mistaken
        // for this request's.
        if (refusal) *refusal = packet.refused() ? packet.refusal() : QString();
        return std::nullopt;
    }
    BillPreview preview;
    ReplyParser::billPreview(packet.receiveMessage().toUtf8(), preview);
    return preview;
}

bool NSServer::getRebate() {
    const std::shared_ptr<NSCaipDBClass> db = getCaipDB();
    if (!db) return false;
    if (!db->m_rebate) db->m_rebate = std::make_shared<NSATreeClass>();
    // Emptied before the request, so after a failure no templates of an earlier load remain.
    db->m_rebate->RemoveAll();
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kTreeData);
    if (!packet.sendPacketForTreeData(QStringLiteral("rebate"), db->m_rebate)) return false;
    // This entry is not part of the server's reply; it is added after the rows, and only when they
    // arrived.
    db->m_rebate->AddItem(QString(""), QString::fromUtf8(kCancelRebate), QStringLiteral("/"));
    return true;
}

bool NSServer::deleteCaip(const DishPtr& line) {
    // The very record, not an equal one: two lines of a dish may look alike.
    if (!nowOrder().remove(line)) return false;
    // Saved only after a real removal; a line that is not in the order leaves the saved order
    // untouched.
    saveSelectDish();
    return true;
}

bool NSServer::messageIsError(const QString& reply) {
    // A null reply counts as no error, while an empty but non-null one still goes to the packet's
    // check.
    if (reply.isNull()) return false;
    return NSTcpPacket(link()).messageIsError(reply);
}
