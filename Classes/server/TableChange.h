#pragma once
// A table change: the party at the current table moves to a free table with
// its bill and its unsent lines. Its steps, in this order: the job is written
// under way (TableJobs); the server moves the bill ("changedesk", naming the
// bill the tablet read); the two tables' order files swap their unsent lines
// in one step with the job's end (the target's own unsent lines, ordered
// while it stood free, take the table left). A stop after the server acted,
// or an answer lost on the way, is finished by reading the server: the
// party's lines reach the table its bill is at, once; a change the server
// never made is forgotten.

#include "ModelTypes.h"
#include "NSDeskClass.h"
#include "TableJobs.h"

class TableChange {
public:
    enum class Outcome {
        Done,    // the party is at the target, the current table is the target
        Refused, // the server refused (it said why): nothing changed
        Unknown, // no answer, and no read since: the job waits for the server
    };
    // The current table's party moves to `target`, a table of the map.
    static Outcome run(const NSDeskClass& target);

    // A change a stop or a lost answer left: `here` is the bill the table it
    // began at holds now, `fate` where the job's bill is.
    static bool settle(const TableJobs::Job& job, const QString& here, const NSDeskClass::BillFate& fate);

private:
    // The bill is at the target: the files swap, and the job ends with them.
    static bool finish(const TableJobs::Job& job, const QString& targetRoom);
};
