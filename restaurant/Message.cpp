#include "Message.h"

#include "NSEncDec.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

bool plainCommandName(const QString& s) {
    if (s.isEmpty() || s.size() > 32) return false;
    for (const QChar c : s)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_') return false;
    return true;
}

// Why the document is beyond the limits ("" when it is not), from one pass
// over its bytes: start tags, their attributes (an "=" outside quotes) and
// their nesting; comments, CDATA, processing instructions and end tags are
// stepped over. A declaration (a document type, entities, attribute
// defaults) is refused: the parser would spend time on it that grows with
// its square, and no tablet sends one. A text the parser would refuse
// anyway may pass.
QString beyondLimits(const QByteArray& bytes, const DocumentLimits& limits) {
    // Read in any other encoding, the bytes counted here would not be the
    // markup the parser reads (a UTF-16 character may hold a quote's byte).
    // No text in those holds a NUL byte: one that does (UTF-16 without a
    // declaration the scan reads) goes before anything copies it.
    if (Xml::readEncoding(bytes).isEmpty() || std::memchr(bytes.constData(), 0, size_t(bytes.size())))
        return QStringLiteral("请求的编码无法识别（只收 UTF-8 或 GBK）");
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    int depth = 0, total = 0, elements = 0;
    qsizetype i = 0;
    auto startsHere = [&](const char* text) {
        const size_t k = std::strlen(text);
        return size_t(n - i) >= k && std::memcmp(p + i, text, k) == 0;
    };
    auto skipPast = [&](const char* end) {
        const qsizetype at = Xml::indexOf(bytes, end, i);
        i = at < 0 ? n : at + qsizetype(std::strlen(end));
    };
    while (i < n) {
        const void* lt = std::memchr(p + i, '<', size_t(n - i));
        if (!lt) break;
        i = static_cast<const char*>(lt) - p + 1;
        if (i >= n) break;
        if (startsHere("!--")) {
            skipPast("-->");
        } else if (startsHere("![CDATA[")) {
            skipPast("]]>");
        } else if (p[i] == '?') {
            skipPast("?>");
        } else if (p[i] == '!') {
            return QStringLiteral("请求不能含有文档类型或其他声明");
        } else if (p[i] == '/') {
            --depth;
            skipPast(">");
        } else {
            if (++depth > limits.maxDepth)
                return QStringLiteral("请求的层次过深（最多 %1 层）").arg(limits.maxDepth);
            if (++elements > limits.maxElements)
                return QStringLiteral("请求的元素过多（最多 %1 个）").arg(limits.maxElements);
            int attributes = 0;
            for (; i < n; ++i) {
                const char c = p[i];
                if (c == '"' || c == '\'') {
                    // Nothing inside a quoted value counts: its end is
                    // found by the C library's search, not byte by byte
                    // (a request may be a megabyte of one value).
                    const void* end = std::memchr(p + i + 1, c, size_t(n - i - 1));
                    if (!end) {
                        i = n;
                        break;
                    }
                    i = static_cast<const char*>(end) - p;
                } else if (c == '=') {
                    if (++attributes > limits.maxAttributesPerElement)
                        return QStringLiteral("请求的属性过多（一个元素最多 %1 个）")
                            .arg(limits.maxAttributesPerElement);
                    if (++total > limits.maxAttributes)
                        return QStringLiteral("请求的属性过多（最多 %1 个）").arg(limits.maxAttributes);
                } else if (c == '>') {
                    if (p[i - 1] == '/') --depth;
                    ++i;
                    break;
                }
            }
        }
    }
    return QString();
}

} // namespace

bool parseRequest(const QByteArray& bytes, Request& out, QString* message, const DocumentLimits& limits) {
    if (const QString why = beyondLimits(bytes, limits); !why.isEmpty()) {
        *message = why;
        return false;
    }
    out.tree.read(bytes);
    const Xml::ReadNode* root = out.tree.root();
    if (!root || Xml::name(root) != QLatin1String("quorvin")) {
        *message = QStringLiteral("请求格式错误");
        return false;
    }
    out.uid = Xml::attr(root, "UID");
    if (out.uid.size() > kMaxTabletIdLength) {
        *message = QStringLiteral("本机标识过长（最多 %1 个字符）").arg(kMaxTabletIdLength);
        return false;
    }
    out.keepOpen = Xml::attr(root, "dnt") == QLatin1String("0");
    out.data = Xml::child(root, "data");
    const QString cmd = Xml::attr(root, "cmd");
    if (cmd == QLatin1String("disconnect")) {
        out.command = cmd;
        return true;
    }
    if (!out.data) {
        *message = QStringLiteral("请求缺少数据");
        return false;
    }
    const QByteArray key = out.uid.toUtf8();
    bool ok = false;
    const QByteArray enciphered = NSEncDec::decodeBase64(cmd.toLatin1(), &ok);
    if (!NSEncDec::isUsableKey(key) || !ok || enciphered.isEmpty()) {
        *message = QStringLiteral("无法识别的命令");
        return false;
    }
    out.command = QString::fromLatin1(NSEncDec().Encrypt(enciphered, key));
    if (!plainCommandName(out.command)) {
        *message = QStringLiteral("无法识别的命令");
        return false;
    }
    return true;
}

QByteArray Refusal::reply() const { return Reply::error(m_message); }

QString Request::bounded(const char* name, int maxChars, const QString& what) const {
    const QString value = param(name);
    if (value.size() > maxChars)
        throw Refusal(QStringLiteral("%1过长（%2 个字符，最多 %3 个）").arg(what).arg(value.size()).arg(maxChars));
    return value;
}

