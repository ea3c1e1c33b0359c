#pragma once
// A request document as the server reads it: elements, their attributes and
// their text, in a few blocks owned by the tree, without libxml2's tree of
// nodes each allocated and freed on its own. The documents tablets send (UTF-8,
// elements, attributes, the predefined entities and character references,
// text) are read here directly; every other document is parsed by
// XMLDocument(), which stays the judge of what is well-formed, and its tree
// is copied into the same form. Either way the readers below give
// what the Xml:: helpers give from XMLDocument(bytes, XML_PARSE_COMPACT).

#include "XMLDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Xml {

struct ReadAttr {
    std::string_view name, value; // UTF-8, value decoded
};

struct ReadNode {
    // Other: a comment or processing instruction (only in a document libxml2
    // read), which no reader sees.
    enum class Kind : std::uint8_t { Element, Text, Other };
    Kind kind = Kind::Element;
    // Read from a text converted from the encoding its document named
    // (GBK): libxml2 writes the other characters of its attribute values as
    // they are, not as character references.
    bool encodingNamed = false;
    std::uint32_t attrCount = 0;
    std::string_view name;  // an element's name as the tree names it
    std::string_view value; // a text's content (UTF-8)
    const ReadAttr* attrs = nullptr;
    ReadNode* first = nullptr; // children in order
    ReadNode* next = nullptr;
};

class ReadTree {
public:
    ReadTree() = default;
    ReadTree(ReadTree&&) = default;
    ReadTree& operator=(ReadTree&&) = default;
    ReadTree(const ReadTree&) = delete;
    ReadTree& operator=(const ReadTree&) = delete;

    // Reads the bytes as XMLDocument(bytes, XML_PARSE_COMPACT) does; false
    // (and no root) when it gives no document.
    bool read(const QByteArray& bytes);
    // Reads only the way tablets write: false when the bytes need libxml2.
    bool readDirect(const QByteArray& bytes);
    // Copies a libxml2 document (kept by the tree).
    void adopt(Doc doc);

    const ReadNode* root() const { return m_root; }
    // Whether the tree came from libxml2's parse.
    bool parsedByLibxml() const { return static_cast<bool>(m_doc); }

private:
    // readDirect() from `declared` on, a declaration having been read up to
    // there (-1: none, the text's own is looked for), of a text converted
    // from a named encoding or not.
    bool readDirect(const QByteArray& bytes, qsizetype declared, bool encodingNamed);
    void clear();
    ReadNode* copy(const xmlNode* n);

    QByteArray m_source; // the bytes that views point into
    // A tree read directly: its nodes, attributes and decoded texts.
    std::unique_ptr<std::byte[]> m_block;
    // A tree copied from libxml2's (reserved up front: pointers stay).
    std::vector<ReadNode> m_nodes;
    std::vector<ReadAttr> m_attrs;
    std::deque<std::string> m_copies;
    Doc m_doc;
    const ReadNode* m_root = nullptr;
};

// The readers of the xmlNode helpers, with the same results.
const ReadNode* child(const ReadNode* parent, const char* name);
QList<const ReadNode*> children(const ReadNode* parent, const char* name = nullptr);
QString name(const ReadNode* node);
QString text(const ReadNode* node);
QString attr(const ReadNode* node, const char* name);
bool hasAttr(const ReadNode* node, const char* name);
QString childText(const ReadNode* parent, const char* name);

// The escape of a character as libxml2 writes it (in attribute values also
// the quote and the white space that a parser would turn into spaces), or
// null for one written as it is. Characters beyond ASCII are the caller's.
inline const char* escapeOf(char c, bool attribute) {
    switch (c) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '\r': return "&#13;";
    case '"': return attribute ? "&quot;" : nullptr;
    case '\n': return attribute ? "&#10;" : nullptr;
    case '\t': return attribute ? "&#9;" : nullptr;
    default: return nullptr;
    }
}

} // namespace Xml
