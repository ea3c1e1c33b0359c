#include "OfflineOrderFile.h"

#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "SendRoad.h"
#include "TextUtil.h"
#include "XMLDocument.h"
#include "XmlText.h"

#include <climits>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace OfflineOrderFile {
namespace {

// The file as libxml2 writes a tree of it (the form phones receive), written
// straight into the bytes: a tree of a few thousand lines costs several times
// its serialisation in allocations alone.
class FileWriter {
public:
    FileWriter() {
        m_out.reserve(64 * 1024);
        m_out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    }
    QByteArray take() { return std::move(m_out); }

    void open(const char* name) {
        m_out.append('<').append(name);
        m_openTag = true;
    }
    void attr(const char* name, const QString& value) {
        m_out.append(' ').append(name).append("=\"");
        escape(XmlText::validChars(value).toUtf8(), true);
        m_out.append('"');
    }
    // Closes the element; one without content is written "<name/>".
    void close(const char* name) {
        if (m_openTag) {
            m_out.append("/>");
            m_openTag = false;
        } else {
            m_out.append("</").append(name).append('>');
        }
    }
    void element(const char* name, const QString& text) {
        const QByteArray utf8 = XmlText::validChars(text).toUtf8();
        open(name);
        if (!utf8.isEmpty()) {
            content();
            escape(utf8, false);
        }
        close(name);
    }
    // Ends the start tag before the element's first content.
    void content() {
        if (m_openTag) m_out.append('>');
        m_openTag = false;
    }

private:
    void escape(const QByteArray& utf8, bool inAttr) {
        const char* p = utf8.constData();
        const char* const end = p + utf8.size();
        const char* run = p; // characters copied as they are, not yet appended
        for (; p < end; ++p) {
            const char* with = nullptr;
            switch (*p) {
            case '<': with = "&lt;"; break;
            case '>': with = "&gt;"; break;
            case '&': with = "&amp;"; break;
            case '\r': with = "&#13;"; break;
            case '"': with = inAttr ? "&quot;" : nullptr; break;
            case '\n': with = inAttr ? "&#10;" : nullptr; break;
            case '\t': with = inAttr ? "&#9;" : nullptr; break;
            default: break;
            }
            if (!with) continue;
            m_out.append(run, p - run).append(with);
            run = p + 1;
        }
        m_out.append(run, end - run);
    }

