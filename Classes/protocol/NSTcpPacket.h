#pragma once
// One request to the restaurant server with its reply.
//
// The request is an XML document: root `quorvin` with the attributes UID
// (terminal identifier), dev (client kind), cmd (the command name enciphered
// under the terminal identifier, Base64), seq and dnt (1 short, 0 long
// connection), and one `data` element that holds the command's parameters,
// created empty in the order of the command type's skeleton. The builders
// only set texts or append children, so the order on the wire is the
// skeleton's.
//
// Creation: NSTcpPacket(link) is `init`, NSTcpPacket(link, type)
// `initWithType:`, NSTcpPacket(link, name, param1, param2) `initWithCustom:::`.
// The link (ServerLink) is the terminal the request goes out from: its
// settings, connection, screens, request numbers and sessions.
//
// The exchange (sendPacketForNone) makes at most two attempts, and a second
// only when the first could not connect or could not write the whole
// request: once a request is out the server may have carried it out, so a
// missing reply fails the exchange instead of sending it twice.

#include "ReplyParser.h"
#include "ServerLink.h"
#include "XMLDocument.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class DishMenuLookup;
class NSTcpNet;
class NSATreeClass;
class NSCaipDBClass;
class NSDeskClass;
class NSDingDClass;
class NSDishClass;
class NSUserClass;
class NSYuDingClass;

class NSTcpPacket {
public:
    // Command types.
    static constexpr int kQuery = 800001;
    static constexpr int kTreeData = 800002;
    static constexpr int kGetFile = 800003;
    static constexpr int kDeskState = 800004;
    static constexpr int kCustom = 800005;
    static constexpr int kOpenDesk = 800006;
    static constexpr int kAddDish = 800007;
    static constexpr int kHasten = 800008;
    static constexpr int kDelDish = 800009;
    static constexpr int kUpdateMenu = 800010;
    static constexpr int kDisconnect = 800011;
    static constexpr int kChangeDesk = 800012;
    static constexpr int kClearDesk = 800013;
    static constexpr int kPrintAllDish = 800014;
    static constexpr int kWebSearch = 800015;
    static constexpr int kLogin = 820001;

    static constexpr const char* kRoot = "quorvin";
    static constexpr const char* kClientKind = "tavqen";
    static constexpr const char* kBuildStamp = "1310281026";
    // Fixed texts of the exchange (not from the language table).
    static constexpr const char* kNetworkFailed = "网络连接失败";
    static constexpr const char* kErrorTitle = "提示";
    static constexpr const char* kErrorButton = "确定";

    // init: makes sure the link holds the shared connection object and
    // chooses the address: on Wi-Fi the secondary only when no primary is
    // set, off Wi-Fi the secondary whenever one is set.
    explicit NSTcpPacket(ServerLink& link);
    // initWithType: the envelope and skeleton of a numbered type; a code
    // without one (and kCustom) leaves type 0 and no document.
    NSTcpPacket(ServerLink& link, int type);
    // initWithCustom::: a named command (type kCustom).
    NSTcpPacket(ServerLink& link, const QString& name, const QString& param1, const QString& param2);

    NSTcpPacket(NSTcpPacket&&) = default;
    NSTcpPacket& operator=(NSTcpPacket&&) = default;

    // The command name of a numbered type; null for kCustom and unknown codes.
    static QString commandName(int type);
    // The envelope and skeleton under the terminal identifier and connection
    // mode of `settings`; null for a code without one. For kCustom `name` is
    // the command name and the params fill param1 and param2.
    static Xml::Doc createDocument(const ServerLink::Settings& settings, int type, const QString& name = QString(),
                                   const QString& param1 = QString(), const QString& param2 = QString());
    // The document as it goes on the wire: the declaration line, the root on
    // the second line, a final newline; UTF-8.
    static QByteArray serialise(const xmlDoc* doc);
    // The login's client version: "<application version>版1310281026".
    static QString clientVersion();

    // Appends an element as the last child of `data`; NO only when there is
    // no document.
    bool addElement(const QString& name, const QString& value);
    // Sets the text of the element of `data` of that name; NO when there is none.
    bool setElement(const char* name, const QString& value);
    // Readies a query for the next table: the table name, `field` and
    // `param1` empty. Every type drops the last request and reply texts.
    void reset();

