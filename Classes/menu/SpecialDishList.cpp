/*
 * Builds an id-less category node by matching the row codes of a list file against the menu's
 * dishes, and later recognises such a node by its null id and its name.
 */
#include "SpecialDishList.h"

#include "XMLDocument.h"

CplbTreePtr SpecialDishList::build(const QString& name, const QByteArray& document, const QList<CaipPtr>& menu) {
    auto record = std::make_shared<NSCplbClass>();
    record->m_strUid = QString(); // unset: never equals a real category
    record->m_strCtname = name;
    auto node = std::make_shared<NSCplbTreeClass>(record);
    if (document.isEmpty()) return node;
    Xml::Doc doc = XMLDocument(document);
    xmlNode* data = Xml::child(Xml::root(doc), "data");
    // A code listed twice adds its dish twice, and a code that no menu dish has adds nothing.
    for (xmlNode* row : Xml::children(data, "row")) {
        const QString code = Xml::attr(row, "code");
        for (const CaipPtr& c : menu)
            if (c && c->m_strID == code) node->caips << c;
    }
    return node;
}

bool SpecialDishList::isList(const NSCplbTreeClass* node, const QString& name) {
    return node && node->cplb && node->cplb->m_strUid.isNull() && node->cplb->m_strCtname == name;
}
