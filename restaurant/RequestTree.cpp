#include "RequestTree.h"

#include <QByteArrayView>

#include <libxml/parser.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <new>
#include <optional>

namespace Xml {
namespace {

constexpr std::string_view kDeclarations[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
    "<?xml version=\"1.0\"?>",
};

// Beyond these the direct reader leaves the document to libxml2, whose own
// limits (depth 256, names of 50000 bytes, texts of 10 MB) it never nears.
constexpr int kMaxDepth = 200;
constexpr size_t kMaxName = 1000;
constexpr qsizetype kMaxBytes = 4 << 20;
// The blocks are reserved for the most nodes the markup could make: bytes
// that are mostly markup characters yet no request (a request of 20000
// elements has 40000 tags) are left to libxml2 rather than reserved for.
constexpr qsizetype kMaxMarks = 50000;
constexpr qsizetype kMaxEquals = 100000;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool isNameStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The length of the well-formed UTF-8 sequence of a character XML allows
// at p, or 0 (then libxml2 decides what it is).
int utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    if (c < 0xC2 || c > 0xF4) return 0;
    auto cont = [&](int i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    if (c < 0xE0) return cont(1) ? 2 : 0;
    if (c < 0xF0) {
        if (!cont(1) || !cont(2)) return 0;
        const unsigned v = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF) || v == 0xFFFE || v == 0xFFFF) return 0;
        return 3;
    }
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    const unsigned v = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    return v >= 0x10000 && v <= 0x10FFFF ? 4 : 0;
}

bool isXmlChar(unsigned v) {
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
           (v >= 0x10000 && v <= 0x10FFFF);
}

char* putUtf8(char* out, unsigned v) {
    if (v < 0x80) {
        *out++ = char(v);
    } else if (v < 0x800) {
        *out++ = char(0xC0 | (v >> 6));
        *out++ = char(0x80 | (v & 0x3F));
    } else if (v < 0x10000) {
        *out++ = char(0xE0 | (v >> 12));
        *out++ = char(0x80 | ((v >> 6) & 0x3F));
        *out++ = char(0x80 | (v & 0x3F));
    } else {
        *out++ = char(0xF0 | (v >> 18));
        *out++ = char(0x80 | ((v >> 12) & 0x3F));
        *out++ = char(0x80 | ((v >> 6) & 0x3F));
        *out++ = char(0x80 | (v & 0x3F));
    }
    return out;
}

// The direct reader: one pass, no allocation but the tree's blocks. Any
// construct it does not take in fully makes it give up (false), and the
// document goes to libxml2.
class DirectReader {
public:
    // `declared`: the text's declaration was read already (none is looked for).
    DirectReader(const char* p, const char* end, ReadNode* nodes, size_t nodeRoom, ReadAttr* attrs, size_t attrRoom,
                 char* decoded, bool declared, bool encodingNamed)
        : m_p(p), m_end(end), m_nodes(nodes), m_nodeRoom(nodeRoom), m_attrs(attrs), m_attrRoom(attrRoom),
          m_out(decoded), m_declared(declared), m_encodingNamed(encodingNamed) {}

    ReadNode* document();

private:
    struct Open {
        ReadNode* node;
        ReadNode* last;
        bool hasText;
    };

    bool name(std::string_view& out) {
        const char* start = m_p;
        if (m_p == m_end || !isNameStart(static_cast<unsigned char>(*m_p))) return false;
        while (++m_p < m_end && isNameChar(static_cast<unsigned char>(*m_p))) {
        }
        if (size_t(m_p - start) > kMaxName) return false;
        out = std::string_view(start, size_t(m_p - start));
        return true;
    }
    void skipBlanks() {
        while (m_p < m_end && isBlank(*m_p)) ++m_p;
    }
    // A reference after "&": its character(s) go to m_out.
    bool reference();
    bool attribute(std::string_view& value);
    bool startTag();
    bool content();
    ReadNode* newNode() { return m_nodeCount < m_nodeRoom ? new (m_nodes + m_nodeCount++) ReadNode() : nullptr; }
    void append(Open& o, ReadNode* n) {
        (o.last ? o.last->next : o.node->first) = n;
        o.last = n;
    }

