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
// the files again from it (finish) before anything reads them.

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
// could not be written; the note then stays for the next start to finish.
bool save(const QString& folder, const QList<Change>& changes);

// Writes the files a stopped save left a note of, and removes the note;
// nothing when there is none.
void finish(const QString& folder);

} // namespace FilesTogether
