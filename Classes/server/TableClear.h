#pragma once
// Clearing a table: the party leaves and its bill closes. Its steps: the job
// is written under way (TableJobs); the server closes the bill ("cleardesk",
// naming the bill the tablet read); the party's unsent lines are dropped, in
// one step with the job's end, and the waiter is told which: left in the
// table's file, they would reach the next party's list and be billed to it.
// A stop after the server acted, or a lost answer, is finished by reading the
// server; a clear the server never made is forgotten.

#include "ModelTypes.h"
#include "NSDeskClass.h"
#include "TableJobs.h"

class TableClear {
public:
    enum class Outcome {
        Done,    // the bill is closed; the party's unsent lines went
        Refused, // the server refused (it said why): nothing changed
        Unknown, // no answer, and no read since: the job waits for the server
    };
    // Clears the current table, a server table, naming the bill it holds.
    static Outcome run();
    // Clears the current table naming `billSeen`, the bill the waiter saw
    // there: a read since that found another bill (another tablet joined,
    // moved or cleared the party) must not make the clear close that one.
    static Outcome run(const QString& billSeen);

    // A clear a stop or a lost answer left (see TableChange::settle).
    static bool settle(const TableJobs::Job& job, const QString& here, const NSDeskClass::BillFate& fate);
};