    xmlDoc* sendDocument() const { return m_doc.get(); }
    void setSendDocument(Xml::Doc doc) { m_doc = std::move(doc); }
    // The `data` element, and its first child of a name (null when missing).
    xmlNode* data() const;
    xmlNode* dataChild(const char* name) const;
    // The serialised request as text (null before the exchange serialised
    // it), and as the bytes that are written.
    QString sendMessage() const;
    void setSendMessage(const QString& v);
    const QByteArray& sendBytes() const { return m_sendBytes; }
    // Null until a reply was read.
    QString receiveMessage() const { return m_receiveMessage; }
    // The server answered the last exchange with an error reply: it did not
    // carry the request out. refusal() is the reply's reason ("describe").
    bool refused() const { return m_refused; }
    QString refusal() const { return m_refusal; }
    // The caller tells the user why the server refused: no alert of the
    // exchange's own for an error reply (the network's toasts stay).
    void setTellsRefusal(bool tells) { m_tellsRefusal = tells; }
    void setReceiveMessage(const QString& v) { m_receiveMessage = v; }
    int type() const { return m_type; }
    bool isUseIP2() const { return m_isUseIP2; }
    void setIsUseIP2(bool v) { m_isUseIP2 = v; }

    // The exchange; YES when the request was written and, when a reply is
    // wanted, a complete reply without "error" came back.
    // A changing request goes with an identity (`<request>` in `<data>`):
    // the number given with setRequest, else a new one (RequestNumbers).
    bool sendPacketForNone(bool wantReply);
    // The identity of a request asked again: the number of its first try.
    bool setRequest(const QString& number);
    bool sendPacketForDelCaip() { return sendPacketForNone(true); }
    // A reply containing "error": shows the server's `describe` text in an
    // alert and answers YES.
    bool messageIsError(const QString& reply) const;
    // The same test without the alert.
    static bool isErrorReply(const QString& reply);
    // The reason of an error reply ("describe" under "data").
    QString describeOf(const QString& reply) const;
    // The waiter whose session an error reply says has ended ("relogin"
    // under "data"); empty for any other reply.
    QString reloginOf(const QString& reply) const;
    // Adds the session the tablet holds for the waiter the request names
    // (`waiterid`, or the table's for an opening) as `session` in `data`,
    // once; the login carries none.
    void attachSession();

    // For an exchange beside the screens (on a worker thread of the caller's,
    // outside runExchange): no toast and no alert, and the addresses and
    // port of the settings as they are now, so the worker reads no setting.
    void setQuiet(bool quiet) { m_quiet = quiet; }
    void pinAddresses();
    // The exchange over a connection of the caller's.
    bool exchangeOn(NSTcpNet& tcp, bool wantReply);

    // Pieces of the exchange that the file download shares.
    // Serialises the document into sendMessage (kept as its bytes).
    void serialiseRequest();
    // Opens the chosen address, falling back from the primary to the
    // secondary (which is then kept); the toast when neither connects.
    bool connectForExchange(NSTcpNet& tcp);
    // Connects as above and writes the request; NO, with the connection
    // closed, when either fails.
    bool sendRequest(NSTcpNet& tcp);
    // Runs blocking network work through the link's screens (busy, no
    // input), inline without screens. Only one runs at a time: a second
    // one, started meanwhile, is refused with NO.
    static bool runExchange(ServerLink& link, const std::function<bool()>& work);
    static bool isExchangeRunning();