    const char* m_p;
    const char* const m_end;
    ReadNode* const m_nodes;
    const size_t m_nodeRoom;
    size_t m_nodeCount = 0;
    ReadAttr* const m_attrs;
    const size_t m_attrRoom;
    size_t m_attrCount = 0;
    char* m_out;
    const bool m_declared;
    const bool m_encodingNamed;
    Open m_open[kMaxDepth];
    int m_depth = 0;
};

bool DirectReader::reference() {
    auto is = [&](std::string_view word) {
        if (size_t(m_end - m_p) < word.size() || std::memcmp(m_p, word.data(), word.size()) != 0) return false;
        m_p += word.size();
        return true;
    };
    if (is("lt;")) {
        *m_out++ = '<';
    } else if (is("gt;")) {
        *m_out++ = '>';
    } else if (is("amp;")) {
        *m_out++ = '&';
    } else if (is("apos;")) {
        *m_out++ = '\'';
    } else if (is("quot;")) {
        *m_out++ = '"';
    } else if (is("#x")) {
        unsigned v = 0;
        int digits = 0;
        for (; m_p < m_end && *m_p != ';'; ++m_p, ++digits) {
            const char c = *m_p;
            const int d = c >= '0' && c <= '9' ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (d < 0 || digits >= 8) return false;
            v = v * 16 + unsigned(d);
        }
        if (m_p == m_end || digits == 0 || !isXmlChar(v)) return false;
        ++m_p;
        m_out = putUtf8(m_out, v);
    } else if (is("#")) {
        unsigned v = 0;
        int digits = 0;
        for (; m_p < m_end && *m_p != ';'; ++m_p, ++digits) {
            if (*m_p < '0' || *m_p > '9' || digits >= 8) return false;
            v = v * 10 + unsigned(*m_p - '0');
        }
        if (m_p == m_end || digits == 0 || !isXmlChar(v)) return false;
        ++m_p;
        m_out = putUtf8(m_out, v);
    } else {
        return false;
    }
    return true;
}

// A quoted value after "=": white space characters become spaces, as for
// an attribute without a declared type.
bool DirectReader::attribute(std::string_view& value) {
    if (m_p == m_end || (*m_p != '"' && *m_p != '\'')) return false;
    const char quote = *m_p++;
    const char* start = m_p;
    // Most values are plain: a view into the bytes.
    for (; m_p < m_end; ++m_p) {
        const unsigned char c = static_cast<unsigned char>(*m_p);
        if (c == static_cast<unsigned char>(quote)) {
            value = std::string_view(start, size_t(m_p - start));
            ++m_p;
            return true;
        }
        if (c == '&' || c == '\t' || c == '\n') break;
        if (c < 0x20 || c == '<' || c >= 0x7F) {
            if (c < 0x80) return false;
            const int k = utf8Length(reinterpret_cast<const unsigned char*>(m_p),
                                     reinterpret_cast<const unsigned char*>(m_end));
            if (!k) return false;
            m_p += k - 1;
        }
    }
    if (m_p == m_end) return false;
    char* out = m_out;
    std::memcpy(out, start, size_t(m_p - start));
    m_out += m_p - start;
    while (m_p < m_end) {
        const unsigned char c = static_cast<unsigned char>(*m_p);
        if (c == static_cast<unsigned char>(quote)) {
            value = std::string_view(out, size_t(m_out - out));
            ++m_p;
            return true;
        }
        if (c == '&') {
            ++m_p;
            if (!reference()) return false;
            continue;
        }
        if (c == '\t' || c == '\n') {
            *m_out++ = ' ';
            ++m_p;
            continue;
        }
        if (c < 0x20 || c == '<' || c == 0x7F) return false;
        if (c >= 0x80) {
            const int k = utf8Length(reinterpret_cast<const unsigned char*>(m_p),
                                     reinterpret_cast<const unsigned char*>(m_end));
            if (!k) return false;
            std::memcpy(m_out, m_p, size_t(k));
            m_out += k;
            m_p += k;
            continue;
        }
        *m_out++ = char(c);
        ++m_p;
    }
    return false;
}