ReplyDoc::ReplyDoc() : m_doc(Xml::newDoc("quorvin")) { m_data = Xml::addChild(Xml::root(m_doc), "data"); }

xmlNode* ReplyDoc::add(xmlNode* parent, const char* name, const QString& text) {
    return text.isEmpty() ? Xml::addChild(parent, name) : Xml::addChild(parent, name, text);
}

QByteArray ReplyDoc::bytes() const { return Reply::escapeError(Xml::dump(m_doc)); }

QByteArray ReplyDoc::ok(const QString& deskId) {
    // Most changes answer this one: built once.
    if (deskId.isNull()) {
        static const QByteArray plain = [] {
            ReplyDoc reply;
            reply.add("result", QStringLiteral("ok"));
            return reply.bytes();
        }();
        return plain;
    }
    ReplyDoc reply;
    reply.add("result", QStringLiteral("ok"));
    if (!deskId.isNull()) reply.add("deskid", deskId);
    return reply.bytes();
}

namespace {

// A run of characters that need no escape goes in at once.
void appendEscaped(std::string& out, std::string_view utf8, bool attribute) {
    size_t from = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (const char* escape = Xml::escapeOf(utf8[i], attribute)) {
            out.append(utf8.substr(from, i - from)).append(escape);
            from = i + 1;
        }
    }
    out.append(utf8.substr(from));
}

void appendEscaped(std::string& out, QStringView text, bool attribute) {
    // Most values are short and ASCII: narrowed on the stack.
    char ascii[256];
    if (text.size() <= qsizetype(sizeof ascii)) {
        qsizetype i = 0;
        for (; i < text.size() && text[i].unicode() < 0x80; ++i) ascii[i] = char(text[i].unicode());
        if (i == text.size()) {
            appendEscaped(out, std::string_view(ascii, size_t(i)), attribute);
            return;
        }
    }
    const QByteArray utf8 = text.toUtf8();
    appendEscaped(out, std::string_view(utf8.constData(), size_t(utf8.size())), attribute);
}

} // namespace

// Written to a std::string: its appends are inline, QByteArray's are calls.
ReplyText::ReplyText() {
    m_out.reserve(4096);
    m_out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin><data");
    m_open.push_back("quorvin");
    m_open.push_back("data");
    m_inStartTag = true;
}

void ReplyText::finishStartTag() {
    if (!m_inStartTag) return;
    m_out += '>';
    m_inStartTag = false;
}

ReplyText& ReplyText::start(const char* name) {
    finishStartTag();
    m_out.append(1, '<').append(name);
    m_inStartTag = true;
    m_open.push_back(name);
    return *this;
}

ReplyText& ReplyText::attr(const char* name, QStringView value) {
    m_out.append(1, ' ').append(name).append("=\"");
    appendEscaped(m_out, value, true);
    m_out += '"';
    return *this;
}

ReplyText& ReplyText::attr(const char* name, QLatin1StringView value) {
    for (const char c : value)
        if (static_cast<unsigned char>(c) >= 0x80) return attr(name, QStringView(QString(value)));
    m_out.append(1, ' ').append(name).append("=\"");
    appendEscaped(m_out, std::string_view(value.data(), size_t(value.size())), true);
    m_out += '"';
    return *this;
}

ReplyText& ReplyText::attrUtf8(const char* name, std::string_view value) {
    const QByteArrayView bytes(value.data(), qsizetype(value.size()));
    if (!bytes.isValidUtf8()) return attr(name, QStringView(QString::fromUtf8(bytes)));
    m_out.append(1, ' ').append(name).append("=\"");
    appendEscaped(m_out, value, true);
    m_out += '"';
    return *this;
}

ReplyText& ReplyText::attr(const char* name, qint64 value) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    m_out.append(1, ' ').append(name).append("=\"").append(digits, size_t(written.ptr - digits)).append(1, '"');
    return *this;
}

void ReplyText::end(QStringView text) {
    const char* name = m_open.back();
    m_open.pop_back();
    if (text.isEmpty()) {
        m_out.append("/>");
    } else {
        m_out += '>';
        appendEscaped(m_out, text, false);
        m_out.append("</").append(name).append(1, '>');
    }
    m_inStartTag = false;
}

void ReplyText::close() {
    if (m_inStartTag) {
        end();
        return;
    }
    m_out.append("</").append(m_open.back()).append(1, '>');
    m_open.pop_back();
}

QByteArray ReplyText::bytes() {
    while (!m_open.empty()) close();
    m_out += '\n';
    return Reply::escapeError(QByteArray(m_out.data(), qsizetype(m_out.size())));
}

namespace Reply {

QByteArray error(const QString& message) {
    ReplyDoc doc;
    doc.add("result", QStringLiteral("error"));
    doc.add("describe", message);
    // No escaping: this reply is meant to be recognised as an error.
    return Xml::dump(doc.data()->doc);
}

QByteArray escapeError(QByteArray xml) {
    // Our element and attribute names never contain the word, so every hit is
    // inside text or an attribute value, where a character reference is valid.
    if (Xml::indexOf(xml, "error") < 0) return xml;
    return xml.replace("error", "&#101;rror");
}

QByteArray breakError(QByteArray base64) {
    qsizetype at = 0;
    while ((at = base64.indexOf("error", at)) >= 0) {
        base64.insert(at + 3, '\n');
        at += 4;
    }
    return base64;
}

QByteArray protect(const QByteArray& plain, const QByteArray& key) {
    return breakError(NSEncDec::encodeBase64(NSEncDec().Decrypt(plain, key)));
}

} // namespace Reply
