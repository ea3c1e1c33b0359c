#include "XMLDocument.h"

#include <QStringDecoder>

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlsave.h>

namespace {

xmlParserInputPtr noExternalEntities(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

void silentErrors(void*, const char*, ...) {}

struct LibXmlSetup {
    LibXmlSetup() {
        xmlInitParser();
        xmlSetExternalEntityLoader(noExternalEntities);
        xmlSetGenericErrorFunc(nullptr, silentErrors);
    }
};

void ensureSetup() {
    static LibXmlSetup setup;
    (void)setup;
}

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// Whether the bytes declare markup of their own (a document type, entities,
// attribute defaults) anywhere outside comments, CDATA sections and
// processing instructions. Such a declaration costs the parser time that
// grows with its square before any element is read.
bool declaresMarkup(const QByteArray& bytes) {
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    auto startsAt = [&](qsizetype at, const char* text) {
        const qsizetype k = qsizetype(std::strlen(text));
        return n - at >= k && std::memcmp(p + at, text, size_t(k)) == 0;
    };
    auto skipPast = [&](const char* end) {
        const qsizetype at = Xml::indexOf(bytes, end, i);
        i = at < 0 ? n : at + qsizetype(std::strlen(end));
    };
    while (i < n) {
        const void* lt = std::memchr(p + i, '<', size_t(n - i));
        if (!lt) return false;
        i = static_cast<const char*>(lt) - p + 1;
        // Most "<" start an element: one byte tells.
        if (i >= n || (p[i] != '!' && p[i] != '?')) continue;
        if (startsAt(i, "!--"))
            skipPast("-->");
        else if (startsAt(i, "![CDATA["))
            skipPast("]]>");
        else if (startsAt(i, "?"))
            skipPast("?>");
        else
            return true;
    }
    return false;
}

// A document type reached all the same (in an encoding the byte scan above
// cannot read) ends the parse before its declarations are read.
void stopAtDocumentType(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    ctxt->_private = ctxt;
    xmlStopParser(ctxt);
}

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

QString fromXml(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(""); }

} // namespace

namespace {

// The text to parse: a declared encoding="GBK" rewritten to UTF-8 (the text
// is UTF-8); nothing when it declares markup of its own.
std::optional<QByteArray> parseableText(const QByteArray& bytes) {
    QByteArray toParse = bytes;
    // Only text that holds the (ASCII) declaration needs decoding at all.
    if (Xml::indexOf(bytes, "encoding=\"GBK\"") >= 0) {
        auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        if (!decoder.hasError()) {
            // Only the declaration: the same words inside a value are the value's.
            QString t = text;
            const qsizetype end = t.startsWith(QLatin1String("<?xml")) ? t.indexOf(QLatin1String("?>")) : -1;
            const qsizetype at = t.indexOf(QLatin1String("encoding=\"GBK\""));
            if (end > 0 && at >= 0 && at < end)
                t.replace(at, qsizetype(sizeof("encoding=\"GBK\"") - 1),
                          QStringLiteral("encoding=\"UTF-8\""));
            toParse = t.toUtf8();
        }
    }
    if (toParse.size() > INT_MAX || declaresMarkup(toParse)) return std::nullopt;
    return toParse;
}

constexpr qsizetype kTrailingBlanks = 256;

// The encoding to name to the parser: none for UTF-8 that the parser would
// itself take for UTF-8 (a declaration or a mark of UTF-8 at the start, or
// neither), since a named one sends every byte through a converter first,
// which costs more than the parse. The declaration is ignored either way.
const char* converterFor(const QByteArray& text, const QByteArray& encoding) {
    if (encoding != "UTF-8") return encoding.constData();
    if (text.size() < 4) return nullptr;
    const xmlCharEncoding guess = xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(text.constData()), 4);
    return guess == XML_CHAR_ENCODING_UTF8 || guess == XML_CHAR_ENCODING_NONE ? nullptr : encoding.constData();
}

// A parser context of this thread, kept from one document to the next: a
// new one costs more than parsing a request of a few hundred bytes. Its
// dictionary of names is shared by the documents it makes (each holds a
// reference), so a context whose dictionary has grown large is replaced,
// and strangers' made-up names cannot pile up in it. A parse within a parse
// (none today) gets a context of its own.
class ParserLease {
public:
    ParserLease() {
        Kept& k = kept();
        if (k.busy) {
            m_own = xmlNewParserCtxt();
            m_ctxt = m_own;
            return;
        }
        if (k.ctxt && (!k.ctxt->dict || xmlDictSize(k.ctxt->dict) > kMaxNames)) {
            xmlFreeParserCtxt(k.ctxt);
            k.ctxt = nullptr;
        }
        if (!k.ctxt) k.ctxt = xmlNewParserCtxt();
        k.busy = k.ctxt != nullptr;
        m_ctxt = k.ctxt;
    }
    ~ParserLease() {
        if (m_own) {
            xmlFreeParserCtxt(m_own);
        } else if (m_ctxt) {
            Kept& k = kept();
            // What the last input held goes now, not with the next parse.
            xmlCtxtReset(k.ctxt);
            k.busy = false;
        }
    }
    ParserLease(const ParserLease&) = delete;
    ParserLease& operator=(const ParserLease&) = delete;
    xmlParserCtxtPtr get() const { return m_ctxt; }

private:
    static constexpr int kMaxNames = 4096;
    struct Kept {
        xmlParserCtxtPtr ctxt = nullptr;
        bool busy = false;
        ~Kept() {
            if (ctxt) xmlFreeParserCtxt(ctxt);
        }
    };
    static Kept& kept() {
        thread_local Kept k;
        return k;
    }
    xmlParserCtxtPtr m_ctxt = nullptr;
    xmlParserCtxtPtr m_own = nullptr;
};

// The parser reads the bytes in the encoding the scans above read them in,
// whatever the document says further in.
constexpr int kParseOptions = XML_PARSE_NOCDATA | XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR |
                              XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;

} // namespace

