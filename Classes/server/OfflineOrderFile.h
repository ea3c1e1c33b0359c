#pragma once
// The offline order files: "OUTDESK.ATD" (every offline table with all of its
// lines) and one "<table id>.ATD" per server table (its unsent lines). Both
// are plain UTF-8 XML under `quorvin`, one `desk` per table, one `dish` per
// line with one child element per stored field. Phones receive a table order
// file's text as it is, so the form is fixed down to the element order.

#include "ModelTypes.h"

#include <functional>

#include <QByteArray>
#include <QList>
#include <QString>

namespace OfflineOrderFile {

enum class Kind {
    OfflineTables, // all lines, and the table remark (m_strZTBZ)
    TableOrder,    // the lines SendRoad::keptInOrderFile: pending, off the road
};

// The document of the given tables, as libxml2 dumps it unindented.
QByteArray write(const QList<DeskPtr>& desks, Kind kind);
// The table order file of one table.
QByteArray writeTable(const NSDeskClass& desk);

// The tables of a document, one per `desk` element in document order, every line
// new (state 101) and completed from the current menu; none for bytes that
// are not such a document.
QList<DeskPtr> read(const QByteArray& bytes, Kind kind);

// Appends the lines of the document's first `desk` to `desk` and takes its
// guest count; `linesBill` receives the bill the lines were ordered for. NO
// (and no change) when the bytes hold no `desk`.
bool readInto(const QByteArray& bytes, NSDeskClass& desk, QString* linesBill = nullptr);

// Replaces the file with the bytes as a whole (temporary file, then rename).
bool save(const QString& path, const QByteArray& bytes);

// Called with each file's path and bytes before save replaces it: lets a test
// see the order of the writes, or stop the process between two of them.
using BeforeSave = std::function<void(const QString& path, const QByteArray& bytes)>;
void setBeforeSave(BeforeSave hook);

} // namespace OfflineOrderFile
