// Exchanges that read their replies into the model (ReplyParser).

#include "NSTcpPacket.h"

#include "NSATreeClass.h"
#include "NSDingDClass.h"
#include "NSTcpNet.h"
#include "NSUserClass.h"
#include "ReplyParser.h"
#include "SoldOutList.h"

namespace {

// Held as UTF-8 bytes, so it has to pass through QString::fromUtf8 before it is shown.
constexpr const char* kFileReadFailed = "接收图片数据异常,请检查网络";

} // namespace

// An empty result covers a failed exchange as well as a reply that does not read. A filled one
// only means that the reply was read: the caller still has to look at the server's code in it.
std::optional<ReplyParser::Login> NSTcpPacket::sendPacketForLogin(NSUserClass& user, const QString& companyNumber) {
    if (!sendPacketForNone(true)) return std::nullopt;
    return ReplyParser::login(bytesOf(m_receiveMessage), user, companyNumber, m_link->settings().enc);
}

bool NSTcpPacket::sendPacketForDeskState() {
    return sendPacketForNone(true) && ReplyParser::deskState(bytesOf(m_receiveMessage));
}

// The && keeps the order: the parser, and with it the table, is touched only after the exchange
// succeeded.
bool NSTcpPacket::sendPacketForOpenDesk(NSDeskClass& desk) {
    return sendPacketForNone(true) && ReplyParser::openDesk(bytesOf(m_receiveMessage), desk);
}

bool NSTcpPacket::sendPacketForYuding(NSDeskClass& desk) {
    return sendPacketForNone(true) && ReplyParser::yudOpen(bytesOf(m_receiveMessage), desk);
}

bool NSTcpPacket::sendPacketForRecord() {
    if (!sendPacketForNone(true)) return false;
    const QString text = ReplyParser::record(m_receiveMessage);
    // Null means that the reply does not read, while an empty text passes as a success. The test
    // comes before the assignment, so a NO leaves the reply as it was received.
    if (text.isNull()) return false;
    m_receiveMessage = text;
    return true;
}

bool NSTcpPacket::sendPacketForTreeData(const QString& name, std::shared_ptr<NSATreeClass>& tree) {
    // Made before the type test, so the caller holds a tree after this call even when the answer
    // is NO.
    if (!tree) tree = std::make_shared<NSATreeClass>();
    if (m_type != kTreeData) return false;
    Xml::setText(dataChild("param1"), name);
    return sendPacketForNone(true) && ReplyParser::treeData(bytesOf(m_receiveMessage), *tree);
}

bool NSTcpPacket::sendPacketForYuDingList(QList<NSDingDClass>& list) {
    return sendPacketForNone(true) && ReplyParser::yudList(bytesOf(m_receiveMessage), list);
}

bool NSTcpPacket::sendPacketForWebSearch(const QString& file, const QString& param1, const QString& param2,
                                         QByteArray& page) {
    // Cleared before the type test, so a page from an earlier call never outlives a refused or
    // failed one. The caller tells success by the page, not by the YES.
    page.clear();
    if (m_type != kWebSearch) return false;
    xmlNode* d = data();
    Xml::setText(Xml::child(d, "file"), file);
    Xml::setText(Xml::child(d, "param1"), param1);
    Xml::setText(Xml::child(d, "param2"), param2);
    // The screen shows an empty page when this fails; the exchange has told the user why.
    if (sendPacketForNone(true)) page = ReplyParser::webPage(bytesOf(m_receiveMessage));
    return true;
}

bool NSTcpPacket::sendPacketForGetFile(const QString& param1, qint64 expected, const QString& param2,
                                       QByteArray& file) {
    // Tested before runExchange, so a request of the wrong type never occupies the screens;
    // fetchFile tests again for those who call it directly.
    if (m_type != kGetFile) return false;
    // Held for the whole download, like the exchange.
    return runExchange(*m_link, [&] { return fetchFile(*m_link->connection(), param1, expected, param2, file); });
}

bool NSTcpPacket::fetchFile(NSTcpNet& tcp, const QString& param1, qint64 expected, const QString& param2,
                            QByteArray& file, QByteArray spare) {
    if (m_type != kGetFile) return false;
    Xml::setText(dataChild("param1"), param1);
    Xml::setText(dataChild("param2"), param2);
    // Serialised once, after both params are set, so the two attempts write the same bytes.
    serialiseRequest();
    // A failed connection or write uses up an attempt just as a short read does. For example, one
    // failed connection followed by one short read ends in NO.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!sendRequest(tcp)) continue;
        // Asking for a file again changes nothing on the server, so a
        // short read may be retried.
        std::optional<QByteArray> bytes = tcp.readPic(expected, std::move(spare));
        if (bytes) {
            // Assigned only after a successful read, so a failed download leaves the caller's
            // earlier bytes in `file`.
            file = std::move(*bytes);
            tcp.close();
            return true;
        }
        // The read has broken the connection off already.
        m_link->toast(QString::fromUtf8(kFileReadFailed));
    }
    return false;
}

// A reply's sold-out list counts from when its request went: a list asked
// for later and come back sooner stays.
bool NSTcpPacket::sendPacketForUpdateMenu(NSDeskClass& desk, NSCaipDBClass* db) {
    const quint64 asked = SoldOutList::ask();
    return sendPacketForNone(true) && ReplyParser::updateMenu(bytesOf(m_receiveMessage), desk, db, asked);
}

bool NSTcpPacket::sendPacketForDeskDetail(NSDeskClass& desk, NSCaipDBClass* db) {
    // Must stay ahead of the exchange, which waits for the reply: a mark taken afterwards would
    // make an old list look newer than one asked for in the meantime.
    const quint64 asked = SoldOutList::ask();
    return sendPacketForNone(true) && ReplyParser::deskDetail(bytesOf(m_receiveMessage), desk, db, asked);
}

bool NSTcpPacket::sendPacketForYuDing(NSYuDingClass& yuding, const NSATreeClass* tables, const QString& waiterId,
                                      const NSCaipDBClass* db) {
    // No mark is taken here because `db` is const: this reply cannot change the sold-out list
    // through it.
    return sendPacketForNone(true) &&
           ReplyParser::yudInfo(bytesOf(m_receiveMessage), yuding, tables, waiterId, db);
}