Xml::Doc XMLDocument(const QByteArray& bytes, int options, int* error) {
    ensureSetup();
    if (error) *error = -1;

    std::optional<QByteArray> text = parseableText(bytes);
    if (!text) return {};
    QByteArray& toParse = *text;
    const QByteArray encoding = Xml::readEncoding(toParse);
    if (encoding.isEmpty()) return {};
    // Blank space after the root element changes nothing of the document;
    // with this much of it the parser does not ask its input for more bytes
    // at every element and attribute, as it does within its last 250 bytes.
    toParse.append(kTrailingBlanks, ' ');
    const int opts = kParseOptions | (options & XML_PARSE_COMPACT);
    ParserLease lease;
    xmlParserCtxtPtr ctxt = lease.get();
    if (!ctxt) return {};
    ctxt->sax->internalSubset = stopAtDocumentType;
    ctxt->_private = nullptr;
    Xml::Doc doc(xmlCtxtReadMemory(ctxt, toParse.constData(), int(toParse.size()), nullptr,
                                   converterFor(toParse, encoding), opts));
    const bool wellFormed = ctxt->wellFormed && !ctxt->_private;
    if (!doc || !wellFormed) return {};
    // Our documents never carry a type definition; one that does is hostile
    // (entity expansion) or not ours.
    if (doc->intSubset || doc->extSubset) return {};
    if (!xmlDocGetRootElement(doc.get())) return {};
    if (error) *error = 0;
    return doc;
}

