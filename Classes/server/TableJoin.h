#pragma once
// Joining another table's bill into the current table's ("deskunion"). The
// request names both bills as the tablet read them: the current table's, and
// the other table's, "" when it read that table free (which then brings its
// guests). A party another tablet seated at the other table meanwhile, or a
// bill cleared there since, is refused by the server, never taken. The
// tablet's files do not change, so a stop leaves nothing to finish: the
// other table's saved lines join the bill when that table is next read
// (PartyLines).

#include "NSDeskClass.h"

class NSATreeClass;

#include <QString>
#include <optional>

class TableJoin {
public:
    enum class Outcome {
        Done,    // the other table is on the current bill; the caller reads the table again
        Refused, // the server refused (it said why)
        Failed,  // no answer: the exchange said why
    };
    // The table of map entry `p` to join, read from the server (the bill it
    // holds, or none, is what the join names): none for an entry that is no
    // server table, or when the read failed (the exchange said why).
    static DeskPtr readOther(const NSATreeClass& map, int p);
    // `other` as the tablet read it; `guests` as typed for a table read free.
    static Outcome run(const NSDeskClass& other, const std::optional<QString>& guests);
};