// After "<": the element's name, attributes and the end of its start tag.
bool DirectReader::startTag() {
    if (m_depth >= kMaxDepth) return false;
    ReadNode* e = newNode();
    if (!e || !name(e->name)) return false;
    e->encodingNamed = m_encodingNamed;
    // Names that bind namespaces or are reserved are libxml2's to read.
    if (e->name.size() >= 3 && (e->name[0] | 0x20) == 'x' && (e->name[1] | 0x20) == 'm' && (e->name[2] | 0x20) == 'l')
        return false;
    const size_t firstAttr = m_attrCount;
    for (;;) {
        const char* before = m_p;
        skipBlanks();
        if (m_p == m_end) return false;
        if (*m_p == '>' || *m_p == '/') break;
        if (m_p == before) return false; // attributes are separated by white space
        ReadAttr a;
        if (!name(a.name)) return false;
        if (a.name.size() >= 3 && (a.name[0] | 0x20) == 'x' && (a.name[1] | 0x20) == 'm' &&
            (a.name[2] | 0x20) == 'l')
            return false;
        skipBlanks();
        if (m_p == m_end || *m_p != '=') return false;
        ++m_p;
        skipBlanks();
        if (!attribute(a.value)) return false;
        // A repeated attribute is libxml2's to refuse.
        for (size_t i = firstAttr; i < m_attrCount; ++i) {
            const std::string_view other = m_attrs[i].name;
            // Most names differ in length or first letter: no call to compare them.
            if (other.size() == a.name.size() && other[0] == a.name[0] && other == a.name) return false;
        }
        if (m_attrCount == m_attrRoom) return false;
        m_attrs[m_attrCount++] = a;
    }
    e->attrCount = std::uint32_t(m_attrCount - firstAttr);
    e->attrs = e->attrCount ? m_attrs + firstAttr : nullptr;
    if (m_depth) append(m_open[m_depth - 1], e);
    if (*m_p == '/') {
        if (m_end - m_p < 2 || m_p[1] != '>') return false;
        m_p += 2;
        return true;
    }
    ++m_p;
    m_open[m_depth++] = Open{e, nullptr, false};
    return true;
}

// The text before the next "<" in the open element. Blank text (spaces,
// tabs, line feeds and nothing else) between markup is left out as libxml2
// leaves it out under XML_PARSE_NOBLANKS: kept only in an element with
// nothing else in it; in an element that already holds text the parser's
// rule rests on how it cut the text into pieces, and libxml2 reads it.
bool DirectReader::content() {
    Open& o = m_open[m_depth - 1];
    const char* start = m_p;
    char* out = m_out;
    bool blank = true, decoded = false;
    while (m_p < m_end && *m_p != '<') {
        const unsigned char c = static_cast<unsigned char>(*m_p);
        if (c == '&') {
            if (!decoded) {
                std::memcpy(out, start, size_t(m_p - start));
                m_out = out + (m_p - start);
                decoded = true;
            }
            ++m_p;
            if (!reference()) return false;
            blank = false;
            continue;
        }
        const char* from = m_p;
        if (c >= 0x80) {
            const int k = utf8Length(reinterpret_cast<const unsigned char*>(m_p),
                                     reinterpret_cast<const unsigned char*>(m_end));
            if (!k) return false;
            m_p += k;
            blank = false;
        } else {
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return false;
            if (c == '>' && m_p - start >= 2 && m_p[-1] == ']' && m_p[-2] == ']') return false;
            if (!isBlank(char(c))) blank = false;
            ++m_p;
        }
        if (decoded) {
            std::memcpy(m_out, from, size_t(m_p - from));
            m_out += m_p - from;
        }
    }
    if (m_p == m_end) return false;
    if (m_p == start) return true;
    if (blank) {
        if (o.hasText) return false;
        const bool alone = !o.node->first && m_end - m_p >= 2 && m_p[1] == '/';
        if (!alone) return true;
    }
    ReadNode* t = newNode();
    if (!t) return false;
    t->kind = ReadNode::Kind::Text;
    t->value = decoded ? std::string_view(out, size_t(m_out - out)) : std::string_view(start, size_t(m_p - start));
    append(o, t);
    o.hasText = true;
    return true;
}

