// The offline order file reader, and the reader of the file of unfinished
// reservation imports beside it, over arbitrary bytes. What they read must
// write back to a document that reads back to the same document. The order
// files are read as a stream, without a tree: what the stream gives must be
// what a tree of the same bytes holds.
#include "NSDeskClass.h"
#include "OfflineOrderFile.h"
#include "ReservationImports.h"
#include "XMLDocument.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

using OfflineOrderFile::Kind;

namespace {

const char* const kDishFields[] = {
    "m_strCaipID", "m_strCaipName", "m_strXfmxID", "m_bisSet", "m_bisExp", "m_bAddOn", "m_struid", "m_fQuantity",
    "m_iPrice", "m_iType", "KouwIDString", "m_strZuofShul", "m_strPrice", "m_strReason", "m_strRemark", "m_iVarQty",
    "m_fQuantity2", "m_strUnits", "m_strWaiterID", "m_strWaiterName", "m_fPrice2", "m_fPrice3"};
const char* const kDeskAttrs[] = {"m_strDeskID", "m_iClientNum", "m_strWaiterID", "m_strZTBZ", "m_strLinesBill"};

// The texts a tree of the bytes holds, written plainly; none when the bytes
// make no document.
std::optional<QByteArray> plainFromTree(const QByteArray& bytes) {
    const Xml::Doc doc = XMLDocument(bytes);
    if (!doc) return std::nullopt;
    const Xml::Doc plain = Xml::newDoc("quorvin");
    for (const xmlNode* d : Xml::children(Xml::root(doc), "desk")) {
        xmlNode* desk = Xml::addChild(Xml::root(plain), "desk");
        for (const char* a : kDeskAttrs) Xml::setAttr(desk, a, Xml::attr(d, a));
        for (const xmlNode* l : Xml::children(d, "dish")) {
            xmlNode* dish = Xml::addChild(desk, "dish");
            for (const char* f : kDishFields)
                if (const xmlNode* field = Xml::child(l, f)) Xml::addChild(dish, f, Xml::text(field));
        }
    }
    return Xml::dump(plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QByteArray> plain = plainFromTree(bytes);
    for (const Kind kind : {Kind::OfflineTables, Kind::TableOrder}) {
        const QList<DeskPtr> desks = OfflineOrderFile::read(bytes, kind);
        const QByteArray once = OfflineOrderFile::write(desks, kind);
        const QByteArray twice = OfflineOrderFile::write(OfflineOrderFile::read(once, kind), kind);
        if (once != twice) std::abort();
        if (!plain ? !desks.isEmpty()
                   : once != OfflineOrderFile::write(OfflineOrderFile::read(*plain, kind), kind))
            std::abort();
    }
    NSDeskClass desk;
    desk.m_strDeskID = QStringLiteral("12");
    OfflineOrderFile::readInto(bytes, desk);
    const QByteArray imports = ReservationImports::write(ReservationImports::read(bytes));
    if (ReservationImports::write(ReservationImports::read(imports)) != imports) std::abort();
    return 0;
}
