#pragma once
// A reservation imported into a table ("yudopen2"). The server takes it by
// marking the reservation arrived and opening (or joining) the table's bill;
// the tablet adds the reserved dishes to the table as new lines when that
// answer comes back. Its steps, in this order:
//
// 1. the target table is read: the bill the request will name ("" for a
//    table read free), and where the party of lines saved for it went;
// 2. the import is written under way (ReservationImports), before the
//    request leaves: the server may take it and the answer be lost;
// 3. the request names the bill read on the target: a party another tablet
//    seated there meanwhile is refused, never joined;
// 4. on the answer the table is read again and the dishes land: the order
//    file as the table holds it, the entry marked landing, the order file
//    with the dishes, the entry's end (ReservationImports says why).
//
// A refusal forgets the import (the server took nothing); a lost answer
// keeps it for the search to offer again. The server answers a repeat only to
// the tablet that made the import: another tablet is refused, so the dishes
// are never added twice.

#include "ModelTypes.h"
#include "ReservationImports.h"

#include <QStringList>

class NSYuDingClass;

class ReservationImport {
public:
    enum class Outcome {
        Done,    // the target is the current table with the reserved dishes
        Refused, // the server refused (it said why): nothing was imported
        Failed,  // no answer, or the target could not be read: tried again later
    };
    // Imports `reservation` into `target` (its m_strConsumeID holds the
    // reservation's id, as the reservation commands carry it). On success the
    // record's lines belong to the table and leave the record, but a set or
    // dish holding a dish sold out since the booking, which stays out:
    // `soldOut` receives those (TableOrder::importReserved).
    static Outcome run(const DeskPtr& target, NSYuDingClass& reservation, const ReservationImports::Entry& entry,
                       QStringList* soldOut = nullptr);
};
