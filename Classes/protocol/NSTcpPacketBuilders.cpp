// Request builders: fill a request's skeleton from the order model.

#include "NSTcpPacket.h"

#include "DishMenuLookup.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSEncDec.h"
#include "NSUserClass.h"
#include "NSYuDingClass.h"
#include "OrderRow.h"
#include "TextUtil.h"

#include <QStringEncoder>

namespace {

// A set flag is written with this text, while an unset Set, AddOn or Exp is left out of its row,
// so those attributes have no "0" form.
const QString kOne = QStringLiteral("1");

QString g(float v) {
    return TextUtil::fmtNum(double(v));
}
QString i(long long v) {
    return TextUtil::fmtI(v);
}

// Finds the element by name instead of adding one, so `name` has to match the skeleton of the
// request's type; the builders that use it test m_type before they write.
void setText(xmlNode* parent, const char* name, const QString& text) {
    Xml::setText(Xml::child(parent, name), text);
}

// The four elements every line-carrying request starts with; the bill is
// the one the tablet read there.
void setTableHeader(xmlNode* data, const NSDeskClass& desk, const QString& waiterId) {
    setText(data, "deskid", desk.m_strDeskID);
    setText(data, "consumeid", desk.m_strLinesBill);
    setText(data, "waiterid", waiterId);
    setText(data, "rens", i(desk.m_iClientNum));
}

// Writes one ordered line as a `row` whose text is the line's server number and whose attributes
// hold the rest. It appends, so filling the same packet twice would list the lines twice. `desk`
// must be the table that owns `d`, because the line finds its head through an index into that
// table's list.
void addOrderRow(xmlNode* detail, const NSDeskClass& desk, const NSDishClass& d, const DishMenuLookup& menu) {
    xmlNode* row = Xml::addChild(detail, "row", d.m_strXfmxID);
    if (d.m_bisSet) Xml::setAttr(row, "Set", kOne);
    if (d.m_bAddOn) Xml::setAttr(row, "AddOn", kOne);
    // m_parentpos counts through the whole m_DishList, including lines that are not being sent. In
    // a list of 3 lines, 2 names the last one, while -1 or 3 fails the range test and the row goes
    // out without Exp.
    if (d.m_bisExp && d.m_parentpos >= 0 && d.m_parentpos < desk.m_DishList.size()) {
        const DishPtr& head = desk.m_DishList[d.m_parentpos];
        // A head the server has not numbered yet is named by "1".
        const QString headId = head ? head->m_strXfmxID : QString();
        // A null entry at that index ends here too: headId is then a null string, which also
        // counts as empty, so the row still says that it belongs to a head.
        Xml::setAttr(row, "Exp", headId.isEmpty() ? kOne : headId);
    }
    Xml::setAttr(row, "uid", d.m_struid);
    Xml::setAttr(row, "gds", d.m_strCaipID());
    Xml::setAttr(row, "qty", g(d.m_fQuantity));
    // A non-zero value is reduced to the flag "1" here, whereas setYuDing sends the number itself
    // as `var`.
    if (d.m_iVarQty != 0) Xml::setAttr(row, "VarQty", kOne);
    Xml::setAttr(row, "tasteid", d.GetKouwIDString());
    Xml::setAttr(row, "taste", d.GetKouwShulString(menu));
    Xml::setAttr(row, "dishremark", d.m_strRemark);
    Xml::setAttr(row, "chucfs", i(d.m_iType));
    // "-1" lets the server price the line from its menu.
    Xml::setAttr(row, "price", OrderRow::namesOwnPrice(d) ? d.m_strPrice : QStringLiteral("-1"));
    // Written like every other number: two significant digits would send
    // 2.25 pieces as 2.2 and 125 as 1.2e+02.
    if (d.m_fQuantity2 > 0.0f) Xml::setAttr(row, "qty2", g(d.m_fQuantity2));
    Xml::setAttr(row, "danw", d.m_strUnits);
    if (OrderRow::carriesSurcharge(d)) Xml::setAttr(row, "addamt", d.GetAddPrice(Money()).text());
}

// The form shared by returns and the print request, with child elements in place of addOrderRow's
// attributes. The quantity keeps its sign: a line of -2 chosen from 5 sends qty -2 and expectqty
// 5. A quantity of 0 or more, or a negative m_fReturnedFrom, sends no expectqty.
void addLineElement(xmlNode* detail, const NSDishClass& d) {
    xmlNode* x = Xml::addChild(detail, "xiaofmx");
    Xml::addChild(x, "xiaofmxid", d.m_strXfmxID);
    Xml::addChild(x, "uid", d.m_struid);
    Xml::addChild(x, "dishid", d.m_strCaipID());
    Xml::addChild(x, "qty", g(d.m_fQuantity));
    Xml::addChild(x, "tasteid", d.GetKouwIDString());
    Xml::addChild(x, "dishremark", d.m_strRemark);
    Xml::addChild(x, "chucfs", i(d.m_iType));
    // The line's own price goes out only when m_iPrice is 1. addOrderRow decides this through
    // OrderRow::namesOwnPrice instead, so a change to one rule does not reach the other.
    Xml::addChild(x, "price", d.m_iPrice == 1 ? d.m_strPrice : QStringLiteral("-1"));
    // A return names the quantity it was chosen from: the server refuses it
    // once the line holds another.
    if (d.m_fQuantity < 0.0f && d.m_fReturnedFrom >= 0.0f) Xml::addChild(x, "expectqty", g(d.m_fReturnedFrom));
}

// The caller has to put lines into this state before it builds the request, because setAddDish and
// setDelDish pass over the others without reporting them.
bool isBeingSent(const NSDishClass& d) {
    return d.m_iState == NSDishClass::kStateSending;
}

// "a" + "," + "b", or "b" when the attribute is still empty.
void joinAttr(xmlNode* node, const char* name, const QString& value) {
    // Adding "id" and then "name" gives "id,name". An empty first value keeps no place in the
    // list: adding "" and then "b" gives just "b".
    const QString old = Xml::attr(node, name);
    Xml::setAttr(node, name, old.isEmpty() ? value : old + u',' + value);
}

// Both `text` and `key` must be bytes of the same encoding, which is why setUser passes `enc`
// along with a key it encoded itself. Outgoing text goes through the call named Decrypt. Base64 is
// plain ASCII, so fromLatin1 loses nothing.
QString protectUnder(const QString& text, const QByteArray& key, QStringConverter::Encoding enc) {
    QStringEncoder encode(enc);
    return QString::fromLatin1(NSEncDec::encodeBase64(NSEncDec().Decrypt(encode(text), key)));
}

} // namespace

