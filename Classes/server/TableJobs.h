#pragma once
// Table jobs under way. A job of several steps that spans the server's act
// and the tablet's files (a table change, a clear) writes here that it is
// under way before it asks the server; the unsent lines of a party that left
// a table wait here when the server could not yet say where it went. A stop
// at any step leaves the job here, and the next start (or the next table
// choice, when the server was out of reach) finishes or rolls it back by
// reading the server: the table the job began at, naming the bill the tablet
// read there.
//
// "TABLE.JOBS" in the data folder, written whole. A job leaves it in the
// same step (FilesTogether) that writes the order files it finished, so a
// stop never leaves the files finished and the job still to do, which would
// move the lines twice.

#include "FilesTogether.h"
#include "ModelTypes.h"
#include "NSDeskClass.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace TableJobs {

struct Job {
    enum Kind { Change, Clear, Follow };
    Kind kind = Follow;
    // The table it began at and the bill the tablet read there (a follow
    // job's: the party its lines belong to).
    QString deskId, deskName, bill;
    // A change: the table the party moves to.
    QString targetId, targetName;
    // A change or a clear: its request's number (RequestNumbers), kept here
    // before the first try, so every try and the reading that settles it
    // name the same request.
    QString request;
    // A follow job: the lines, as the table order file and waiters file of
    // the table they left would hold them.
    QByteArray lines, waiters;
    bool operator==(const Job&) const = default;
};

QString fileName();
QByteArray write(const QList<Job>& jobs);
// The jobs of a document; none for bytes that are not one.
QList<Job> read(const QByteArray& bytes);
// The jobs in the data folder.
QList<Job> jobs();
bool anyUnderWay();

// The journal with `add` added and `done` taken out, as one file of a save
// of several (NSServer::saveTogether).
FilesTogether::Change changed(const QList<Job>& add, const QList<Job>& done);
// Writes that the job is under way, before its request leaves.
bool begin(const Job& job);
// The job ended with nothing left to write (refused, or rolled back).
bool end(const Job& job);

// Lines as a follow job keeps them, and back.
Job follow(const NSDeskClass& from, const QString& bill, const QList<DishPtr>& lines);
QList<DishPtr> linesOf(const Job& job);
// The highest uid of a line waiting in a follow job for its confirmation
// (NumberingWaiters::highestUid says why new numbers go past it); -1 for none.
qint64 highestUid();

// What the server holds now of a job's table and bill: the bill at the
// table ("" free) and where the job's bill is. None when it could not be read.
struct Seen {
    QString here;
    NSDeskClass::BillFate fate;
    // What the server says became of the job's request; Untold when the job
    // has no number or the server does not say (then the table's state
    // decides).
    enum class Request { Untold, Unseen, Done, Refused } request = Request::Untold;
};
// None too for a job that names a request while the current waiter holds no
// session here: the server tells a request's fate only under one.
std::optional<Seen> look(const Job& job);
// Finishes or rolls the job back from what the server holds.
bool finish(const Job& job, const Seen& seen);

// A job's request between its record and its end: the job is written under
// way first; a refusal ends it; an answer lost on the way is asked once more
// under the same number (the server answers a request it carried out as it
// did the first time), then settled by reading the server. Answered: the
// caller finishes the job.
struct Asked {
    enum What { Answered, Refused, Settled, Unreached } what = Unreached;
    std::optional<Seen> seen; // Settled: what the server held
};
Asked ask(const Job& job, const std::function<bool(bool* refused)>& request);

// Finishes or rolls back every job by reading the server. Answers whether
// none is left; one the server could not answer for stays for next time.
bool settle();
// The same for one job, just after its request went unanswered.
bool settle(const Job& job);

} // namespace TableJobs
