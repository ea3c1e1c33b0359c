#pragma once
// Choosing a table to work on and opening it, without a window. The root's
// table map and keypad, the order list's opening panel and the reservation
// view ask here and draw what comes back.
//
// A table chosen from the map is read from the server before it becomes
// current (a table job a stop or a lost answer left is finished first, so
// the read finds its lines where the job put them); opening a free table or
// a reserved one makes it open only when the server answered so.

#include "ModelTypes.h"

#include <QString>
#include <QStringList>

#include <memory>

class NSATreeClass;
class NSYuDingClass;

class TableOpening {
public:
    // The table of map entry `p` as the map names it, with no lines: the
    // current user its waiter, the bill of an open entry in m_strConsumeID
    // (a reserved entry names its reservation there, which is no bill: the
    // table's read brings it).
    static DeskPtr fromMap(const NSATreeClass& map, int p);

    // Map entry `p` (a server table) is read and made current: answers the
    // table, or none when the read failed (the current table stays). The
    // map's state of the entry follows the read. `sendAwaiting` and
    // `guessRepeats` say what becomes of its numbered pending lines
    // (SendRoad::onTableChosen).
    static DeskPtr choose(NSATreeClass& map, int p, bool sendAwaiting, bool guessRepeats);

    // The opening panel changes a table open on the server and opens any other.
    static bool changesOpenTable(const NSDeskClass& desk);

    // Opens `desk` (a free table, read) for `guests`, from the keypad; from
    // the opening panel with the waiter and remark typed there. Answers
    // whether the server opened it; then the table reads as open.
    static bool open(NSDeskClass& desk, int guests);
    static bool open(NSDeskClass& desk, const QString& guests, const QString& waiter, const QString& remark);

    // The reservation a reserved table holds (its view shows it).
    static std::shared_ptr<NSYuDingClass> reservationOf(const NSDeskClass& desk);
    // Opens the current table, a reserved one, for its reservation and
    // reads it again, whatever the server answered. Answers whether the
    // server opened it; `soldOut` receives the dishes sold out since the
    // booking, which stayed out.
    static bool openReserved(const NSYuDingClass& reservation, QStringList* soldOut = nullptr);
};