    QByteArray m_out;
    bool m_openTag = false;
};

void writeDish(FileWriter& w, const NSDishClass& d) {
    w.open("dish");
    w.content();
    w.element("m_strCaipID", d.m_strCaipID());
    w.element("m_strCaipName", d.m_strCaipName);
    w.element("m_strXfmxID", d.m_strXfmxID);
    if (d.m_bisSet) w.element("m_bisSet", QStringLiteral("1"));
    if (d.m_bisExp) w.element("m_bisExp", QStringLiteral("1"));
    if (d.m_bAddOn) w.element("m_bAddOn", QStringLiteral("1"));
    w.element("m_struid", d.m_struid);
    w.element("m_fQuantity", TextUtil::fmtNum(d.m_fQuantity, 6));
    w.element("m_iPrice", TextUtil::fmtI(d.m_iPrice));
    w.element("m_iType", TextUtil::fmtI(d.m_iType));
    w.element("KouwIDString", d.GetKouwIDString());
    w.element("m_strZuofShul", d.m_strZuofShul);
    w.element("m_strPrice", d.m_strPrice);
    w.element("m_strReason", d.m_strReason);
    w.element("m_strRemark", d.m_strRemark);
    w.element("m_iVarQty", TextUtil::fmtI(d.m_iVarQty));
    w.element("m_fQuantity2", TextUtil::fmtNum(d.m_fQuantity2, 6));
    w.element("m_strUnits", d.m_strUnits);
    w.element("m_strWaiterID", d.m_strWaiterID);
    w.element("m_strWaiterName", d.m_strWaiterName);
    w.element("m_fPrice2", d.m_fPrice2.text());
    w.element("m_fPrice3", d.m_fPrice3.text());
    w.close("dish");
}

void writeDesk(FileWriter& w, const NSDeskClass& desk, Kind kind) {
    w.open("desk");
    w.attr("m_strDeskID", desk.m_strDeskID);
    w.attr("m_iClientNum", TextUtil::fmtI(desk.m_iClientNum));
    w.attr("m_strWaiterID", desk.m_strWaiterID);
    if (kind == Kind::OfflineTables) w.attr("m_strZTBZ", desk.m_strZTBZ);
    // Whose lines they are: a tablet that finds another bill on the table
    // later knows that party left with them.
    if (kind == Kind::TableOrder && !desk.m_strLinesBill.isEmpty()) w.attr("m_strLinesBill", desk.m_strLinesBill);
    for (const DishPtr& d : desk.m_DishList) {
        if (!d) continue;
        if (kind == Kind::TableOrder && !SendRoad::keptInOrderFile(*d)) continue;
        w.content();
        writeDish(w, *d);
    }
    w.close("desk");
}

// The stored price kind is read as a float and cut toward zero; a value
// beyond the integers is no price kind at all.
int truncatedInt(float v) {
    if (!std::isfinite(v) || v >= float(INT_MAX) || v <= float(INT_MIN)) return 0;
    return int(v);
}

// The stored fields of a line, in the order written.
enum Field {
    CaipID, CaipName, XfmxID, IsSet, IsExp, AddOn, Uid, Quantity, PriceKind, Type, Kouw, ZuofShul, Price, Reason,
    Remark, VarQty, Quantity2, Units, WaiterID, WaiterName, Price2, Price3, FieldCount
};

int fieldOf(const xmlChar* name) {
    static const std::unordered_map<std::string_view, int> fields = {
        {"m_strCaipID", CaipID},     {"m_strCaipName", CaipName},     {"m_strXfmxID", XfmxID},
        {"m_bisSet", IsSet},         {"m_bisExp", IsExp},             {"m_bAddOn", AddOn},
        {"m_struid", Uid},           {"m_fQuantity", Quantity},       {"m_iPrice", PriceKind},
        {"m_iType", Type},           {"KouwIDString", Kouw},          {"m_strZuofShul", ZuofShul},
        {"m_strPrice", Price},       {"m_strReason", Reason},         {"m_strRemark", Remark},
        {"m_iVarQty", VarQty},       {"m_fQuantity2", Quantity2},     {"m_strUnits", Units},
        {"m_strWaiterID", WaiterID}, {"m_strWaiterName", WaiterName}, {"m_fPrice2", Price2},
        {"m_fPrice3", Price3}};
    const auto it = fields.find(reinterpret_cast<const char*>(name));
    return it == fields.end() ? -1 : it->second;
}

// The first child element of each field name, in one pass over the children.
struct DishFields {
    const xmlNode* node[FieldCount] = {};
    explicit DishFields(const xmlNode* dish) {
        for (const xmlNode* c = dish->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            const int f = fieldOf(c->name);
            if (f >= 0 && !node[f]) node[f] = c;
        }
    }
    QString text(Field f) const { return Xml::text(node[f]); }
    int integer(Field f) const { return TextUtil::intValue(text(f)); }
    float number(Field f) const { return TextUtil::floatValue(text(f)); }
    // Flags are stored only when set; an absent one keeps what the line has.
    void flag(Field f, bool& value) const {
        if (node[f]) value = integer(f) != 0;
    }
};

// One line; `lastSet` is the list index of the set line read most recently
// in this table (-1 none).
DishPtr readDish(const xmlNode* n, const NSDeskClass& desk, int& lastSet) {
    const DishFields f(n);
    auto d = std::make_shared<NSDishClass>();
    d->setM_strCaipID(f.text(CaipID));
    if (const auto db = NSServer::getCaipDB())
        if (const CaipPtr caip = db->GetCaipFromID(d->m_strCaipID())) d->CopyCaip(caip);
    d->m_strCaipName = f.text(CaipName);
    d->m_strXfmxID = f.text(XfmxID);
    f.flag(IsSet, d->m_bisSet);
    f.flag(IsExp, d->m_bisExp);
    f.flag(AddOn, d->m_bAddOn);
    d->m_struid = f.text(Uid);
    d->m_fQuantity = f.number(Quantity);
    d->m_iPrice = truncatedInt(f.number(PriceKind));
    d->m_iType = f.integer(Type);
    d->GetKouwIDFromstrID(f.text(Kouw));
    d->CreateKouwString();
    d->m_strZuofShul = f.text(ZuofShul);
    d->m_strPrice = f.text(Price);
    d->m_strReason = f.text(Reason);
    d->m_strRemark = f.text(Remark);
    d->m_iVarQty = f.integer(VarQty);
    d->m_fQuantity2 = f.number(Quantity2);
    d->m_strUnits = f.text(Units);
    d->m_strWaiterID = f.text(WaiterID);
    d->m_strWaiterName = f.text(WaiterName);
    d->m_fPrice2 = Money::fromText(f.text(Price2));
    d->m_fPrice3 = Money::fromText(f.text(Price3));
    // A line read back is off the road: new, or unconfirmed by its uid.
    d->m_iState = NSDishClass::kStateNew;

    if (d->m_bisSet) {
        lastSet = int(desk.m_DishList.size());
        d->m_parentpos = lastSet;
    } else if (d->m_bisExp) {
        // A component without a set line before it has no group.
        d->m_parentpos = lastSet;
    } else {
        d->m_parentpos = -1;
    }
    return d;
}

void readLines(const xmlNode* deskNode, NSDeskClass& desk) {
    int lastSet = -1;
    for (const xmlNode* n : Xml::children(deskNode, "dish")) desk.m_DishList.append(readDish(n, desk, lastSet));
}

const xmlNode* rootOf(const Xml::Doc& doc) { return Xml::root(doc); }

} // namespace