ReadNode* DirectReader::document() {
    for (const std::string_view d : kDeclarations) {
        if (m_declared) break;
        if (size_t(m_end - m_p) >= d.size() && std::memcmp(m_p, d.data(), d.size()) == 0) {
            m_p += d.size();
            break;
        }
    }
    skipBlanks();
    if (m_p == m_end || *m_p != '<') return nullptr;
    ++m_p;
    if (!startTag()) return nullptr;
    ReadNode* root = m_nodes;
    while (m_depth) {
        if (!content()) return nullptr;
        // At "<".
        ++m_p;
        if (m_p == m_end) return nullptr;
        if (*m_p == '/') {
            ++m_p;
            std::string_view closing;
            if (!name(closing) || closing != m_open[m_depth - 1].node->name) return nullptr;
            skipBlanks();
            if (m_p == m_end || *m_p != '>') return nullptr;
            ++m_p;
            --m_depth;
        } else if (!startTag()) {
            return nullptr;
        }
    }
    skipBlanks();
    return m_p == m_end ? root : nullptr;
}

// The length of the declaration a request declared GBK (GB2312, GB18030)
// starts with, written as tablets write theirs, and the encoding it names as
// XMLDocument() reads it; 0 for any other start.
qsizetype gbkDeclaration(const QByteArray& bytes, QByteArray* encoding) {
    constexpr std::string_view kHead = "<?xml version=\"1.0\" encoding=\"";
    const std::string_view b(bytes.constData(), size_t(bytes.size()));
    if (b.substr(0, kHead.size()) != kHead) return 0;
    const size_t nameEnd = b.find('"', kHead.size());
    if (nameEnd == std::string_view::npos || b.substr(nameEnd, 3) != "\"?>") return 0;
    *encoding = readEncoding(bytes);
    if (*encoding != "GBK" && *encoding != "GB2312" && *encoding != "GB18030") return 0;
    return qsizetype(nameEnd + 3);
}

// The text after the declaration in UTF-8, converted by iconv as libxml2's
// converter converts it; nothing when it does not convert whole (libxml2
// judges that).
std::optional<QByteArray> toUtf8(std::string_view text, const QByteArray& encoding) {
    const iconv_t cd = iconv_open("UTF-8", encoding.constData());
    if (cd == iconv_t(-1)) return std::nullopt;
    // Room for the text and a byte more for each byte beyond ASCII (a
    // character of two bytes makes three), more should that not do.
    const qsizetype high = std::count_if(text.begin(), text.end(), [](char c) { return uchar(c) >= 0x80; });
    QByteArray out(qsizetype(text.size()) + high + 16, Qt::Uninitialized);
    qsizetype written = 0;
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    bool whole = false;
    for (bool ending = false;;) {
        char* to = out.data() + written;
        size_t toLeft = size_t(out.size() - written);
        // Once all is taken, the converter ends its output.
        const size_t done = ending ? iconv(cd, nullptr, nullptr, &to, &toLeft) : iconv(cd, &in, &inLeft, &to, &toLeft);
        const int why = errno;
        written = to - out.constData();
        if (done != size_t(-1)) {
            if ((whole = ending)) break;
            ending = true;
            continue;
        }
        if (why != E2BIG) break;
        out.resize(out.size() + qsizetype(inLeft) * 2 + 16);
    }
    iconv_close(cd);
    if (!whole) return std::nullopt;
    out.resize(written);
    return out;
}

