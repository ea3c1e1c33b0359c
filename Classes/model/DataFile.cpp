/*
 * Reads and writes tables held as protected XML. There are two ways to read: read() keeps the
 * parsed tree and makes a row's texts when columns() asks for them, while rows() streams the
 * document and returns all the texts at once. Both name columns by the same rule and keep a
 * missing column null and an empty one empty; build() writes by that distinction too.
 */
#include "DataFile.h"

#include "ProtectedFile.h"

DataFile DataFile::read(const QString& path, const char* rowName, const QByteArray& key) {
    return fromXml(ProtectedFile::read(path, key), rowName);
}

DataFile DataFile::fromXml(const QByteArray& xml, const char* rowName) {
    DataFile f;
    if (xml.isEmpty()) return f;
    f.m_doc = XMLDocument(xml);
    f.m_rows = Xml::children(Xml::child(Xml::root(f.m_doc), "data"), rowName);
    return f;
}

namespace {

// "f12" -> 12; 0 for any other name.
int columnNumber(const xmlChar* name) {
    // The first digit must be 1 to 9, so "f", "f0" and "f01" all give 0.
    if (!name || name[0] != 'f' || name[1] < '1' || name[1] > '9') return 0;
    int n = 0;
    for (const xmlChar* p = name + 1; *p; ++p) {
        // The limit is tested before the next digit is added, so n cannot overflow: "f99999" gives
        // 99999, and a sixth digit gives 0.
        if (*p < '0' || *p > '9' || n > 9999) return 0;
        n = n * 10 + (*p - '0');
    }
    return n;
}

QString attrValue(const xmlAttr* a) {
    const xmlNode* c = a->children;
    if (!c) return QStringLiteral("");
    // The usual case, a single text node, without a copy through libxml2.
    if (!c->next && c->type == XML_TEXT_NODE && c->content)
        return QString::fromUtf8(reinterpret_cast<const char*>(c->content));
    // Several child nodes, such as text around an entity reference, are joined into a new string,
    // which must be released with xmlFree.
    xmlChar* s = xmlNodeListGetString(a->doc, c, 1);
    QString out = s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QStringLiteral("");
    xmlFree(s);
    return out;
}

} // namespace

DataFile::Rows DataFile::rows(const QString& path, const char* rowName, int columns, const QByteArray& key) {
    return rowsFromXml(ProtectedFile::read(path, key), rowName, columns);
}

DataFile::Rows DataFile::rowsFromXml(const QByteArray& xml, const char* rowName, int columns) {
    Rows out;
    if (xml.isEmpty()) return out;
    const bool whole = XMLRows(xml, "data", rowName, [&](const XmlAttributes& attrs) {
        QStringList row(columns);
        for (const auto& [name, value] : attrs) {
            const int n = columnNumber(name);
            // Columns count from 1 and entries from 0: with three columns asked for, f2 fills
            // entry 1 and f4 is dropped.
            if (n >= 1 && n <= columns)
                row[n - 1] = *value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QStringLiteral("");
        }
        out.append(std::move(row));
    });
    // Rows gathered before a failure are thrown away, so a caller never takes part of a table for
    // the whole.
    if (!whole) return {};
    return out;
}

QStringList DataFile::columns(int row, int columns) const {
    QStringList out(columns);
    // A row out of range gives the full number of entries, all null, so callers can index the
    // result without checking its size.
    if (row < 0 || row >= m_rows.size()) return out;
    for (const xmlAttr* a = m_rows[row]->properties; a; a = a->next) {
        const int n = columnNumber(a->name);
        if (n >= 1 && n <= columns) out[n - 1] = attrValue(a);
    }
    return out;
}

QByteArray DataFile::build(const char* rowName, const Rows& rows) {
    Xml::Doc doc = Xml::newDoc("quorvin");
    xmlNode* data = Xml::addChild(Xml::root(doc), "data");
    for (const QStringList& r : rows) {
        xmlNode* n = Xml::addChild(data, rowName);
        for (int i = 0; i < r.size(); ++i)
            if (!r[i].isNull()) Xml::setAttr(n, QByteArray("f" + QByteArray::number(i + 1)).constData(), r[i]);
    }
    return Xml::dump(doc);
}

bool DataFile::write(const QString& path, const char* rowName, const Rows& rows, const QByteArray& key) {
    return ProtectedFile::write(path, key, build(rowName, rows));
}