bool NSTcpPacket::setOpenDesk(const NSDeskClass& desk, const QString& waiterId) {
    if (m_type != kOpenDesk) return false;
    // This skeleton keeps its fields one level deeper, inside `desk`, so looking them up directly
    // under data() would miss them.
    xmlNode* d = dataChild("desk");
    setText(d, "deskid", desk.m_strDeskID);
    setText(d, "rens", i(desk.m_iClientNum));
    setText(d, "waiterid", waiterId);
    return true;
}

bool NSTcpPacket::setAllDeskState() {
    if (m_type != kDeskState) return false;
    setText(data(), "deskid", QStringLiteral("0"));
    return true;
}

bool NSTcpPacket::setUpdateMenu(const NSDeskClass& desk) {
    if (m_type != kUpdateMenu) return false;
    xmlNode* d = data();
    setText(d, "deskid", desk.m_strDeskID);
    setText(d, "consumeid", desk.m_strLinesBill);
    setText(d, "waiterid", desk.m_strWaiterID);
    setText(d, "rens", i(desk.m_iClientNum));
    return true;
}

bool NSTcpPacket::setClearDesk(const NSDeskClass& desk, const QString& waiterId) {
    if (m_type != kClearDesk) return false;
    xmlNode* d = data();
    setText(d, "deskid", desk.m_strDeskID);
    setText(d, "consumeid", desk.m_strLinesBill);
    setText(d, "waiterid", waiterId);
    setText(d, "deskstate", desk.m_strDeskState);
    return true;
}

bool NSTcpPacket::setChangeDesk(const NSDeskClass& from, const NSDeskClass& to, const QString& waiterId) {
    if (m_type != kChangeDesk) return false;
    xmlNode* d = data();
    // The order of the two tables matters: `from` fills deskid and consumeid, `to` fills tardeskid
    // and tarconsumeid, and swapped arguments would ask for the opposite move.
    xmlNode* fromId = Xml::child(d, "deskid");
    Xml::setText(fromId, from.m_strDeskID);
    Xml::setAttr(fromId, "name", from.m_strDeskName);
    setText(d, "consumeid", from.m_strLinesBill);
    setText(d, "waiterid", waiterId);
    xmlNode* toId = Xml::child(d, "tardeskid");
    Xml::setText(toId, to.m_strDeskID);
    Xml::setAttr(toId, "name", to.m_strDeskName);
    setText(d, "tarconsumeid", to.m_strLinesBill);
    return true;
}

bool NSTcpPacket::setHasten(const NSDishClass& line, const QString& deskId, const QString& waiterId,
                            const QString& type, const QString& msg) {
    if (m_type != kHasten) return false;
    xmlNode* d = data();
    setText(d, "waiterid", waiterId);
    setText(d, "xiaofmxid", line.m_strXfmxID);
    setText(d, "deskid", deskId);
    setText(d, "caipid", line.m_strCaipID());
    setText(d, "type", type);
    setText(d, "msg", msg);
    return true;
}

bool NSTcpPacket::SetCustom(const QString& userId, const QString& deskId, const QString& consumeId) {
    if (m_type != kCustom) return false;
    xmlNode* d = data();
    setText(d, "waiterid", userId);
    setText(d, "deskid", deskId);
    setText(d, "consumeid", consumeId);
    return true;
}