bool XMLRows(const QByteArray& bytes, const char* container, const char* rowName,
             const std::function<void(const XmlAttributes&)>& onRow) {
    ensureSetup();
    const std::optional<QByteArray> text = parseableText(bytes);
    if (!text) return false;
    // The byte scan for declarations reads ASCII-compatible text only; other
    // text goes through the tree, whose parse stops at a document type.
    if (text->contains('\0')) {
        const Xml::Doc doc = XMLDocument(*text);
        if (!doc) return false;
        XmlAttributes attrs;
        for (xmlNode* row : Xml::children(Xml::child(Xml::root(doc), container), rowName)) {
            attrs.clear();
            std::vector<xmlChar*> values;
            for (xmlAttr* a = row->properties; a; a = a->next) {
                xmlChar* v = xmlNodeListGetString(doc.get(), a->children, 1);
                values.push_back(v);
                attrs.emplace_back(a->name, v ? v : X(""));
            }
            onRow(attrs);
            for (xmlChar* v : values) xmlFree(v);
        }
        return true;
    }
    const QByteArray encoding = Xml::readEncoding(*text);
    if (encoding.isEmpty()) return false;
    xmlTextReaderPtr reader =
        xmlReaderForMemory(text->constData(), int(text->size()), nullptr, encoding.constData(), kParseOptions);
    if (!reader) return false;
    bool rootSeen = false, containerSeen = false, inContainer = false, ok = true;
    XmlAttributes attrs;
    int rc = -1;
    while (ok && (rc = xmlTextReaderRead(reader)) == 1) {
        const int type = xmlTextReaderNodeType(reader);
        if (type == XML_READER_TYPE_DOCUMENT_TYPE) {
            ok = false;
            break;
        }
        if (type != XML_READER_TYPE_ELEMENT && type != XML_READER_TYPE_END_ELEMENT) continue;
        const int depth = xmlTextReaderDepth(reader);
        const xmlChar* name = xmlTextReaderConstLocalName(reader);
        if (depth == 0) {
            rootSeen = true;
            continue;
        }
        if (depth == 1) {
            if (type == XML_READER_TYPE_ELEMENT && !containerSeen && xmlStrEqual(name, X(container))) {
                containerSeen = true;
                inContainer = !xmlTextReaderIsEmptyElement(reader);
            } else if (type == XML_READER_TYPE_END_ELEMENT) {
                inContainer = false;
            }
            continue;
        }
        if (!inContainer || depth != 2 || type != XML_READER_TYPE_ELEMENT || !xmlStrEqual(name, X(rowName))) continue;
        attrs.clear();
        while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
            const xmlChar* value = xmlTextReaderConstValue(reader);
            attrs.emplace_back(xmlTextReaderConstLocalName(reader), value ? value : X(""));
        }
        xmlTextReaderMoveToElement(reader);
        onRow(attrs);
    }
    ok = ok && rc == 0 && rootSeen;
    xmlFreeTextReader(reader);
    return ok;
}

namespace {

// A streamed read leaves the blank text out that XML_PARSE_NOBLANKS leaves
// out of the tree, and libxml2 decides which that is from the tree it is
// building (the open element's children so far). So where the bytes may hold
// such text the read builds a skeleton of that tree through libxml2's own
// tree builder (SAX2): each element bare (no attributes, no namespace), one
// empty node for a run of kept text, an empty comment for a comment or
// processing instruction. An element's children go when it ends, as libxml2
// never looks into a closed element again, so the skeleton holds the open
// elements and their direct children only. Blank text the parser leaves out
// never reaches the stream.
struct StreamState {
    xmlParserCtxtPtr ctxt = nullptr;
    XmlStream* stream = nullptr;
    bool skeleton = false;
    int depth = 0;              // elements open
    std::vector<xmlNode*> open; // the skeleton's open elements, root first
    // Empty text and comment nodes out of closed elements, for the next
    // ones. They belong to no document, so they outlive the skeleton.
    std::vector<xmlNode*> spareTexts, spareOthers;
    std::string qname;
    bool documentType = false;

