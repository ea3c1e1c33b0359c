#include "XMLDocument.h"

#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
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

bool isBlank(xmlChar c) { return c == 0x20 || c == 0x9 || c == 0xA || c == 0xD; }

// What a streamed read keeps of each open element: enough to tell which
// blank text the tree would have left out.
struct OpenElement {
    bool hasChildren = false, firstIsText = false, lastIsText = false;
};

// A value of the parser's xml:space state the parser never sets: "no
// preserve, and blank text not yet kept", set while the parser would
// otherwise take the blank text we dropped for kept (see streamText).
constexpr int kSpaceDropped = -3;

struct StreamState {
    xmlParserCtxtPtr ctxt = nullptr;
    XmlStream* stream = nullptr;
    std::vector<OpenElement> open;
    std::string qname;
    bool documentType = false;
};

StreamState& stateOf(void* ctx) { return *static_cast<StreamState*>(ctx); }

// The tree names an element or attribute whose prefix is bound by its
// local name, and one whose prefix is bound to nothing by the whole name.
const char* treeName(StreamState& s, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
    if (!prefix || uri) return reinterpret_cast<const char*>(local);
    s.qname.assign(reinterpret_cast<const char*>(prefix)).append(1, ':').append(reinterpret_cast<const char*>(local));
    return s.qname.c_str();
}

void childAdded(StreamState& s) {
    if (s.open.empty()) return;
    OpenElement& parent = s.open.back();
    parent.hasChildren = true;
    parent.lastIsText = false;
}

void streamStart(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int, const xmlChar**,
                 int attrCount, int, const xmlChar** attrs) {
    StreamState& s = stateOf(ctx);
    childAdded(s);
    const int depth = int(s.open.size());
    s.open.emplace_back();
    s.stream->startElement(treeName(s, local, prefix, uri), depth, XmlStartTag(attrs, attrCount));
}

void streamEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    StreamState& s = stateOf(ctx);
    if (s.open.empty()) return;
    s.open.pop_back();
    s.stream->endElement(int(s.open.size()));
}

// Whether the tree would leave the text out: libxml2's test of blank text
// (areBlanks in parser.c) under XML_PARSE_NOBLANKS, which only a parser
// that builds the tree applies, asked with what the tree would hold.
bool treeDropsBlanks(const StreamState& s, const OpenElement& e, const xmlChar* ch, int len) {
    const xmlParserCtxtPtr c = s.ctxt;
    if (c->keepBlanks || !c->space || *c->space == 1 || *c->space == -2) return false;
    for (int i = 0; i < len; ++i)
        if (!isBlank(ch[i])) return false;
    // Only character data is tested; a character reference or a CDATA
    // section, which end in ";" and ">", is always kept.
    const xmlParserInputPtr in = c->input;
    if (!in || !in->cur || in->cur <= in->base || !isBlank(in->cur[-1])) return false;
    const xmlChar next = in->cur[0];
    if (next != '<' && next != 0xD) return false;
    if (!e.hasChildren) return !(next == '<' && in->cur[1] == '/');
    return !e.lastIsText && !e.firstIsText;
}

void streamText(void* ctx, const xmlChar* ch, int len) {
    StreamState& s = stateOf(ctx);
    if (s.open.empty()) return;
    // After blank text the tree kept, the parser marks the element's text
    // as started (-2), after which no blank text is dropped; text we
    // dropped must not count as kept.
    int* space = s.ctxt->space;
    if (space && *space == kSpaceDropped) *space = -1;
    OpenElement& e = s.open.back();
    if (treeDropsBlanks(s, e, ch, len)) {
        if (space && *space == -1) *space = kSpaceDropped;
        return;
    }
    if (!e.hasChildren) e.firstIsText = true;
    e.hasChildren = e.lastIsText = true;
    s.stream->text(reinterpret_cast<const char*>(ch), len, int(s.open.size()) - 1);
}

