#pragma once
// Files of the data folder that change as one. A move of lines from one
// table to another writes two files: a table change swaps the unsent lines
// of two tables' order files, and an offline table's lines leave the offline
// tables file for a server table's file. Written one after the other, a stop
// between the two would lose the lines (the file written first no longer
// holds them) or leave them under both tables, to be sent twice.
//
// So the new bytes of every file first go into one note, written whole; then
// the files are written; then the note goes. A stop before the note is whole
// changes nothing; a stop after it leaves the note, and the next start writes
// the files again from it (finish) before anything reads them. A file that
// cannot be written leaves the note too; a later save of one of its files
// first takes that file out of the note (release).

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace FilesTogether {

// One file of the folder, by its plain name: its new bytes, or none when it goes.
struct Change {
    QString name;
    std::optional<QByteArray> bytes;
};

// The note's name in the data folder.
QString noteName();

// Writes the files in the order given, through a note. False when a file
// could not be written; the note then stays, to be finished by the next
// start or the next save that meets it.
bool save(const QString& folder, const QList<Change>& changes);

// Writes the files a stopped or failed save left a note of, and removes the
// note; nothing when there is none.
void finish(const QString& folder);

// Before files of the folder are written or removed one by one: a note a
// failed save left is finished, or else no longer names them, as their new
// bytes are newer than its own. False when the note could not be changed:
// the files must then stay as they are, or the note would overwrite them.
bool release(const QString& folder, const QStringList& names);

// A file of the folder that cannot be read (cut short, garbage, a folder in
// its place): it is renamed aside ("NAME.DAMAGED", then "NAME.DAMAGED.2"...)
// rather than removed, logged, and the waiter is told where it is kept.
// Answers whether the name is free again.
bool keepAside(const QString& folder, const QString& name);

} // namespace FilesTogether