    StreamState() = default;
    StreamState(const StreamState&) = delete;
    StreamState& operator=(const StreamState&) = delete;
    ~StreamState() {
        for (xmlNode* n : spareTexts) xmlFreeNode(n);
        for (xmlNode* n : spareOthers) xmlFreeNode(n);
    }
};

// Whether the element content may hold blank text the tree leaves out:
// blank text that ends where markup begins (for libxml2, also at a line
// break). Bytes with no blank right before a "<" or a carriage return after
// the root element's start hold none (the terminal writes its own files so)
// and need no skeleton.
bool mayHoldDroppedBlanks(const QByteArray& text) {
    const char* p = text.constData();
    const qsizetype n = text.size();
    // The root element's start: the first "<" of no declaration, comment
    // or processing instruction.
    qsizetype from = 0;
    for (;;) {
        const void* lt = from < n ? std::memchr(p + from, '<', size_t(n - from)) : nullptr;
        if (!lt) return false;
        from = static_cast<const char*>(lt) - p + 1;
        if (from < n && p[from] != '?' && p[from] != '!') break;
    }
    for (const char c : {'<', '\r'}) {
        for (qsizetype i = from; i < n;) {
            const void* at = std::memchr(p + i, c, size_t(n - i));
            if (!at) break;
            const qsizetype k = static_cast<const char*>(at) - p;
            if (isXmlSpace(p[k - 1])) return true;
            i = k + 1;
        }
    }
    return false;
}

StreamState& stateOf(void* ctx) { return *static_cast<StreamState*>(ctx); }

// The tree names an element or attribute as written, its prefix included.
const char* treeName(StreamState& s, const xmlChar* local, const xmlChar* prefix, const xmlChar*) {
    if (!prefix) return reinterpret_cast<const char*>(local);
    s.qname.assign(reinterpret_cast<const char*>(prefix)).append(1, ':').append(reinterpret_cast<const char*>(local));
    return s.qname.c_str();
}

// Appends an empty text or comment node to the open element.
void addEmpty(StreamState& s, xmlNode* parent, bool text) {
    std::vector<xmlNode*>& spare = text ? s.spareTexts : s.spareOthers;
    xmlNode* n = nullptr;
    if (!spare.empty()) {
        n = spare.back();
        spare.pop_back();
    } else {
        n = text ? xmlNewText(nullptr) : xmlNewComment(nullptr);
    }
    if (n) xmlAddChild(parent, n);
}

// The document of the skeleton; also made without one, so that the parse
// answers a document exactly when the bytes are well-formed.
void streamStartDocument(void* ctx) { xmlSAX2StartDocument(stateOf(ctx).ctxt); }

void streamStart(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int, const xmlChar**,
                 int attrCount, int, const xmlChar** attrs) {
    StreamState& s = stateOf(ctx);
    if (s.skeleton) {
        xmlNode* parent = s.open.empty() ? nullptr : s.open.back();
        xmlNode* const lastBefore = parent ? parent->last : nullptr;
        xmlSAX2StartElementNs(s.ctxt, local, nullptr, nullptr, 0, nullptr, 0, 0, nullptr);
        xmlNode* added = parent ? parent->last : xmlDocGetRootElement(s.ctxt->myDoc);
        // None when the builder refused the element (too deep): the parse has stopped.
        if (!added || added == lastBefore) return;
        s.open.push_back(added);
    }
    s.stream->startElement(treeName(s, local, prefix, uri), s.depth++, XmlStartTag(attrs, attrCount));
}

void streamEnd(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar*) {
    StreamState& s = stateOf(ctx);
    if (s.depth == 0) return;
    if (s.skeleton) {
        if (s.open.empty()) return;
        xmlNode* closed = s.open.back();
        s.open.pop_back();
        xmlSAX2EndElementNs(s.ctxt, local, nullptr, nullptr);
        while (xmlNode* c = closed->children) {
            xmlUnlinkNode(c);
            if (c->type == XML_ELEMENT_NODE) {
                xmlFreeNode(c);
                continue;
            }
            c->doc = nullptr;
            (c->type == XML_TEXT_NODE ? s.spareTexts : s.spareOthers).push_back(c);
        }
    }
    s.stream->endElement(--s.depth);
}

// Text the parser hands on is text the tree keeps.
void streamText(void* ctx, const xmlChar* ch, int len) {
    StreamState& s = stateOf(ctx);
    if (s.depth == 0) return;
    if (s.skeleton && !s.open.empty()) {
        xmlNode* e = s.open.back();
        if (!e->last || e->last->type != XML_TEXT_NODE) addEmpty(s, e, true);
    }
    s.stream->text(reinterpret_cast<const char*>(ch), len, s.depth - 1);
}

void streamOtherChild(StreamState& s) {
    if (s.skeleton && !s.open.empty()) addEmpty(s, s.open.back(), false);
}
void streamComment(void* ctx, const xmlChar*) { streamOtherChild(stateOf(ctx)); }
void streamInstruction(void* ctx, const xmlChar*, const xmlChar*) { streamOtherChild(stateOf(ctx)); }

void streamStopAtDocumentType(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    StreamState& s = stateOf(ctx);
    s.documentType = true;
    xmlStopParser(s.ctxt);
}

} // namespace

