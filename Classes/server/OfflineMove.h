#pragma once
// An offline table's lines move onto a server table: they join the table's
// party after its own lines, the offline table leaves the offline list, and
// the offline tables file and the table's files are written as one
// (FilesTogether): written one after the other, a stop between them would
// lose the lines or leave them under both tables, to be sent twice.

#include "ModelTypes.h"

class OfflineMove {
public:
    // False when the files could not be written: the lines stay on the
    // offline table, in memory and (as far as the disk lets) in the files,
    // so they are neither lost nor under both tables.
    static bool run(const DeskPtr& offline, const DeskPtr& table);
};
