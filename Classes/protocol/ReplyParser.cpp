#include "ReplyParser.h"

#include "BillPreview.h"
#include "CaipMenuView.h"
#include "DeskStates.h"
#include "DishMenuLookup.h"
#include "MenuLine.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDingDClass.h"
#include "NSDishClass.h"
#include "NSEncDec.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "NSYuDingClass.h"
#include "PartyBill.h"
#include "SendRoad.h"
#include "SoldOutList.h"
#include "TextUtil.h"
#include "XMLDocument.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>
#include <vector>

namespace {

const char* const kRoot = "quorvin";
const char* const kEndTag = "</quorvin>";

// The reply's first `data` under the root `quorvin`; null for anything else.
xmlNode* replyData(const Xml::Doc& doc) {
    xmlNode* root = Xml::root(doc);
    if (!root || Xml::name(root) != QLatin1String(kRoot)) return nullptr;
    return Xml::child(root, "data");
}

bool isOne(const xmlNode* node, const char* name) {
    return Xml::attr(node, name) == u"1";
}
int intAttr(const xmlNode* node, const char* name) {
    return TextUtil::intValue(Xml::attr(node, name));
}
float floatAttr(const xmlNode* node, const char* name) {
    return TextUtil::floatValue(Xml::attr(node, name));
}

// Sets the field only when the reply carries the attribute, so a field the
// reply left out stays absent.
void takeAttr(QString& field, const xmlNode* node, const char* name) {
    if (Xml::hasAttr(node, name)) field = Xml::attr(node, name);
}

QByteArray companyKey() {
    QStringEncoder encode(NSServer::getEnc());
    return encode(NSServer::getJtNO());
}

// An element whose text reads as a number; a missing or empty one does not.
bool hasNumber(const xmlNode* parent, const char* name) {
    const xmlNode* n = Xml::child(parent, name);
    return n && !Xml::text(n).trimmed().isEmpty();
}

// ---- Sold-out list ----

QList<SoldOutList::Entry> readSellOut(const xmlNode* data, const NSCaipDBClass& db) {
    QList<SoldOutList::Entry> out;
    for (const xmlNode* gds : Xml::children(Xml::child(data, "sellout"), "gds")) {
        SoldOutList::Entry e;
        e.code = Xml::text(gds);
        const CaipPtr caip = db.GetCaipFromID(e.code);
        e.name = caip ? TextUtil::nonNull(caip->m_strName) : QStringLiteral("");
        if (!Xml::attr(gds, "txt").isEmpty()) {
            const QString reason = Xml::attr(gds, "reason");
            // A dish this menu does not know shows its reason alone.
            e.name =
                e.name.isEmpty() ? reason : TextUtil::formatArgs(QStringLiteral("%@-%@"), e.name, reason);
        }
        e.state = Xml::attr(gds, "qty");
        out.append(e);
    }
    return out;
}

// ---- Table contents ----

DishPtr readRow(const xmlNode* row, bool detail, const DishMenuLookup& menu) {
    auto line = std::make_shared<NSDishClass>();
    NSDishClass& d = *line;
    d.m_strXfmxID = Xml::attr(row, "id");
    d.m_bisSet = isOne(row, "Set");
    d.m_bisExp = isOne(row, "Exp");
    d.m_bAddOn = isOne(row, "AddOn");
    d.setM_strCaipID(Xml::attr(row, "gds"));
    d.m_fQuantity = floatAttr(row, "qty");
    d.m_iVarQty = isOne(row, "Var") ? 1 : 0;
    d.GetKouwIDFromstrID(Xml::attr(row, "kw"));
    d.CreateKouwString(menu);
    d.m_iState = intAttr(row, "stat");
    d.m_strTime = Xml::attr(row, "time");
    d.m_iType = intAttr(row, "fs");
    d.m_strPrice = Xml::attr(row, "prc");
    d.m_strWaiterID = Xml::attr(row, "usr");
    d.m_strUserID = Xml::attr(row, "cz");
    d.m_fQuantity2 = floatAttr(row, "qty2");
    d.m_strUnits = Xml::attr(row, "dw");
    // The line's surcharges as the server bills them (methods and extra
    // charge together), when the server sends them.
    d.m_fPrice3 = Money::fromText(Xml::attr(row, "addamt"));
    d.m_strStoredUid = Xml::attr(row, "uid");
    d.m_storedReturns = Xml::attr(row, "ret").split(u',', Qt::SkipEmptyParts);
    if (detail) d.m_strRemark = Xml::attr(row, "pf");
    if (!Xml::attr(row, "pare").isEmpty()) d.m_bisExp = true;
    return line;
}

// What the reply says became of the bill the request named, when the
// table holds another.
NSDeskClass::BillFate namedFate(const xmlNode* data, bool detail, const DishMenuLookup& menu) {
    NSDeskClass::BillFate fate;
    const xmlNode* p = Xml::child(data, "partybill");
    if (!p) return fate;
    const QString state = Xml::attr(p, "state");
    fate.state = state == u"open"     ? NSDeskClass::BillFate::Open
                 : state == u"closed" ? NSDeskClass::BillFate::Closed
                                      : NSDeskClass::BillFate::None;
    fate.named = Xml::attr(p, "consumeid");
    fate.bill = Xml::attr(p, "xiaofid");
    fate.deskId = Xml::attr(p, "deskid");
    fate.deskName = Xml::attr(p, "deskname");
    for (const xmlNode* row : Xml::children(p, "row"))
        fate.stored.append(readRow(row, detail, menu));
    return fate;
}

// The unsent lines of `lines` belong to the party whose bill the tablet read
// (desk.m_strLinesBill). When the table holds another bill now (`nowBill`),
// that party has left the table and its lines go with it, unless the bill it
// went into is the table's own (another table's bill was joined into it).
std::optional<NSDeskClass::Departed> partyLeft(const NSDeskClass& desk, const QString& nowBill,
                                               const NSDeskClass::BillFate& fate, QList<DishPtr>& lines) {
    const QString& party = desk.m_strLinesBill;
    if (lines.isEmpty() || !PartyBill::hasLeft(party, nowBill, fate)) return std::nullopt;
    NSDeskClass::Departed gone{party, lines, PartyBill::fateOf(party, fate)};
    lines.clear();
    return gone;
}

bool readTableContents(const QByteArray& reply, NSDeskClass& desk, bool detail, quint64 asked) {
    const Xml::Doc doc = XMLDocument(reply);
    const xmlNode* data = replyData(doc);
    const xmlNode* deskNode = Xml::child(data, "desk");
    if (!deskNode || Xml::text(deskNode) != desk.m_strDeskID) return false;

    const QString state = Xml::attr(deskNode, "state");
    // A reserved table names its reservation where an open one names its bill.
    const QString nowBill = state == DeskState::kOpen ? Xml::attr(deskNode, "bill") : QString("");
    const std::shared_ptr<const DishMenuLookup> menu = DishMenuLookup::current();
    const NSDeskClass::BillFate fate = namedFate(data, detail, *menu);
    if (detail && state == DeskState::kFree) {
        // A free table has no bill: nothing else of it is read.
        QList<DishPtr> pending;
        for (const DishPtr& d : std::as_const(desk.m_DishList))
            if (d && SendRoad::isPending(*d)) pending.append(d);
        desk.m_departed = partyLeft(desk, nowBill, fate, pending);
        if (desk.m_departed)
            desk.m_DishList.removeIf([&](const DishPtr& d) { return desk.m_departed->lines.contains(d); });
        desk.m_strDeskState = state;
        desk.m_strLinesBill = nowBill;
        desk.m_bBillRead = true;
        desk.m_namedFate = fate;
        return true;
    }

    QList<DishPtr> rows;
    const QList<xmlNode*> rowNodes = Xml::children(data, "row");
    for (const xmlNode* row : rowNodes)
        rows.append(readRow(row, detail, *menu));

    QList<DishPtr> lines;
    for (const DishPtr& d : std::as_const(desk.m_DishList))
        if (d && d->m_iState == NSDishClass::kStateNew) lines.append(d);
    std::optional<NSDeskClass::Departed> departed = partyLeft(desk, nowBill, fate, lines);
    // A line whose reply was lost and that a row shows stored is that row; a
    // return whose line the rows no longer offer can never go.
    SendRoad::settleByRows(lines, rows);
    const qsizetype kept = lines.size();

    // Server line id -> index of the last line holding it, for "pare".
    QHash<QString, int> byServerId;
    if (detail)
        for (qsizetype k = 0; k < kept; ++k)
            if (!lines[k]->m_strXfmxID.isEmpty()) byServerId.insert(lines[k]->m_strXfmxID, int(k));

    // A member before any head of the reply belongs to no group.
    int lastHead = -1;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const xmlNode* row = rowNodes[r];
        DishPtr line = rows[r];
        const int index = int(lines.size());
        if (!line->isGroupMember()) {
            line->m_parentpos = lastHead = index;
        } else {
            line->m_parentpos = lastHead;
        }
        if (detail) {
            const QString pare = Xml::attr(row, "pare");
            if (!pare.isEmpty()) line->m_parentpos = byServerId.value(pare, line->m_parentpos);
            if (!line->m_strXfmxID.isEmpty()) byServerId.insert(line->m_strXfmxID, index);
        }
        lines.append(std::move(line));
    }