QString XmlStartTag::attr(const char* name) const {
    for (int i = 0; i < m_count; ++i) {
        const xmlChar* const* a = m_attrs + 5 * i;
        // Names as the tree gives them (see treeName).
        const char* local = reinterpret_cast<const char*>(a[0]);
        const char* prefix = reinterpret_cast<const char*>(a[1]);
        if (prefix) {
            const size_t n = std::strlen(prefix);
            if (std::strncmp(name, prefix, n) != 0 || name[n] != ':' || std::strcmp(name + n + 1, local) != 0)
                continue;
        } else if (std::strcmp(name, local) != 0) {
            continue;
        }
        const char* value = reinterpret_cast<const char*>(a[3]);
        const qsizetype size = reinterpret_cast<const char*>(a[4]) - value;
        // Without entity substitution the parser hands an ampersand on as
        // "&#38;"; the tree holds the ampersand.
        QByteArray text(value, size);
        if (text.contains('&')) text.replace("&#38;", "&");
        return text.isEmpty() ? QString("") : QString::fromUtf8(text);
    }
    return QString("");
}

bool XMLStream(const QByteArray& bytes, XmlStream& stream) {
    ensureSetup();
    const std::optional<QByteArray> text = parseableText(bytes);
    if (!text) return false;
    const QByteArray encoding = Xml::readEncoding(*text);
    if (encoding.isEmpty()) return false;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return false;
    StreamState state;
    state.ctxt = ctxt;
    state.stream = &stream;
    state.skeleton = mayHoldDroppedBlanks(*text);
    state.open.reserve(8);
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startDocument = streamStartDocument;
    sax.startElementNs = streamStart;
    sax.endElementNs = streamEnd;
    sax.characters = streamText;
    sax.comment = streamComment;
    sax.processingInstruction = streamInstruction;
    sax.internalSubset = streamStopAtDocumentType;
    sax.error = silentErrors;
    sax.warning = silentErrors;
    *ctxt->sax = sax;
    ctxt->userData = &state;
    // The options set the blank and CDATA handling of XMLDocument()'s parse
    // (XML_PARSE_NOBLANKS sends the blank text the tree leaves out to the
    // ignorable-space handler, which keeps nothing). What comes back is the
    // skeleton's document, only when the bytes are well-formed.
    xmlDoc* skeleton = xmlCtxtReadMemory(ctxt, text->constData(), int(text->size()), nullptr, encoding.constData(),
                                         kParseOptions);
    const bool ok = skeleton && !state.documentType;
    if (skeleton) xmlFreeDoc(skeleton);
    xmlFreeParserCtxt(ctxt);
    return ok;
}

