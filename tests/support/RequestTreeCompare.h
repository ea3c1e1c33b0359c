#pragma once
// The server reads requests into its own tree (Xml::ReadTree), directly or
// through libxml2. Whatever the bytes, what its readers give must be what
// the Xml:: helpers give from XMLDocument(bytes, XML_PARSE_COMPACT): names,
// attributes in order, texts and children (outcomes are kept under a hash of
// those). Shared by the tests and the fuzz targets that feed requests.

#include "RequestTree.h"
#include "XMLDocument.h"

#include <libxml/tree.h>

#include <QByteArray>
#include <QSet>
#include <string>

namespace requesttree {

inline std::string show(const QString& s) { return "\"" + s.toStdString() + "\""; }

inline Xml::ReadNode::Kind kindOf(const xmlNode* n) {
    if (n->type == XML_ELEMENT_NODE) return Xml::ReadNode::Kind::Element;
    if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) return Xml::ReadNode::Kind::Text;
    return Xml::ReadNode::Kind::Other;
}

// Same as the strings compare, and null alike.
inline bool same(const QString& a, const QString& b) { return a == b && a.isNull() == b.isNull(); }

inline std::string compareElement(const xmlNode* x, const Xml::ReadNode* r, const std::string& path) {
    const std::string at = path + "/" + Xml::name(x).toStdString();
    if (!same(Xml::name(x), Xml::name(r))) return at + ": name " + show(Xml::name(r));
    if (!same(Xml::text(x), Xml::text(r))) return at + ": text " + show(Xml::text(x)) + " vs " + show(Xml::text(r));
    std::uint32_t i = 0;
    for (const xmlAttr* a = x->properties; a; a = a->next, ++i) {
        const QByteArray written = Xml::qualifiedName(a->name, a->ns);
        const char* name = written.constData();
        if (i >= r->attrCount || r->attrs[i].name != name) return at + ": attribute " + name;
        if (!same(Xml::attr(x, name), Xml::attr(r, name)))
            return at + ": @" + name + " " + show(Xml::attr(x, name)) + " vs " + show(Xml::attr(r, name));
        if (Xml::hasAttr(x, name) != Xml::hasAttr(r, name)) return at + ": has @" + name;
    }
    if (i != r->attrCount) return at + ": more attributes";
    if (Xml::hasAttr(x, "absent") != Xml::hasAttr(r, "absent") || !same(Xml::attr(x, "absent"), Xml::attr(r, "absent")))
        return at + ": absent attribute";
    const xmlNode* xc = x->children;
    const Xml::ReadNode* rc = r->first;
    for (; xc && rc; xc = xc->next, rc = rc->next) {
        if (kindOf(xc) != rc->kind) return at + ": kind of a child";
        if (rc->kind == Xml::ReadNode::Kind::Element) {
            if (std::string d = compareElement(xc, rc, at); !d.empty()) return d;
        } else if (rc->kind == Xml::ReadNode::Kind::Text) {
            if (rc->value != reinterpret_cast<const char*>(xc->content)) return at + ": text child";
        }
    }
    if (xc || rc) return at + ": number of children";
    // The element readers by name, once a name.
    QSet<QByteArray> names;
    for (const xmlNode* c = x->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        const QByteArray name = Xml::name(c).toUtf8();
        if (names.contains(name)) continue;
        names.insert(name);
        if (!same(Xml::childText(x, name.constData()), Xml::childText(r, name.constData())))
            return at + ": childText " + name.toStdString();
        if (Xml::children(x, name.constData()).size() != Xml::children(r, name.constData()).size())
            return at + ": children " + name.toStdString();
    }
    if (Xml::children(x).size() != Xml::children(r).size()) return at + ": element children";
    return {};
}

// "" when the tree read from the bytes is libxml2's; else what differs.
// `direct` tells whether the tree was read without libxml2.
inline std::string differences(const QByteArray& bytes, bool* direct = nullptr) {
    const Xml::Doc doc = XMLDocument(bytes, XML_PARSE_COMPACT);
    Xml::ReadTree tree;
    const bool read = tree.read(bytes);
    if (direct) *direct = read && !tree.parsedByLibxml();
    if (!doc) return read ? "libxml2 gives no document, the tree has one" : "";
    if (!read || !tree.root()) return "libxml2 gives a document, the tree none";
    return compareElement(Xml::root(doc), tree.root(), "");
}

} // namespace requesttree
