#include "PropertyList.h"

#include "XMLDocument.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <string>

namespace {

constexpr const char kDocType[] = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// The document type line names the format only; the XML reader takes no
// document types, so a plain one (no internal subset) is cut out before
// parsing and anything else leaves the document unread.
QByteArray withoutPlainDocType(const QByteArray& bytes) {
    const qsizetype at = bytes.indexOf("<!DOCTYPE");
    const qsizetype rootAt = bytes.indexOf("<plist");
    if (at < 0 || (rootAt >= 0 && rootAt < at)) return bytes;
    const qsizetype end = bytes.indexOf('>', at);
    const qsizetype subset = bytes.indexOf('[', at);
    if (end < 0 || (subset >= 0 && subset < end)) return bytes;
    QByteArray out = bytes;
    out.remove(at, end - at + 1);
    return out;
}

} // namespace

PropertyList::Dict PropertyList::readDict(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return parseDict(f.readAll());
}

PropertyList::Dict PropertyList::parseDict(const QByteArray& bytes) {
    Dict out;
    const Xml::Doc doc = XMLDocument(withoutPlainDocType(bytes));
    const xmlNode* root = Xml::root(doc);
    if (Xml::name(root) != QLatin1String("plist")) return out;
    const xmlNode* dict = Xml::child(root, "dict");
    const QList<xmlNode*> items = Xml::children(dict);
    for (qsizetype i = 0; i + 1 < items.size(); ++i) {
        if (Xml::name(items[i]) != QLatin1String("key")) continue;
        const QString kind = Xml::name(items[i + 1]);
        if (kind == QLatin1String("string") || kind == QLatin1String("integer") || kind == QLatin1String("real"))
            out.insert(Xml::text(items[i]), Xml::text(items[i + 1]));
        ++i;
    }
    return out;
}

QByteArray PropertyList::dictDocument(const Dict& dict) {
    // Written as text, byte for byte what libxml2 writes of the same tree
    // (indented, texts escaped): a download writes its whole map every few
    // megabytes, and a tree of it costs more than the rest of a round.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += kDocType;
    text += "<plist version=\"1.0\">\n";
    if (dict.isEmpty()) {
        text += "  <dict/>\n</plist>\n";
        return QByteArray(text.data(), qsizetype(text.size()));
    }
    text.reserve(text.size() + size_t(dict.size()) * 64 + 32);
    text += "  <dict>\n";
    const auto escaped = [&](char c) {
        switch (c) {
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '&': text += "&amp;"; break;
        case '\r': text += "&#13;"; break;
        default: text += c;
        }
    };
    const auto element = [&](const char* name, const QString& value) {
        text += "    <";
        text += name;
        if (value.isEmpty()) {
            text += "/>\n";
            return;
        }
        text += '>';
        // Names and versions are ASCII: read as they are, without a copy in UTF-8.
        const bool ascii = std::all_of(value.cbegin(), value.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii) {
            for (const QChar c : value) escaped(char(c.unicode()));
        } else {
            for (const char c : value.toUtf8()) escaped(c);
        }
        text += "</";
        text += name;
        text += ">\n";
    };
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
        element("key", it.key());
        element("string", it.value());
    }
    text += "  </dict>\n</plist>\n";
    return QByteArray(text.data(), qsizetype(text.size()));
}

bool PropertyList::writeDict(const QString& path, const Dict& dict) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = dictDocument(dict);
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
