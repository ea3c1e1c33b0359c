#include "PropertyList.h"

#include "XMLDocument.h"

#include <QFile>
#include <QSaveFile>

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
    Xml::Doc doc = Xml::newDoc("plist");
    xmlNode* root = Xml::root(doc);
    Xml::setAttr(root, "version", QStringLiteral("1.0"));
    xmlNode* d = Xml::addChild(root, "dict");
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
        Xml::addChild(d, "key", it.key());
        Xml::addChild(d, "string", it.value());
    }
    QByteArray text = Xml::dump(doc, true);
    const qsizetype firstLine = text.indexOf('\n');
    text.insert(firstLine + 1, kDocType);
    return text;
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