QString fromUtf8(std::string_view s) {
    return s.empty() ? QString("") : QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool named(const ReadNode* n, const char* name) {
    const size_t k = std::strlen(name);
    return n->name.size() == k && std::memcmp(n->name.data(), name, k) == 0;
}

void appendText(const ReadNode* n, std::string& out) {
    for (const ReadNode* c = n->first; c; c = c->next) {
        if (c->kind == ReadNode::Kind::Text)
            out.append(c->value);
        else if (c->kind == ReadNode::Kind::Element)
            appendText(c, out);
    }
}

} // namespace

void ReadTree::clear() {
    m_root = nullptr;
    m_doc.reset();
    m_copies.clear();
    m_nodes.clear();
    m_attrs.clear();
    m_block.reset();
    m_source = QByteArray();
}

bool ReadTree::readDirect(const QByteArray& bytes) { return readDirect(bytes, -1, false); }

bool ReadTree::readDirect(const QByteArray& bytes, qsizetype declared, bool encodingNamed) {
    clear();
    if (bytes.size() > kMaxBytes) return false;
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    // Each "<" starts at most one element and ends at most one text: the
    // blocks never grow, so what points into them stays.
    // Both are rare among a request's bytes: found by the C library's search.
    const auto count = [&](char c) {
        qsizetype k = 0;
        for (const char* at = p; (at = static_cast<const char*>(std::memchr(at, c, size_t(p + n - at)))); ++at) ++k;
        return k;
    };
    const qsizetype marks = count('<'), equals = count('=');
    if (marks > kMaxMarks || equals > kMaxEquals) return false;
    // One block: the nodes, the attributes, and the decoded texts (decoding
    // never lengthens a text).
    const size_t nodes = size_t(2 * marks + 1), attrs = size_t(equals);
    static_assert(sizeof(ReadNode) % alignof(ReadAttr) == 0);
    m_block.reset(new std::byte[nodes * sizeof(ReadNode) + attrs * sizeof(ReadAttr) + size_t(n) + 1]);
    auto* nodeRoom = reinterpret_cast<ReadNode*>(m_block.get());
    auto* attrRoom = reinterpret_cast<ReadAttr*>(m_block.get() + nodes * sizeof(ReadNode));
    char* decoded = reinterpret_cast<char*>(m_block.get() + nodes * sizeof(ReadNode) + attrs * sizeof(ReadAttr));
    m_source = bytes;
    DirectReader reader(m_source.constData() + std::max<qsizetype>(declared, 0), m_source.constData() + n, nodeRoom,
                        nodes, attrRoom, attrs, decoded, declared >= 0, encodingNamed);
    m_root = reader.document();
    if (!m_root) clear();
    return m_root != nullptr;
}

ReadNode* ReadTree::copy(const xmlNode* n) {
    m_nodes.emplace_back();
    ReadNode* r = &m_nodes.back();
    auto keep = [&](const xmlChar* s) {
        if (!s) return std::string_view();
        return std::string_view(m_copies.emplace_back(reinterpret_cast<const char*>(s)));
    };
    // Names as written, a prefix included: "xml:qty" is no "qty".
    auto keepName = [&](const xmlChar* local, const xmlNs* ns) {
        if (!ns || !ns->prefix) return keep(local);
        return std::string_view(m_copies.emplace_back(qualifiedName(local, ns).toStdString()));
    };
    if (n->type == XML_ELEMENT_NODE) {
        r->name = keepName(n->name, n->ns);
        const size_t firstAttr = m_attrs.size();
        for (const xmlAttr* a = n->properties; a; a = a->next) {
            xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
            m_attrs.push_back(ReadAttr{keepName(a->name, a->ns), v ? keep(v) : std::string_view()});
            xmlFree(v);
        }
        r->attrCount = std::uint32_t(m_attrs.size() - firstAttr);
        r->attrs = r->attrCount ? m_attrs.data() + firstAttr : nullptr;
        ReadNode* last = nullptr;
        for (const xmlNode* c = n->children; c; c = c->next) {
            ReadNode* k = copy(c);
            (last ? last->next : r->first) = k;
            last = k;
        }
    } else if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        r->kind = ReadNode::Kind::Text;
        r->value = keep(n->content);
    } else {
        r->kind = ReadNode::Kind::Other;
    }
    return r;
}

