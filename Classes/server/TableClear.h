#pragma once
// Clearing a table: the party leaves it. Its steps: the job is written under
// way (TableJobs); the server frees the table ("cleardesk", naming the bill
// the tablet read) and closes the bill, unless the bill goes on at other
// tables joined into it; the server is read, and the party's unsent lines go
// where its bill is now, or are dropped when it closed, in one step with the
// job's end, the waiter told which: left in the table's file, they would
// reach the next party's list and be billed to it. Answered, lost or cut
// short by a stop after the server acted, the clear is settled the same way,
// from what the server holds; one the server never made is forgotten.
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
        Done,    // the table is free; the party's unsent lines went with its bill or were dropped with it;
                 // a fresh offline table is current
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
