#pragma once
// The XML document layer over libxml2: every XML read of the terminal (and of
// the restaurant server) goes through XMLDocument(), and every document is
// built and written with the helpers below.

#include <functional>
#include <utility>
#include <vector>
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <string_view>

#include <libxml/tree.h>

namespace Xml {

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

// The root element, or null.
xmlNode* root(const xmlDoc* doc);
inline xmlNode* root(const Doc& doc) { return root(doc.get()); }
// Elements and attributes are named as written, a prefix included
// ("xml:qty" is no "qty"): what a reader asks for by name is never one that
// only shares its local name.
QByteArray qualifiedName(const xmlChar* local, const xmlNs* ns);
// The first child element with the given name, or null (also for a null parent).
xmlNode* child(const xmlNode* parent, const char* name);
// Child elements in order; all of them when name is null.
QList<xmlNode*> children(const xmlNode* parent, const char* name = nullptr);
// The element's name as text ("" for null).
QString name(const xmlNode* node);
// The string value of an element (its text, children's text included); "" for null.
QString text(const xmlNode* node);
// The value of an attribute; "" when the node or the attribute is missing.
QString attr(const xmlNode* node, const char* name);
bool hasAttr(const xmlNode* node, const char* name);
// text(child(parent, name)).
QString childText(const xmlNode* parent, const char* name);

// Building documents.
Doc newDoc(const char* rootName);
xmlNode* addChild(xmlNode* parent, const char* name);
xmlNode* addChild(xmlNode* parent, const char* name, const QString& text);
void setText(xmlNode* node, const QString& text);
void setAttr(xmlNode* node, const char* name, const QString& value);

// The document as UTF-8 text with the declaration line
// <?xml version="1.0" encoding="UTF-8"?> and a final newline; format
// indents child elements.
QByteArray dump(const xmlDoc* doc, bool format = false);
inline QByteArray dump(const Doc& doc, bool format = false) { return dump(doc.get(), format); }

// Where `needle` first occurs in `bytes` at or after `from`, or -1: a search
// by the C++ library's, several times quicker on short texts than
// QByteArray::indexOf with a needle of more than one byte.
inline qsizetype indexOf(QByteArrayView bytes, std::string_view needle, qsizetype from = 0) {
    if (from < 0 || from > bytes.size()) return -1;
    const size_t at = std::string_view(bytes.data(), size_t(bytes.size())).find(needle, size_t(from));
    return at == std::string_view::npos ? -1 : qsizetype(at);
}

// The encoding a document's bytes are read in: UTF-8 when its declaration
// names none (or there is none), else the one it names when that is UTF-8 or
// GBK, GB2312, GB18030; "" for every other (UTF-16, UCS-4, UTF-7, EBCDIC...)
// and for a byte-order mark other than UTF-8's. In the encodings read, the
// bytes of markup ("<", ">", "=", quotes) are never part of another
// character, so a scan of the bytes sees the markup the parser will see.
QByteArray readEncoding(const QByteArray& bytes);

} // namespace Xml

// Turns received or stored bytes into a document: the text is decoded as UTF-8,
// a declared encoding="GBK" is rewritten to UTF-8, then parsed with CDATA
// merged and blank text dropped, in the encoding readEncoding() names and no
// other (a document in another encoding gives none). No network, no external entities and no
// document type: a document that declares markup of its own (<!DOCTYPE,
// <!ENTITY, <!ATTLIST... outside comments and CDATA) gives no document
// without being parsed, since entity expansion and attribute defaults cost
// the parser time out of all proportion to the bytes. `options` may hold
// XML_PARSE_COMPACT (short texts kept inside their nodes: fewer allocations,
// for a document only read, never changed); other options are not used.
// *error gets -1 when no document results and 0 otherwise.
Xml::Doc XMLDocument(const QByteArray& bytes, int options = 0, int* error = nullptr);

// The rows of a document read as a stream, without a tree of the whole
// document, with the same checks as XMLDocument(): `onRow` gets each element
// named `rowName` that is a child of the root's first `container` element,
// with its attributes (names and values, UTF-8, valid during the call only).
// False when the bytes do not make a document that XMLDocument() would
// give; `onRow` may have been called for rows before the fault, and the
// caller discards what they made.
using XmlAttributes = std::vector<std::pair<const xmlChar*, const xmlChar*>>;
bool XMLRows(const QByteArray& bytes, const char* container, const char* rowName,
             const std::function<void(const XmlAttributes&)>& onRow);

// The attributes of an element's start tag in a streamed read.
class XmlStartTag {
public:
    XmlStartTag(const xmlChar** attrs, int count) : m_attrs(attrs), m_count(count) {}
    // The value of the first attribute of the name, as Xml::attr gives it
    // from the tree; "" when there is none.
    QString attr(const char* name) const;

private:
    const xmlChar** m_attrs; // libxml2's five pointers an attribute
    int m_count;
};

// What a streamed read of a whole document tells: the elements and the
// text of the tree XMLDocument() would give, in document order, without
// the tree. Names are as the tree names its elements; `depth` is 0 for the
// root. Text comes in pieces, each the text of the element at `depth`,
// and only the text the tree keeps (blank text between elements is left
// out as XML_PARSE_NOBLANKS leaves it out of the tree).
class XmlStream {
public:
    virtual void startElement(const char* name, int depth, const XmlStartTag& tag) = 0;
    virtual void endElement(int depth) = 0;
    virtual void text(const char* utf8, int size, int depth) = 0;

protected:
    ~XmlStream() = default;
};

// Reads the bytes as a stream with the same checks as XMLDocument(). False
// when they do not make a document that XMLDocument() would give: the
// stream may have been told part of it, and the reader discards what it
// made.
bool XMLStream(const QByteArray& bytes, XmlStream& stream);
