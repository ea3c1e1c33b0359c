#pragma once
// The unsent lines of a party go where the party goes.
//
// Unsent lines belong to the party whose bill the tablet read when they were
// ordered (NSDeskClass::m_strLinesBill; lines ordered on a table read free
// join the bill this tablet next reads there, never a party that only passed
// through that table unseen: the passing party's own lines wait for it). When a read of the table finds another
// bill there, that party has left: its bill moved to another table (a table
// change, on any tablet), was joined into a bill at another table, or was
// closed. Its lines follow it to the table that holds its bill now, or, when
// the bill was closed, are dropped: sent to the next party, they would be
// billed to guests who never ordered them. Either way the waiter is told
// which.
//
// The table the lines leave and the table they join are written as one
// (FilesTogether); when the server could not say where the party went, the
// lines wait in a follow job (TableJobs) instead, written in the same step.

#include "FilesTogether.h"
#include "ModelTypes.h"
#include "NSDeskClass.h"
#include "TableJobs.h"

#include <QList>
#include <QString>

namespace PartyLines {

// Places the lines a read of the table took out of it (m_departed) and
// writes the table without them.
void settle(NSDeskClass& from);
void settle(const DeskPtr& from);
// The same after a read of the table whose lines belonged to `partyBefore`:
// lines of the current table ordered on it read free that the read gave to
// the party there now are written so at once, so a clear or change stopped
// before the next save finds them as that party's.
void settle(NSDeskClass& from, const QString& partyBefore);

// Places `lines` of the party `bill`, which left the table `fromId`, by what
// became of its bill, and writes `files` (the table they left, without them)
// and the jobs `done` in the same step. Lines the server stored on the bill
// before their confirmation came back are sent: they go, and the waiter hears
// they reached the bill. Answers whether it was written.
bool place(const QString& fromId, const QString& fromName, const QString& bill, const QList<DishPtr>& lines,
           const NSDeskClass::BillFate& fate, const QList<FilesTogether::Change>& files,
           const QList<TableJobs::Job>& done = {});

// The lines that wait in follow jobs for the party at `desk` (the bill a read
// of it found there, at any table of that bill) join its lines, written with
// the jobs' end: shown, sent and returned there like the table's own.
void takeWaiting(NSDeskClass& desk);

// The table the unsent lines of the party at `fromId` were last sent after,
// as the waiter was told since forgetMoves(); "" for none.
QString movedFrom(const QString& fromId);
void forgetMoves();

// Takes the unsent lines of the party `bill` out of the table: all of them
// when the table holds its lines for that bill, none otherwise.
QList<DishPtr> takeOut(NSDeskClass& table, const QString& bill);

// The table with that id as the terminal holds it: the current table when it
// is that one, else its saved lines.
DeskPtr tableNamed(const QString& id, const QString& name);

// Adds to the table the lines it does not hold yet (a line in two files,
// or in a file and the table); each line it holds stands for one, so two
// equal lines stay two. Whether any was added.
bool addMissing(NSDeskClass& to, const QList<DishPtr>& lines);

// A table made current again as it was (a choice taken back, an import
// that went elsewhere) takes the unsent lines of its party that its order
// file gained meanwhile: a party's lines that followed it there while
// another table was current. The next save of the table would write the
// file without them.
void takeSaved(NSDeskClass& desk);

// The names of the lines, for the waiter: each dish once per line, members
// of a group left out (their head names them).
QString namesOf(const QList<DishPtr>& lines);

} // namespace PartyLines
