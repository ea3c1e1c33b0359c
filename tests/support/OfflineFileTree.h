#pragma once
// The offline order files are read as a stream, without a tree. Whatever form
// a file takes, the tables read must be those a tree of it gives: the tree's
// texts, written plainly and read back. Shared by the tests and the fuzz
// target of the reader.

#include "XMLDocument.h"

#include <QByteArray>
#include <optional>

namespace offlinetree {

inline const char* const kDishFields[] = {
    "m_strCaipID", "m_strCaipName", "m_strXfmxID", "m_bisSet", "m_bisExp", "m_bAddOn", "m_struid", "m_fQuantity",
    "m_iPrice", "m_iType", "KouwIDString", "m_strZuofShul", "m_strPrice", "m_strReason", "m_strRemark", "m_iVarQty",
    "m_fQuantity2", "m_strUnits", "m_strWaiterID", "m_strWaiterName", "m_fPrice2", "m_fPrice3"};
inline const char* const kDeskAttrs[] = {"m_strDeskID", "m_iClientNum", "m_strWaiterID", "m_strZTBZ",
                                         "m_strLinesBill"};

// What the tree of the bytes holds, as a plain file: none when the bytes
// make no document.
inline std::optional<QByteArray> plainFromTree(const QByteArray& bytes) {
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

} // namespace offlinetree
