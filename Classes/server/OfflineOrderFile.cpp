#include "OfflineOrderFile.h"

#include "DishMenuLookup.h"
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
#include <cstring>
#include <string>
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
    if (d.m_fReturnedFrom >= 0.0f) w.element("m_fReturnedFrom", TextUtil::fmtNum(d.m_fReturnedFrom, 6));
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
    Remark, VarQty, Quantity2, Units, WaiterID, WaiterName, Price2, Price3, ReturnedFrom, FieldCount
};

// The element names of the fields, in the order written.
constexpr const char* kFieldNames[FieldCount] = {
    "m_strCaipID", "m_strCaipName", "m_strXfmxID", "m_bisSet",    "m_bisExp",      "m_bAddOn",     "m_struid",
    "m_fQuantity", "m_iPrice",      "m_iType",     "KouwIDString", "m_strZuofShul", "m_strPrice",   "m_strReason",
    "m_strRemark", "m_iVarQty",     "m_fQuantity2", "m_strUnits",  "m_strWaiterID", "m_strWaiterName",
    "m_fPrice2",   "m_fPrice3",     "m_fReturnedFrom"};

// The field an element name stores, or -1; `expected` is the field tried
// first (the one written after the last one read).
int fieldOf(const char* name, int expected) {
    if (expected < FieldCount && std::strcmp(name, kFieldNames[expected]) == 0) return expected;
    static const std::unordered_map<std::string_view, int> fields = [] {
        std::unordered_map<std::string_view, int> m;
        for (int f = 0; f < FieldCount; ++f) m.emplace(kFieldNames[f], f);
        return m;
    }();
    const auto it = fields.find(name);
    return it == fields.end() ? -1 : it->second;
}

// The stored fields of one line after another: of each field's name, the
// first element among the line's elements, and its text (all text inside
// it). A table's lines repeat most texts (the waiter, the unit, a price,
// quantity 1), so a text the line before had too is shared with it rather
// than made again.
class DishTexts {
public:
    std::string bytes[FieldCount];
    bool present[FieldCount] = {};

    void clear() {
        for (int f = 0; f < FieldCount; ++f) {
            bytes[f].clear();
            present[f] = false;
        }
    }
    QString text(Field f) {
        Shared& s = note(f);
        if (!s.made) {
            const std::string& b = s.bytes;
            s.text = b.empty() ? TextUtil::emptyText() : QString::fromUtf8(b.data(), qsizetype(b.size()));
            s.made = true;
        }
        return s.text;
    }
    // Whether the field's text is that of the line read before.
    bool asBefore(Field f) const { return m_before && bytes[f] == m_shared[f].bytes; }
    const NSDishClass* before() const { return m_before; }
    void setBefore(const NSDishClass* line) { m_before = line; }

    // Numbers are read from the bytes, without a text.
    int integer(Field f) {
        note(f);
        return TextUtil::intValueUtf8(view(f));
    }
    float number(Field f) {
        note(f);
        return TextUtil::floatValueUtf8(view(f));
    }
    Money money(Field f) {
        note(f);
        return Money::fromUtf8(view(f));
    }
    // Flags are stored only when set; an absent one keeps what the line has.
    void flag(Field f, bool& value) {
        if (present[f]) value = integer(f) != 0;
    }

private:
    QByteArrayView view(Field f) const { return QByteArrayView(bytes[f].data(), qsizetype(bytes[f].size())); }

    struct Shared {
        std::string bytes;
        QString text;
        bool made = false; // text is made from bytes
    };
    // The field's bytes kept for the next line to compare with.
    Shared& note(Field f) {
        Shared& s = m_shared[f];
        if (bytes[f] != s.bytes) {
            s.bytes = bytes[f];
            s.made = false;
        }
        return s;
    }
    Shared m_shared[FieldCount];
    const NSDishClass* m_before = nullptr; // the line the shared texts were last read for
};

// One line that takes place `index` in its table's list; `lastSet` is the
// index of the set line read most recently in this table (-1 none). The
// line is completed from the menu database `db` (none: as read).
DishPtr makeDish(DishTexts& f, int index, int& lastSet, const NSCaipDBClass* db, const DishMenuLookup& menu) {
    auto d = std::make_shared<NSDishClass>();
    d->setM_strCaipID(f.text(CaipID));
    if (db)
        if (const CaipPtr caip = db->GetCaipFromID(d->m_strCaipID())) d->CopyCaip(caip, menu);
    d->m_strCaipName = f.text(CaipName);
    d->m_strXfmxID = f.text(XfmxID);
    f.flag(IsSet, d->m_bisSet);
    f.flag(IsExp, d->m_bisExp);
    f.flag(AddOn, d->m_bAddOn);
    d->m_struid = f.text(Uid);
    // Numbers and tastes depend on their text alone: the same text as the
    // line before gives the same values. Every field other than the flags
    // is noted once a line (text(), integer(), number(), money()), so the
    // bytes compared with are always the line before's.
    const NSDishClass* before = f.before();
    auto same = [&](Field field) { return before && f.asBefore(field); };
    d->m_fQuantity = same(Quantity) ? before->m_fQuantity : f.number(Quantity);
    d->m_iPrice = same(PriceKind) ? before->m_iPrice : truncatedInt(f.number(PriceKind));
    d->m_iType = same(Type) ? before->m_iType : f.integer(Type);
    if (same(Kouw)) {
        d->m_KouwArray = before->m_KouwArray;
        d->m_strKouw = before->m_strKouw;
    } else {
        d->GetKouwIDFromstrID(f.text(Kouw));
        d->CreateKouwString(menu);
    }
    d->m_iVarQty = same(VarQty) ? before->m_iVarQty : f.integer(VarQty);
    d->m_fQuantity2 = same(Quantity2) ? before->m_fQuantity2 : f.number(Quantity2);
    d->m_fPrice2 = same(Price2) ? before->m_fPrice2 : f.money(Price2);
    d->m_fPrice3 = same(Price3) ? before->m_fPrice3 : f.money(Price3);
    if (f.present[ReturnedFrom]) d->m_fReturnedFrom = f.number(ReturnedFrom);
    d->m_strZuofShul = f.text(ZuofShul);
    d->m_strPrice = f.text(Price);
    d->m_strReason = f.text(Reason);
    d->m_strRemark = f.text(Remark);
    d->m_strUnits = f.text(Units);
    d->m_strWaiterID = f.text(WaiterID);
    d->m_strWaiterName = f.text(WaiterName);
    f.setBefore(d.get());
    // A line read back is off the road: new, or unconfirmed by its uid.
    d->m_iState = NSDishClass::kStateNew;

    if (d->m_bisSet) {
        lastSet = index;
        d->m_parentpos = lastSet;
    } else if (d->m_bisExp) {
        // A component without a set line before it has no group.
        d->m_parentpos = lastSet;
    } else {
        d->m_parentpos = -1;
    }
    return d;
}