    // ---- Request builders (NSTcpPacketBuilders.cpp) ----
    // Each fills the skeleton of its own type and answers NO, changing
    // nothing, for a request of another type. Tables and lines are read, never
    // changed. Numbers go out as TextUtil::fmtNum (quantities, money) or "%i".
    // `waiterId` is the waiter the request is made under (the one logged in,
    // or the one who numbered the lines sent again).
    bool setOpenDesk(const NSDeskClass& desk, const QString& waiterId); // 800006
    bool setAllDeskState();                                             // 800004
    bool setUpdateMenu(const NSDeskClass& desk); // 800010, the table's own waiter
    bool setClearDesk(const NSDeskClass& desk, const QString& waiterId); // 800013
    // 800012: the table moved from and the table moved to.
    bool setChangeDesk(const NSDeskClass& from, const NSDeskClass& to, const QString& waiterId);
    // 800008: a line of the table `deskId`.
    bool setHasten(const NSDishClass& line, const QString& deskId, const QString& waiterId, const QString& type,
                   const QString& msg);
    // 800005: the user, table and bill of a named request.
    bool SetCustom(const QString& userId, const QString& deskId, const QString& consumeId);
    // 800007: lines being sent (state 102) with a quantity of 0 or more, their
    // taste texts in `menu`'s words; NO as well when the table orders nothing.
    bool setAddDish(const NSDeskClass& desk, const QString& waiterId, const DishMenuLookup& menu);
    // 800009: lines being sent with a quantity of 0 or less.
    bool setDelDish(const NSDeskClass& desk, const QString& waiterId);
    bool SetPrintAllDish(const NSDeskClass& desk, const QString& waiterId); // 800014: every line
    // Appends the reservation's tables and dishes (named "yudopen"/"yudopen2").
    bool setYuDing(const NSYuDingClass& yuding, const DishMenuLookup& menu);
    // 800001: the table to fetch and its fields and param1 values, joined by ",".
    bool setTableName(const QString& name);
    bool addFieldName(const QString& field);
    bool addParam1Att(const QString& value);
    // 820001: user id and password enciphered under the company number.
    bool setUser(const NSUserClass& user, const QString& companyNumber);

    // ---- Exchanges with their replies (NSTcpPacketReplies.cpp) ----
    // Each exchanges the request and folds the reply in through ReplyParser:
    // NO when the exchange failed or the reply does not read, and then
    // nothing was changed.
    // The reply must echo the user's id, enciphered under the company
    // number; then it answers the server's code and what the login sets.
    std::optional<ReplyParser::Login> sendPacketForLogin(NSUserClass& user, const QString& companyNumber);
    // A reply the table map can be built from (receiveMessage).
    bool sendPacketForDeskState();
    bool sendPacketForOpenDesk(NSDeskClass& desk);
    bool sendPacketForYuding(NSDeskClass& desk); // "yudopen", "yudopen2"
    // receiveMessage becomes the data-file text before "</quorvin>".
    bool sendPacketForRecord();
    // Appends the reply's rows to the tree (a new one when none is given).
    bool sendPacketForTreeData(const QString& name, std::shared_ptr<NSATreeClass>& tree);
    bool sendPacketForYuDingList(QList<NSDingDClass>& list);
    // The report page, deciphered; empty when the exchange failed. YES for a
    // report request (800015).
    bool sendPacketForWebSearch(const QString& file, const QString& param1, const QString& param2, QByteArray& page);
    // Downloads `expected` raw bytes, two attempts.
    bool sendPacketForGetFile(const QString& param1, qint64 expected, const QString& param2, QByteArray& file);
    // The same over a connection of the caller's, outside runExchange: for
    // a download that runs several connections inside one exchange. The
    // bytes are read into the memory of `spare` when it has some.
    bool fetchFile(NSTcpNet& tcp, const QString& param1, qint64 expected, const QString& param2, QByteArray& file,
                   QByteArray spare = {});
    // NO also when the reply names another table. The reply's sold-out list
    // goes into `db` (ReplyParser::updateMenu).
    bool sendPacketForUpdateMenu(NSDeskClass& desk, NSCaipDBClass* db);
    bool sendPacketForDeskDetail(NSDeskClass& desk, NSCaipDBClass* db);
    // "yudinfo", "yudinfo2" (ReplyParser::yudInfo).
    bool sendPacketForYuDing(NSYuDingClass& yuding, const NSATreeClass* tables, const QString& waiterId,
                             const NSCaipDBClass* db);

private:
    bool exchange(bool wantReply);
    QByteArray bytesOf(const QString& text) const;

    ServerLink* m_link; // not owned: it outlives its requests
    Xml::Doc m_doc;
    QByteArray m_sendBytes;
    QString m_receiveMessage;
    bool m_refused = false;
    QString m_refusal;
    bool m_tellsRefusal = false;
    int m_type = 0;
    QString m_command; // the command's name
    bool m_isUseIP2 = false;
    bool m_quiet = false;
    bool m_pinned = false;
    int m_port = 0;
    QString m_ip, m_ip2;
};