namespace Xml {

QByteArray readEncoding(const QByteArray& bytes) {
    static const QByteArray utf8 = QByteArrayLiteral("UTF-8");
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const bool utf8Mark = i == 3;
    // Without a declaration the parser's own guess (UTF-16 from a "<" and a
    // zero, EBCDIC...) is not taken: the bytes are read as UTF-8.
    if (bytes.mid(i, 5) != "<?xml" || bytes.size() <= i + 5 || !isXmlSpace(bytes[i + 5])) return utf8;
    const qsizetype end = indexOf(bytes, "?>", i);
    if (end < 0) return utf8; // not well-formed: the parser refuses it
    const QByteArray declaration = bytes.mid(i, end - i);
    i = indexOf(declaration, "encoding");
    if (i < 0) return utf8;
    i += 8;
    auto skipSpace = [&] {
        while (i < declaration.size() && isXmlSpace(declaration[i])) ++i;
    };
    skipSpace();
    if (i >= declaration.size() || declaration[i] != '=') return {};
    ++i;
    skipSpace();
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
    const char quote = declaration[i++];
    const qsizetype close = declaration.indexOf(quote, i);
    if (close < 0) return {};
    const QByteArray name = declaration.mid(i, close - i).toUpper();
    if (name == "UTF-8" || name == "UTF8") return utf8;
    if (utf8Mark) return {};
    if (name == "GBK" || name == "GB2312" || name == "GB18030") return name;
    return {};
}

xmlNode* root(const xmlDoc* doc) { return doc ? xmlDocGetRootElement(doc) : nullptr; }

QByteArray qualifiedName(const xmlChar* local, const xmlNs* ns) {
    QByteArray out;
    if (ns && ns->prefix) out.append(reinterpret_cast<const char*>(ns->prefix)).append(':');
    return out.append(reinterpret_cast<const char*>(local));
}

namespace {
// Whether `local` with the prefix of `ns` is written as `name`.
bool namedAs(const xmlChar* local, const xmlNs* ns, const char* name) {
    if (!ns || !ns->prefix) return xmlStrEqual(local, X(name));
    const size_t k = std::strlen(reinterpret_cast<const char*>(ns->prefix));
    return std::strncmp(name, reinterpret_cast<const char*>(ns->prefix), k) == 0 && name[k] == ':' &&
           xmlStrEqual(local, X(name + k + 1));
}

const xmlAttr* findAttr(const xmlNode* node, const char* name) {
    if (!node || node->type != XML_ELEMENT_NODE) return nullptr;
    for (const xmlAttr* a = node->properties; a; a = a->next)
        if (namedAs(a->name, a->ns, name)) return a;
    return nullptr;
}
} // namespace

xmlNode* child(const xmlNode* parent, const char* name) {
    if (!parent) return nullptr;
    for (xmlNode* n = parent->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && (!name || namedAs(n->name, n->ns, name))) return n;
    return nullptr;
}

QList<xmlNode*> children(const xmlNode* parent, const char* name) {
    QList<xmlNode*> out;
    if (!parent) return out;
    for (xmlNode* n = parent->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && (!name || namedAs(n->name, n->ns, name))) out.append(n);
    return out;
}

QString name(const xmlNode* node) {
    if (!node) return QString("");
    if (!node->ns || !node->ns->prefix) return fromXml(node->name);
    return QString::fromUtf8(qualifiedName(node->name, node->ns));
}

QString text(const xmlNode* node) {
    if (!node) return QString("");
    // Most elements hold one text node, or none: read it in place rather
    // than through a copy of the content.
    if (node->type == XML_ELEMENT_NODE) {
        const xmlNode* c = node->children;
        if (!c) return QString("");
        if (!c->next && c->type == XML_TEXT_NODE) return fromXml(c->content);
    }
    xmlChar* s = xmlNodeGetContent(node);
    QString out = fromXml(s);
    xmlFree(s);
    return out;
}

QString attr(const xmlNode* node, const char* name) {
    const xmlAttr* a = findAttr(node, name);
    if (!a) return QString("");
    // Most values are one text: read in place.
    if (a->children && !a->children->next && a->children->type == XML_TEXT_NODE) return fromXml(a->children->content);
    xmlChar* s = xmlNodeListGetString(node->doc, a->children, 1);
    QString out = fromXml(s);
    xmlFree(s);
    return out;
}

bool hasAttr(const xmlNode* node, const char* name) { return findAttr(node, name) != nullptr; }

QString childText(const xmlNode* parent, const char* name) { return text(child(parent, name)); }

Doc newDoc(const char* rootName) {
    ensureSetup();
    Doc doc(xmlNewDoc(X("1.0")));
    xmlNode* r = xmlNewDocNode(doc.get(), nullptr, X(rootName), nullptr);
    xmlDocSetRootElement(doc.get(), r);
    return doc;
}

xmlNode* addChild(xmlNode* parent, const char* name) { return xmlNewChild(parent, nullptr, X(name), nullptr); }

xmlNode* addChild(xmlNode* parent, const char* name, const QString& text) {
    xmlNode* n = addChild(parent, name);
    setText(n, text);
    return n;
}

void setText(xmlNode* node, const QString& text) {
    if (!node) return;
    const QByteArray utf8 = text.toUtf8();
    // xmlNodeSetContent would parse entity references; a text node keeps the text as it is.
    xmlNodeSetContent(node, nullptr);
    if (!utf8.isEmpty()) xmlAddChild(node, xmlNewTextLen(X(utf8.constData()), int(utf8.size())));
}

void setAttr(xmlNode* node, const char* name, const QString& value) {
    if (!node) return;
    xmlSetProp(node, X(name), X(value.toUtf8().constData()));
}

QByteArray dump(const xmlDoc* doc, bool format) {
    if (!doc) return {};
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(const_cast<xmlDoc*>(doc), &mem, &size, "UTF-8", format ? 1 : 0);
    QByteArray out(reinterpret_cast<const char*>(mem), size);
    xmlFree(mem);
    return out;
}

} // namespace Xml