QByteArray write(const QList<DeskPtr>& desks, Kind kind) {
    FileWriter w;
    w.open("quorvin");
    for (const DeskPtr& desk : desks) {
        if (!desk) continue;
        w.content();
        writeDesk(w, *desk, kind);
    }
    w.close("quorvin");
    QByteArray bytes = w.take();
    bytes.append('\n');
    return bytes;
}

QByteArray writeTable(const NSDeskClass& desk) {
    FileWriter w;
    w.open("quorvin");
    w.content();
    writeDesk(w, desk, Kind::TableOrder);
    w.close("quorvin");
    QByteArray bytes = w.take();
    bytes.append('\n');
    return bytes;
}

// The files are only read: short texts stay inside their nodes.
QList<DeskPtr> read(const QByteArray& bytes, Kind kind) {
    QList<DeskPtr> out;
    const Xml::Doc doc = XMLDocument(bytes, XML_PARSE_COMPACT);
    for (const xmlNode* n : Xml::children(rootOf(doc), "desk")) {
        auto desk = std::make_shared<NSDeskClass>();
        desk->m_strDeskID = Xml::attr(n, "m_strDeskID");
        desk->m_iClientNum = TextUtil::intValue(Xml::attr(n, "m_iClientNum"));
        if (kind == Kind::OfflineTables) {
            desk->m_strWaiterID = Xml::attr(n, "m_strWaiterID");
            desk->m_strZTBZ = Xml::attr(n, "m_strZTBZ");
        } else {
            desk->m_strLinesBill = Xml::attr(n, "m_strLinesBill");
        }
        readLines(n, *desk);
        out.append(desk);
    }
    return out;
}

bool readInto(const QByteArray& bytes, NSDeskClass& desk, QString* linesBill) {
    const Xml::Doc doc = XMLDocument(bytes, XML_PARSE_COMPACT);
    const xmlNode* n = Xml::child(rootOf(doc), "desk");
    if (!n) return false;
    if (linesBill) *linesBill = Xml::attr(n, "m_strLinesBill");
    // The table keeps its own id: it names the file, and a damaged file must
    // not turn a server table into an offline one.
    desk.m_iClientNum = TextUtil::intValue(Xml::attr(n, "m_iClientNum"));
    readLines(n, desk);
    return true;
}

namespace {
BeforeSave& beforeSave() {
    static BeforeSave hook;
    return hook;
}
} // namespace

void setBeforeSave(BeforeSave hook) { beforeSave() = std::move(hook); }

bool save(const QString& path, const QByteArray& bytes) {
    if (const BeforeSave& hook = beforeSave()) hook(path, bytes);
    return NSServer().dataWriterToFile(path, bytes);
}

} // namespace OfflineOrderFile