void streamOtherChild(void* ctx, const xmlChar*) { childAdded(stateOf(ctx)); }
void streamOtherChild(void* ctx, const xmlChar*, const xmlChar*) { childAdded(stateOf(ctx)); }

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
        if (prefix && !a[2]) {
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
    state.open.reserve(8);
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = streamStart;
    sax.endElementNs = streamEnd;
    sax.characters = streamText;
    sax.comment = streamOtherChild;
    sax.processingInstruction = streamOtherChild;
    sax.internalSubset = streamStopAtDocumentType;
    sax.error = silentErrors;
    sax.warning = silentErrors;
    *ctxt->sax = sax;
    ctxt->userData = &state;
    // The options set the blank and CDATA handling of XMLDocument()'s parse.
    xmlDoc* doc = xmlCtxtReadMemory(ctxt, text->constData(), int(text->size()), nullptr, encoding.constData(),
                                    kParseOptions);
    const bool ok = ctxt->wellFormed && !state.documentType && !doc;
    if (doc) xmlFreeDoc(doc);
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

xmlNode* child(const xmlNode* parent, const char* name) {
    if (!parent) return nullptr;
    for (xmlNode* n = parent->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && (!name || xmlStrEqual(n->name, X(name)))) return n;
    return nullptr;
}

QList<xmlNode*> children(const xmlNode* parent, const char* name) {
    QList<xmlNode*> out;
    if (!parent) return out;
    for (xmlNode* n = parent->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && (!name || xmlStrEqual(n->name, X(name)))) out.append(n);
    return out;
}

QString name(const xmlNode* node) { return node ? fromXml(node->name) : QString(""); }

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
    if (!node || node->type != XML_ELEMENT_NODE) return QString("");
    xmlChar* s = xmlGetProp(node, X(name));
    QString out = fromXml(s);
    xmlFree(s);
    return out;
}

bool hasAttr(const xmlNode* node, const char* name) {
    return node && node->type == XML_ELEMENT_NODE && xmlHasProp(node, X(name)) != nullptr;
}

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

namespace {

// The length of the well-formed UTF-8 sequence at p, or 0.
int utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    if (c < 0xC2 || c > 0xF4) return 0;
    auto cont = [&](int i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    if (c < 0xE0) return cont(1) ? 2 : 0;
    if (c < 0xF0) {
        if (!cont(1) || !cont(2)) return 0;
        const unsigned v = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        return v < 0x800 || (v >= 0xD800 && v <= 0xDFFF) ? 0 : 3;
    }
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    const unsigned v = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    return v >= 0x10000 && v <= 0x10FFFF ? 4 : 0;
}

// Writes a document the way xmlDocDumpFormatMemoryEnc(doc, ..., "UTF-8",
// format) writes it, byte for byte, for the documents the program builds:
// elements, their attributes and text, nothing else. False (and nothing to
// rely on in `out`) for any other: libxml2 writes those. Through libxml2 a
// request of a few hundred bytes costs about 30,000 instructions, most of
// them in its UTF-8 to UTF-8 converter; a sync writes one for every file.
class FastDump {
public:
    FastDump(bool format, std::string& out) : m_format(format), m_out(out) {}

