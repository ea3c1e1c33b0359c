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
// A retry is the first try asked again: the same number, table, waiter,
// bill read and reservation as that try read it (kept with the import), so
// the server answers it as it answered the first whatever the back office or
// another tablet changed since, and the dishes of that try land once. A
// first try the server never took names the booking it read: one edited
// since is refused (the waiter is told and imports it again, as it is now).
//
// A refusal forgets the import (the server took nothing); a lost answer, or
// a refusal for want of the waiter's login, keeps it: the next start finishes
// it (finishUnfinished), and until then the search offers it again. The
// server answers a repeat only to the tablet that made the import: another
// tablet is refused, so the dishes are never added twice.
//
// A kept import is only ever asked again under its own number: a search row
// that offered it, chosen after the import was finished or refused since, is
// refused here ("yudsettled"), never asked under a new number (the server
// would take that as this tablet's repeat and the dishes would land twice).
// One import of a reservation runs at a time: the start's finishing may come
// while the waiter's own import waits for its answer.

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
        Closed,  // the server took it, but the party's bill is closed since: no dishes land, the waiter is told
    };
    // The table the search's waiter chose for an import, as the table list
    // names it, with no lines: the current user its waiter.
    static DeskPtr chosenTable(const QString& deskId, const QString& deskName, const QString& room);
    // The table reservation `reservationId` is imported into: the chosen one
    // (`chosen`, when it names a server table), else the current table, as a
    // fresh record with its identity and no lines, so the reservation's id
    // never becomes the current table's; none when neither is a server
    // table. Its m_strConsumeID carries the reservation's id, as the
    // reservation commands name it.
    static DeskPtr target(const QString& reservationId, const DeskPtr& chosen);

    // The import's record of `reservation` going into `target` (one that
    // target() answered): the search's row `listed` when it is that
    // reservation's, else a row made from the reservation itself.
    static ReservationImports::Entry entryOf(const NSDeskClass& target, const NSYuDingClass& reservation,
                                             const ReservationImports::Entry& listed);

    // Imports `reservation` into `target` (one that target() answered, or
    // whose m_strConsumeID holds the reservation's id likewise). On success the
    // record's lines belong to the table and leave the record, but a set or
    // dish holding a dish sold out since the booking, which stays out:
    // `soldOut` receives those (TableOrder::importReserved).
    // `entry` is the search's row; its request is set when the row offered
    // this tablet's unfinished import. A kept import goes to its own table.
    static Outcome run(const DeskPtr& target, NSYuDingClass& reservation, const ReservationImports::Entry& entry,
                       QStringList* soldOut = nullptr);
    // Imports a stop or a lost answer left unfinished ("RESERVATION.IMPORTS"),
    // asked again under their own numbers, waiters and the bills read at
    // their first tries, so the server answers what it did and the dishes
    // land once; the waiter is told which. Run at the start, after the table
    // jobs; the current table stays current. One whose waiter's login the
    // tablet no longer holds waits for the search. Answers whether none is
    // left.
    static bool finishUnfinished();
    // The reservation as the kept import's first try read it, into
    // `reservation`; false (and left as it was) for none kept.
    static bool firstRead(const ReservationImports::Entry& entry, NSYuDingClass& reservation);
};