// The tables of a file, read as a stream: the root's `desk` elements, the
// `dish` elements of each and the field elements of each line, as a tree of
// the file would give them, without the tree.
class TablesReader final : public XmlStream {
public:
    // `firstDeskOnly`: the first table alone, its lines placed after
    // `linesBefore` lines the table holds already.
    TablesReader(Kind kind, bool firstDeskOnly, int linesBefore)
        : m_kind(kind), m_firstDeskOnly(firstDeskOnly), m_linesBefore(linesBefore) {}

    QList<DeskPtr> desks;

    void startElement(const char* name, int depth, const XmlStartTag& tag) override {
        switch (depth) {
        case 1:
            m_desk = nullptr;
            if (std::strcmp(name, "desk") == 0 && !(m_firstDeskOnly && !desks.isEmpty())) startDesk(tag);
            break;
        case 2:
            m_inDish = m_desk && std::strcmp(name, "dish") == 0;
            if (m_inDish) {
                m_texts.clear();
                m_nextField = 0;
            }
            break;
        case 3:
            m_field = -1;
            if (m_inDish) {
                const int f = fieldOf(name, m_nextField);
                if (f >= 0 && !m_texts.present[f]) {
                    m_texts.present[f] = true;
                    m_field = f;
                    m_nextField = f + 1;
                }
            }
            break;
        default:
            break;
        }
    }
    void endElement(int depth) override {
        if (depth == 3) {
            m_field = -1;
        } else if (depth == 2 && m_inDish) {
            m_inDish = false;
            QList<DishPtr>& lines = m_desk->m_DishList;
            lines.append(makeDish(m_texts, m_linesBefore + int(lines.size()), m_lastSet, m_db.get(), *m_menu));
        } else if (depth == 1) {
            m_desk = nullptr;
        }
    }
    void text(const char* utf8, int size, int depth) override {
        if (m_field >= 0 && depth >= 3) m_texts.bytes[m_field].append(utf8, size_t(size));
    }

private:
    void startDesk(const XmlStartTag& tag) {
        auto desk = std::make_shared<NSDeskClass>();
        desk->m_strDeskID = tag.attr("m_strDeskID");
        desk->m_iClientNum = TextUtil::intValue(tag.attr("m_iClientNum"));
        if (m_kind == Kind::OfflineTables) {
            desk->m_strWaiterID = tag.attr("m_strWaiterID");
            desk->m_strZTBZ = tag.attr("m_strZTBZ");
        } else {
            desk->m_strLinesBill = tag.attr("m_strLinesBill");
        }
        m_desk = desk.get();
        m_lastSet = -1;
        desks.append(std::move(desk));
    }

    const Kind m_kind;
    const bool m_firstDeskOnly;
    const int m_linesBefore;
    NSDeskClass* m_desk = nullptr; // the table whose element is open
    bool m_inDish = false;
    int m_field = -1; // the field whose element is open and taken
    int m_nextField = 0;
    int m_lastSet = -1;
    DishTexts m_texts;
    // The lines are completed from the menu database current when the file is read.
    const std::shared_ptr<const NSCaipDBClass> m_db = NSServer::getCaipDB();
    const std::shared_ptr<const DishMenuLookup> m_menu = DishMenuLookup::of(m_db);
};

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

// The file is read as a stream: a tree of it costs as much again to build
// and to free as the lines made from it.
QList<DeskPtr> read(const QByteArray& bytes, Kind kind) {
    TablesReader reader(kind, false, 0);
    if (!XMLStream(bytes, reader)) return {};
    return std::move(reader.desks);
}

bool readInto(const QByteArray& bytes, NSDeskClass& desk, QString* linesBill) {
    TablesReader reader(Kind::TableOrder, true, int(desk.m_DishList.size()));
    if (!XMLStream(bytes, reader) || reader.desks.isEmpty()) return false;
    const NSDeskClass& read = *reader.desks.first();
    if (linesBill) *linesBill = read.m_strLinesBill;
    // The table keeps its own id: it names the file, and a damaged file must
    // not turn a server table into an offline one.
    desk.m_iClientNum = read.m_iClientNum;
    desk.m_DishList.append(read.m_DishList);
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