void ReadTree::adopt(Doc doc) {
    clear();
    const xmlNode* top = Xml::root(doc);
    if (!top) return;
    size_t nodes = 0, attrs = 0;
    std::vector<const xmlNode*> todo{top};
    while (!todo.empty()) {
        const xmlNode* n = todo.back();
        todo.pop_back();
        ++nodes;
        if (n->type != XML_ELEMENT_NODE) continue;
        for (const xmlAttr* a = n->properties; a; a = a->next) ++attrs;
        for (const xmlNode* c = n->children; c; c = c->next) todo.push_back(c);
    }
    m_nodes.reserve(nodes);
    m_attrs.reserve(attrs);
    m_root = copy(top);
    m_doc = std::move(doc);
}

bool ReadTree::read(const QByteArray& bytes) {
    // A request declared GBK is read directly, as XMLDocument() reads it:
    // through libxml2's tree it costs the server several times the memory
    // of the same request in UTF-8.
    QByteArray encoding;
    if (const qsizetype declaration = gbkDeclaration(bytes, &encoding)) {
        // Tablets declare GBK and write UTF-8, which is read as UTF-8 (what
        // QStringDecoder takes for UTF-8); any other text is converted.
        if (encoding == "GBK" && bytes.startsWith("<?xml version=\"1.0\" encoding=\"GBK\"") &&
            QByteArrayView(bytes).isValidUtf8()) {
            if (readDirect(bytes, declaration, false)) return true;
        } else if (const std::optional<QByteArray> utf8 =
                       toUtf8(std::string_view(bytes.constData(), size_t(bytes.size())).substr(size_t(declaration)),
                              encoding)) {
            if (readDirect(*utf8, 0, true)) return true;
        }
    } else if (readDirect(bytes)) {
        return true;
    }
    adopt(XMLDocument(bytes, XML_PARSE_COMPACT));
    return m_root != nullptr;
}

const ReadNode* child(const ReadNode* parent, const char* name) {
    if (!parent) return nullptr;
    for (const ReadNode* n = parent->first; n; n = n->next)
        if (n->kind == ReadNode::Kind::Element && (!name || named(n, name))) return n;
    return nullptr;
}

QList<const ReadNode*> children(const ReadNode* parent, const char* name) {
    QList<const ReadNode*> out;
    if (!parent) return out;
    for (const ReadNode* n = parent->first; n; n = n->next)
        if (n->kind == ReadNode::Kind::Element && (!name || named(n, name))) out.append(n);
    return out;
}

QString name(const ReadNode* node) { return node ? fromUtf8(node->name) : QString(""); }

QString text(const ReadNode* node) {
    if (!node) return QString("");
    if (node->kind == ReadNode::Kind::Text) return fromUtf8(node->value);
    const ReadNode* c = node->first;
    if (!c) return QString("");
    if (!c->next && c->kind == ReadNode::Kind::Text) return fromUtf8(c->value);
    std::string all;
    appendText(node, all);
    return fromUtf8(all);
}

QString attr(const ReadNode* node, const char* name) {
    if (!node || node->kind != ReadNode::Kind::Element) return QString("");
    const size_t k = std::strlen(name);
    for (std::uint32_t i = 0; i < node->attrCount; ++i) {
        const ReadAttr& a = node->attrs[i];
        if (a.name.size() == k && std::memcmp(a.name.data(), name, k) == 0) return fromUtf8(a.value);
    }
    return QString("");
}

bool hasAttr(const ReadNode* node, const char* name) {
    if (!node || node->kind != ReadNode::Kind::Element) return false;
    const size_t k = std::strlen(name);
    for (std::uint32_t i = 0; i < node->attrCount; ++i)
        if (node->attrs[i].name.size() == k && std::memcmp(node->attrs[i].name.data(), name, k) == 0) return true;
    return false;
}

QString childText(const ReadNode* parent, const char* name) { return text(child(parent, name)); }

} // namespace Xml