    const std::shared_ptr<NSCaipDBClass> db = NSServer::getCaipDB();
    const QList<SoldOutList::Entry> sellOut = db ? readSellOut(data, *db) : QList<SoldOutList::Entry>();

    // Everything is read: take it over.
    desk.m_iClientNum = intAttr(deskNode, "rens");
    desk.m_strConsumeID = Xml::attr(deskNode, "bill");
    desk.m_strLinesBill = nowBill;
    desk.m_bBillRead = true;
    desk.m_namedFate = fate;
    desk.m_departed = std::move(departed);
    if (detail) {
        desk.m_strDeskState = state;
        desk.m_strWaiterID = Xml::attr(deskNode, "waiter");
        desk.m_strZTBZ = Xml::attr(deskNode, "remark");
        desk.m_strBeginTime = Xml::attr(deskNode, "time");
        desk.SetUpdate(true);
    }
    desk.m_DishList = lines.mid(0, kept);
    desk.RenumberParentPos();
    desk.m_DishList.append(lines.mid(kept));
    if (db) SoldOutList::take(*db, sellOut, asked ? asked : SoldOutList::ask());
    return true;
}

} // namespace

namespace ReplyParser {

bool login(const QByteArray& reply, NSUserClass& user, int& code) {
    const Xml::Doc doc = XMLDocument(reply);
    const xmlNode* data = replyData(doc);
    if (!data) return false;

    bool ok = false;
    const QByteArray sealed = NSEncDec::decodeBase64(Xml::childText(data, "waiterid").toLatin1(), &ok);
    if (!ok) return false;
    QStringDecoder decode(NSServer::getEnc());
    const QString echoed = decode(NSEncDec().Encrypt(sealed, companyKey()));
    if (decode.hasError() || echoed != user.m_strUserID) return false;

    code = TextUtil::intValue(Xml::childText(data, "code"));
    const int serverCount = TextUtil::intValue(Xml::childText(data, "dishcount"));
    if (user.m_iDishCount < serverCount) user.m_iDishCount = serverCount;
    // A factor of 0 would sell medium and large portions for nothing.
    if (hasNumber(data, "ScaleMid"))
        NSServer::setFMIDSTYLE(TextUtil::floatValue(Xml::childText(data, "ScaleMid")));
    if (hasNumber(data, "ScaleLarge"))
        NSServer::setFBIGSTYLE(TextUtil::floatValue(Xml::childText(data, "ScaleLarge")));
    const xmlNode* opt = Xml::child(data, "opt");
    NSServer::setIsSendClose(Xml::hasAttr(opt, "SendClose") && intAttr(opt, "SendClose") != 0);
    NSServer::setIsLongSocket(Xml::hasAttr(opt, "LongSocket") && intAttr(opt, "LongSocket") != 0);
    return true;
}

bool deskState(const QByteArray& reply) {
    return replyData(XMLDocument(reply)) != nullptr;
}

bool openDesk(const QByteArray& reply, NSDeskClass& desk) {
    const Xml::Doc doc = XMLDocument(reply);
    const xmlNode* data = replyData(doc);
    if (!data || Xml::childText(data, "deskid") != desk.m_strDeskID) return false;
    const xmlNode* state = Xml::child(data, "state");
    desk.m_bSale = !(state && Xml::text(state).isEmpty());
    desk.m_strDeskState = Xml::text(state);
    desk.m_iClientNum = TextUtil::intValue(Xml::childText(data, "rens"));
    desk.m_strWaiterID = Xml::childText(data, "waiter");
    desk.m_strConsumeID = Xml::childText(data, "consumeid");
    // Lines ordered while the table read free are the new party's; those of
    // a party that left leave at the next read.
    if (desk.m_strLinesBill.isEmpty()) desk.m_strLinesBill = desk.m_strConsumeID;
    desk.SetUpdate(true);
    return true;
}

bool yudOpen(const QByteArray& reply, NSDeskClass& desk) {
    const Xml::Doc doc = XMLDocument(reply);
    const xmlNode* data = replyData(doc);
    if (!data || Xml::childText(data, "deskid") != desk.m_strDeskID) return false;
    desk.m_iClientNum = TextUtil::intValue(Xml::childText(data, "rens"));
    desk.m_strWaiterID = Xml::childText(data, "waiterid");
    desk.m_strConsumeID = Xml::childText(data, "xiaofid");
    if (desk.m_strLinesBill.isEmpty()) desk.m_strLinesBill = desk.m_strConsumeID;
    return true;
}

QString record(const QString& reply) {
    const qsizetype end = reply.indexOf(QLatin1String(kEndTag));
    if (end < 0) return {};
    return reply.left(end);
}

namespace {

// The rows of a list reply read as a stream, as the tree gives them (the
// rows of the root's first <data>, each with all the text inside it): the
// tree of a sync's picture list costs more than the rest of reading it.
class ListRows final : public XmlStream {
public:
    struct Row {
        QString code, name, state;
    };
    std::vector<Row> rows;
    bool hasData = false;

