#pragma once
// Clearing a table: the party leaves and its bill closes. Its steps: the job
// is written under way (TableJobs); the server closes the bill ("cleardesk",
// naming the bill the tablet read); the party's unsent lines are dropped, in
// one step with the job's end, and the waiter is told which: left in the
// table's file, they would reach the next party's list and be billed to it.
// A stop after the server acted, or a lost answer, is finished by reading the
// server; a clear the server never made is forgotten.
//
// Around those steps: a line whose send was never confirmed may be on the
// bill, so the table is read first and the line leaves with the bill instead
// of coming back pending to the next party (whose send the server would take
// for its repeat and drop). Once the bill is closed a fresh offline table is
// current; a refused clear reads the table again, as the server holds it.

#include "ModelTypes.h"
#include "NSDeskClass.h"
#include "OrderSender.h"
#include "TableJobs.h"

class TableClear {
public:
    enum class Outcome {
        Done,    // the bill is closed; the party's unsent lines went; a fresh offline table is current
        Refused, // the server refused (it said why): nothing changed; the table is read again
        Unknown, // no answer, and no read since: the job waits for the server
        Unread,  // the read a line awaiting its confirmation needs first failed: nothing was asked
    };
    // Clears the current table, a server table. `read` receives how the
    // table's read went, when one was made (before the clear, or after a
    // refusal); it stays as it was otherwise.
    static Outcome run(OrderSender::Reread* read = nullptr);

    // A clear a stop or a lost answer left (see TableChange::settle).
    static bool settle(const TableJobs::Job& job, const QString& here, const NSDeskClass::BillFate& fate);

private:
    // The job itself: written under way, asked, finished or settled.
    static Outcome ask(const NSDeskClass& now, const QString& billSeen);
};
