#pragma once
// Reservation imports this tablet asked for whose dishes are not on their
// table yet, kept in "RESERVATION.IMPORTS" of the data folder.
//
// The server takes an import by marking the reservation arrived and opening
// (or joining) the table's bill; the tablet adds the reserved dishes to the
// table as new lines only when that answer comes back. A lost answer, or a
// stop before the dishes are saved, would leave the table open without them
// and the reservation gone from the search, which lists booked ones only.
// So the search lists these imports as well, and importing one again brings
// its dishes: the server answers a repeat as it answered the first.
//
// The writes of one import, in this order: the entry, before the request
// leaves; after the answer, the table's order file as the table holds it, the
// entry marked landing with the number of lines the order file holds once the
// dishes are in, the order file with the dishes, and the entry's removal. A
// stop between any two of them leaves an entry exactly while the dishes are
// not in the order file: settle() tells a landing entry by that count, at the
// start before anything else writes the order file.

#include "ModelTypes.h"
#include "NSDingDClass.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ReservationImports {

struct Entry {
    NSDingDClass listed; // the reservation as the search lists it; m_strOrderid is its id
    QString deskId, deskName, roomName;
    // The lines the table's order file holds once the dishes are in; -1
    // until the server's answer came back.
    int landing = -1;
    // The import's request (RequestNumbers) and the bill the tablet read on
    // the table at its first try ("" free): a retry asks under both, so the
    // server answers what it did, or refuses when another party sits there
    // now; "" request before the first try.
    QString request, billRead;
    // The waiter the first try went under: a retry goes under the same one.
    QString waiter;
    // The reservation as the first try read it (the reply's bytes, "" for an
    // import kept before they were): a retry sends and lands that, so the
    // server answers it as the first try however the booking was edited
    // since, and the dishes that land are those the server took.
    QByteArray reservation;
};
// The entry kept for a reservation; none when there is none.
std::optional<Entry> entryOf(const QString& dataFolder, const QString& reservationId);

QString pathIn(const QString& dataFolder);

QByteArray write(const QList<Entry>& entries);
// The entries of a document; none for bytes that are not one.
QList<Entry> read(const QByteArray& bytes);

QList<Entry> entries(const QString& dataFolder);
// The entry of a reservation; a second import replaces the first.
bool asked(const QString& dataFolder, const Entry& entry);
// The dishes are on `desk`, whose order file is to be saved next.
bool landing(const QString& dataFolder, const QString& reservationId, const NSDeskClass& desk);
// The dishes are in the order file, or the server refused the import.
bool forget(const QString& dataFolder, const QString& reservationId);

// After a stop: a landing entry whose table's order file holds its count
// of lines is done and goes; any other waits to be imported again.
void settle(const QString& dataFolder);

} // namespace ReservationImports