    bool element(const xmlNode* root) {
        const xmlNode* cur = root;
        const xmlNode* unformatted = nullptr;
        bool format = m_format;
        int level = 0;
        for (;;) {
            if (cur->type == XML_ELEMENT_NODE) {
                if (cur->ns || cur->nsDef) return false;
                if (cur != root && format) indent(level);
                m_out += '<';
                m_out += reinterpret_cast<const char*>(cur->name);
                for (const xmlAttr* a = cur->properties; a; a = a->next)
                    if (!attribute(a)) return false;
                if (!cur->children) {
                    m_out += "/>";
                } else {
                    if (format) {
                        for (const xmlNode* c = cur->children; c; c = c->next) {
                            if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE ||
                                c->type == XML_ENTITY_REF_NODE) {
                                format = false;
                                unformatted = cur;
                                break;
                            }
                        }
                    }
                    m_out += '>';
                    if (format) m_out += '\n';
                    ++level;
                    cur = cur->children;
                    continue;
                }
            } else if (cur->type == XML_TEXT_NODE && cur->name != xmlStringTextNoenc) {
                if (cur->content && !text(cur->content)) return false;
            } else {
                return false;
            }
            for (;;) {
                if (cur == root) return true;
                if (format) m_out += '\n';
                if (cur->next) {
                    cur = cur->next;
                    break;
                }
                cur = cur->parent;
                if (level > 0) --level;
                if (format) indent(level);
                m_out += "</";
                m_out += reinterpret_cast<const char*>(cur->name);
                m_out += '>';
                if (cur == unformatted) {
                    format = m_format;
                    unformatted = nullptr;
                }
            }
        }
    }

private:
    void indent(int level) { m_out.append(size_t(2 * std::min(level, 30)), ' '); }

    // Text: "<", ">", "&" and carriage returns escaped, the rest as it is;
    // in an attribute's value also the quote and the white space a parser
    // would turn into spaces. The document is written as one that names
    // UTF-8, so the characters beyond ASCII stay as they are. Runs of plain
    // bytes go in one append.
    bool escaped(const xmlChar* s, bool attribute) {
        const auto* p = reinterpret_cast<const unsigned char*>(s);
        const unsigned char* end = p + std::strlen(reinterpret_cast<const char*>(s));
        const unsigned char* run = p;
        while (p < end) {
            const unsigned char c = *p;
            const char* named = nullptr;
            if (c >= 0x80) {
                const int k = utf8Length(p, end);
                if (!k) return false;
                p += k;
                continue;
            }
            switch (c) {
            case '<': named = "&lt;"; break;
            case '>': named = "&gt;"; break;
            case '&': named = "&amp;"; break;
            case '\r': named = "&#13;"; break;
            case '"': named = attribute ? "&quot;" : nullptr; break;
            case '\n': named = attribute ? "&#10;" : nullptr; break;
            case '\t': named = attribute ? "&#9;" : nullptr; break;
            default: break;
            }
            if (named) {
                m_out.append(reinterpret_cast<const char*>(run), size_t(p - run));
                m_out += named;
                run = p + 1;
            }
            ++p;
        }
        m_out.append(reinterpret_cast<const char*>(run), size_t(p - run));
        return true;
    }
    bool text(const xmlChar* s) { return escaped(s, false); }

    bool attribute(const xmlAttr* a) {
        if (a->ns) return false;
        m_out += ' ';
        m_out += reinterpret_cast<const char*>(a->name);
        m_out += "=\"";
        for (const xmlNode* c = a->children; c; c = c->next)
            if (c->type != XML_TEXT_NODE || !c->content || !escaped(c->content, true)) return false;
        m_out += '"';
        return true;
    }

    const bool m_format;
    std::string& m_out;
};

bool fastDump(const xmlDoc* doc, bool format, std::string& out) {
    // A declaration of its own standing, a version other than 1.0 or any
    // node beside the root element: libxml2's to write.
    if (doc->standalone != -1 || (doc->version && std::strcmp(reinterpret_cast<const char*>(doc->version), "1.0")))
        return false;
    const xmlNode* root = doc->children;
    if (!root || root->type != XML_ELEMENT_NODE || root->next || doc->intSubset || doc->extSubset) return false;
    out.reserve(512);
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (!FastDump(format, out).element(root)) return false;
    out += '\n';
    return true;
}

} // namespace

QByteArray dump(const xmlDoc* doc, bool format) {
    if (!doc) return {};
    std::string fast;
    if (fastDump(doc, format, fast)) return QByteArray(fast.data(), qsizetype(fast.size()));
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(const_cast<xmlDoc*>(doc), &mem, &size, "UTF-8", format ? 1 : 0);
    QByteArray out(reinterpret_cast<const char*>(mem), size);
    xmlFree(mem);
    return out;
}

} // namespace Xml