bool NSTcpPacket::setAddDish(const NSDeskClass& desk, const QString& waiterId, const DishMenuLookup& menu) {
    // Both tests come before the first write, so a NO leaves the skeleton as it was.
    if (m_type != kAddDish || !desk.HaveAddDish()) return false;
    xmlNode* d = data();
    setTableHeader(d, desk, waiterId);
    xmlNode* detail = Xml::child(d, "detail");
    for (const DishPtr& line : desk.m_DishList)
        if (line && isBeingSent(*line) && line->m_fQuantity >= 0.0f) addOrderRow(detail, desk, *line, menu);
    return true;
}

bool NSTcpPacket::setDelDish(const NSDeskClass& desk, const QString& waiterId) {
    if (m_type != kDelDish) return false;
    xmlNode* d = data();
    setTableHeader(d, desk, waiterId);
    xmlNode* detail = Xml::child(d, "detail");
    // A return is a line with a negative quantity. A line at exactly 0 passes this test and the
    // one in setAddDish, so it goes into whichever of the two requests is built, or into both.
    for (const DishPtr& line : desk.m_DishList)
        if (line && isBeingSent(*line) && line->m_fQuantity <= 0.0f) addLineElement(detail, *line);
    return true;
}

bool NSTcpPacket::SetPrintAllDish(const NSDeskClass& desk, const QString& waiterId) {
    if (m_type != kPrintAllDish) return false;
    xmlNode* d = data();
    setTableHeader(d, desk, waiterId);
    xmlNode* detail = Xml::child(d, "detail");
    // The state is not looked at here, so lines go out whether or not they are being sent; only
    // null entries are skipped.
    for (const DishPtr& line : desk.m_DishList)
        if (line) addLineElement(detail, *line);
    return true;
}

// Serves named commands, so it tests for a document and not for a type of its own. The `desk` and
// `caip` elements are added, not looked up: call it once per packet, or the request carries a
// second pair.
bool NSTcpPacket::setYuDing(const NSYuDingClass& yuding, const DishMenuLookup& menu) {
    xmlNode* d = data();
    if (!d) return false;
    xmlNode* desks = Xml::addChild(d, "desk");
    for (const DeskPtr& desk : yuding.m_DeskList) {
        if (!desk) continue;
        xmlNode* row = Xml::addChild(desks, "row", desk->m_strDeskID);
        // The number of guests is that of the reservation, repeated on each table, and not the
        // table's own m_iClientNum.
        Xml::setAttr(row, "rens", i(yuding.clientNum));
        Xml::setAttr(row, "usr", desk->m_strWaiterID);
    }
    xmlNode* dishes = Xml::addChild(d, "caip");
    for (const DishPtr& line : yuding.m_DishList) {
        if (!line) continue;
        xmlNode* row = Xml::addChild(dishes, "row", line->m_struid);
        Xml::setAttr(row, "gds", line->m_strCaipID());
        Xml::setAttr(row, "qty", g(line->m_fQuantity));
        Xml::setAttr(row, "fs", i(line->m_iType));
        Xml::setAttr(row, "kw", line->GetKouwShulString(menu));
        Xml::setAttr(row, "var", i(line->m_iVarQty));
        if (line->m_bisSet) Xml::setAttr(row, "Set", kOne);
        // Only a flag here: unlike addOrderRow, the row does not name the head it belongs to.
        if (line->m_bisExp) Xml::setAttr(row, "Exp", kOne);
    }
    return true;
}

bool NSTcpPacket::setTableName(const QString& name) {
    if (m_type != kQuery) return false;
    setText(data(), "table", name);
    return true;
}

bool NSTcpPacket::addFieldName(const QString& field) {
    if (m_type != kQuery) return false;
    // Fields pile up on the one `table` element, whereas setTableName replaces its text. Without
    // reset() between two queries the second would also ask for the fields of the first.
    joinAttr(dataChild("table"), "field", field);
    return true;
}

bool NSTcpPacket::addParam1Att(const QString& value) {
    if (m_type != kQuery) return false;
    joinAttr(dataChild("table"), "param1", value);
    return true;
}

bool NSTcpPacket::setUser(const NSUserClass& user, const QString& companyNumber) {
    if (m_type != kLogin) return false;
    // sendPacketForLogin reads the reply under this same encoding and a company number passed in
    // again, so both calls need the same number.
    const QStringConverter::Encoding enc = m_link->settings().enc;
    const QByteArray key = QStringEncoder(enc).encode(companyNumber);
    xmlNode* d = data();
    setText(d, "waiterid", protectUnder(user.m_strUserID, key, enc));
    setText(d, "password", protectUnder(user.m_strPassword, key, enc));
    setText(d, "maxdishid", i(user.m_iDishCount));
    return true;
}
