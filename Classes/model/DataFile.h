#pragma once
// The master-data files of the data folder: a protected XML document whose
// root's first "data" element holds one element per row ("row" in the dish
// file, "record" in every other), the columns as attributes f1, f2, ... The
// reader takes the rows in document order; the writer makes the same form (the
// server's query replies, test fixtures, benchmarks).

#include "XMLDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class DataFile {
public:
    DataFile() = default;

    // Reads a protected file (Base64 of the enciphered XML) under the key
    // (the terminal identifier for the server's files). A missing or damaged
    // file, a wrong key or a document without "data" gives no rows.
    static DataFile read(const QString& path, const char* rowName, const QByteArray& key);
    // The same from the deciphered XML.
    static DataFile fromXml(const QByteArray& xml, const char* rowName);

    // One row per entry, f1 first; a null text leaves that attribute out.
    using Rows = QList<QStringList>;
    // The columns f1..f<columns> of every row of a protected file, read as a
    // stream: no tree of the whole document is held, only the rows' texts.
    // Rows as columns() gives them; none for a file read() gives none for.
    static Rows rows(const QString& path, const char* rowName, int columns, const QByteArray& key);
    static Rows rowsFromXml(const QByteArray& xml, const char* rowName, int columns);

    int count() const { return int(m_rows.size()); }
    // The columns f1..f<columns> of a row: entry 0 holds f1. A column the row
    // lacks is a null text, so callers can tell a missing column from an empty one.
    QStringList columns(int row, int columns) const;

    static QByteArray build(const char* rowName, const Rows& rows);
    // build(), protected under the key and written whole. YES when written.
    static bool write(const QString& path, const char* rowName, const Rows& rows, const QByteArray& key);

private:
    Xml::Doc m_doc;
    QList<xmlNode*> m_rows;
};