    void startElement(const char* name, int depth, const XmlStartTag& tag) override {
        if (depth == 0) {
            m_rooted = std::strcmp(name, kRoot) == 0;
        } else if (depth == 1) {
            m_inData = m_rooted && !hasData && std::strcmp(name, "data") == 0;
            hasData = hasData || m_inData;
        } else if (depth == 2 && m_inData && std::strcmp(name, "row") == 0) {
            m_inRow = true;
            m_text.clear();
            rows.push_back({tag.attr("code"), QString(), tag.attr("stat")});
        }
    }
    void endElement(int depth) override {
        if (depth == 1) m_inData = false;
        if (depth != 2 || !m_inRow) return;
        m_inRow = false;
        rows.back().name = m_text.isEmpty() ? QString("") : QString::fromUtf8(m_text);
    }
    void text(const char* utf8, int size, int) override {
        if (m_inRow) m_text.append(utf8, size);
    }

private:
    bool m_rooted = false, m_inData = false, m_inRow = false;
    QByteArray m_text;
};

} // namespace

bool treeData(const QByteArray& reply, NSATreeClass& tree) {
    ListRows list;
    if (!XMLStream(reply, list) || !list.hasData) return false;
    for (const ListRows::Row& r : list.rows) tree.AddItem(r.code, r.name, r.state);
    return true;
}

bool yudList(const QByteArray& reply, QList<NSDingDClass>& list) {
    const Xml::Doc doc = XMLDocument(reply);
    const xmlNode* data = replyData(doc);
    if (!data) return false;
    for (const xmlNode* yud : Xml::children(data, "yud")) {
        NSDingDClass e;
        takeAttr(e.m_strTogoName, yud, "dwmc");
        takeAttr(e.m_strUserName, yud, "grmc");
        takeAttr(e.m_strUserTel, yud, "lxdh");
        takeAttr(e.m_strOrderTime, yud, "ydsj");
        takeAttr(e.m_strSendTime, yud, "jcsj");
        takeAttr(e.m_strEatNum, yud, "rens");
        takeAttr(e.m_strTotalPrice, yud, "amt");
        e.m_strOrderid = Xml::text(yud);
        list.append(e);
    }
    return true;
}

QByteArray webPage(const QByteArray& reply) {
    const Xml::Doc doc = XMLDocument(reply);
    bool ok = false;
    const QByteArray sealed =
        NSEncDec::decodeBase64(Xml::childText(replyData(doc), "encrypt").toLatin1(), &ok);
    if (!ok) return {};
    return NSEncDec().Encrypt(sealed, QByteArray(NSEncDec::kPageKey));
}

bool billPreview(const QByteArray& reply, BillPreview& preview) {
    // The page is taken from the text as it stands, whether or not the rest
    // of the reply parses.
    const QString text = QString::fromUtf8(reply);
    static const QString open = QStringLiteral("<html>"), close = QStringLiteral("</html>");
    BillPreview read;
    const qsizetype start = text.indexOf(open);
    const qsizetype end = start < 0 ? -1 : text.indexOf(close, start + open.size());
    // A page that never ends is no page.
    if (end >= 0) read.page = text.mid(start + open.size(), end - start - open.size());

    const Xml::Doc doc = XMLDocument(reply);
    if (const xmlNode* bill = Xml::child(replyData(doc), "bill")) {
        read.hasFigures = true;
        read.desk = Xml::attr(bill, "desk");
        read.bill = Xml::attr(bill, "id");
        read.total = Xml::attr(bill, "total");
        read.discountable = Xml::attr(bill, "discountable");
        read.discountId = Xml::attr(bill, "discountid");
        read.discountName = Xml::attr(bill, "discountname");
        read.rate = Xml::attr(bill, "rate");
        read.discount = Xml::attr(bill, "discount");
        read.amount = Xml::attr(bill, "amount");
        read.amountOff = Xml::attr(bill, "amountoff");
        read.payable = Xml::attr(bill, "payable");
        read.printMark = Xml::attr(bill, "printmark");
    }
    preview = read;
    return read.hasFigures;
}

bool updateMenu(const QByteArray& reply, NSDeskClass& desk, quint64 asked) {
    return readTableContents(reply, desk, false, asked);
}

bool deskDetail(const QByteArray& reply, NSDeskClass& desk, quint64 asked) {
    return readTableContents(reply, desk, true, asked);
}

bool yudInfo(const QByteArray& reply, NSYuDingClass& yuding) {
    const Xml::Doc doc = XMLDocument(reply);
    const xmlNode* data = replyData(doc);
    const xmlNode* yud = Xml::child(data, "yud");
    if (!yud) return false;

    QList<DeskPtr> desks;
    const std::shared_ptr<NSATreeClass> map = NSServer::getDesks();
    const QString waiter = NSServer::getNowUser()->m_strUserID;
    for (const xmlNode* row : Xml::children(Xml::child(data, "desk"), "row")) {
        const QString id = Xml::text(row);
        // Rooms and the offline entries of the map have no id: an empty one names no table.
        if (id.isEmpty() || !map) continue;
        const NSATreeClass& m = *map;
        const qsizetype n = std::min(
            {qsizetype(m.m_length), m.m_code.size(), m.m_name.size(), m.m_pid.size(), m.m_str1.size()});
        for (qsizetype k = 0; k < n; ++k) {
            if (m.m_code[k] != id) continue;
            auto desk = std::make_shared<NSDeskClass>();
            desk->m_strDeskID = m.m_code[k];
            desk->m_strDeskName = TextUtil::nonNull(m.m_name[k]);
            const int parent = m.m_pid[k];
            desk->m_kongjmc =
                parent >= 0 && parent < n ? TextUtil::nonNull(m.m_name[parent]) : QStringLiteral("");
            desk->m_strConsumeID = TextUtil::nonNull(m.m_str1[k]);
            desk->m_strWaiterID = waiter;
            desk->m_iClientNum = intAttr(row, "rens");
            desks.append(desk);
        }
    }

    QList<DishPtr> dishes;
    const std::shared_ptr<NSCaipDBClass> db = NSServer::getCaipDB();
    const std::shared_ptr<const DishMenuLookup> menu = DishMenuLookup::current();
    for (const xmlNode* row : Xml::children(Xml::child(data, "caip"), "row")) {
        const QString id = Xml::text(row);
        auto line = std::make_shared<NSDishClass>();
        if (db) line->CopyCaip(db->GetCaipFromID(id), *menu);
        line->m_fQuantity = floatAttr(row, "qty");
        line->AddKouwIDFromString(Xml::attr(row, "kw"), *menu);
        line->CreateKouwString(*menu);
        line->m_iType = intAttr(row, "fs");
        line->m_struid = id;
        line->m_bisSet = isOne(row, "Set");
        line->m_bisExp = false;
        if (Xml::hasAttr(row, "pare")) {
            line->m_parentpos = intAttr(row, "pare");
            line->m_bisExp = true;
        }
        if (isOne(row, "Exp")) line->m_bisExp = true;
        // The cooking methods it names cost what they cost ordered here.
        if (const CaipPtr caip = line->pCaip.lock(); db && caip)
            line->m_fPrice2 = MenuLine::methodsSurcharge(
                CaipMenuView(*db), CaipMenuView::of(*caip),
                line->isGroupMember() ? MenuLine::Kind::Component : MenuLine::Kind::Plain, line->m_KouwArray, {});
        dishes.append(line);
    }

    yuding.clientNum = intAttr(yud, "rens");
    takeAttr(yuding.CompanyName, yud, "dwmc");
    takeAttr(yuding.DiningTime, yud, "jcsj");
    takeAttr(yuding.GuestName, yud, "grmc");
    takeAttr(yuding.telephone, yud, "lxdh");
    takeAttr(yuding.YuDingTime, yud, "ydsj");
    takeAttr(yuding.version, yud, "ver");
    yuding.consumeid = Xml::text(yud);
    yuding.reply = reply;
    if (const xmlNode* bz = Xml::child(data, "bz")) yuding.bz = Xml::text(bz);
    yuding.m_DeskList.append(desks);
    yuding.m_DishList.append(dishes);
    return true;
}

} // namespace ReplyParser
