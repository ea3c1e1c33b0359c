#pragma once
// Returning sent lines. A return goes on the road like an order line
// (SendRoad): numbered by the waiter who returns it and saved as pending
// before it leaves (OrderSender::sendReturns), then the table is read back,
// so the list shows what the server booked. A return without its
// acknowledgement stays, pending under its number, and goes again with the
// next send or return, which the server books once.

#include "ModelTypes.h"
#include "OrderSender.h"

#include <QList>

class LineReturns {
public:
    struct Outcome {
        bool booked = false; // the server acknowledged the returns
        OrderSender::Reread reread = OrderSender::Reread::Failed;
        // Refused as chosen from a quantity the line no longer holds: the
        // returns left the list (the server said why).
        bool outdated = false;
    };
    // Sends `lines` (the returns, and every unsent line the table keeps
    // beside them) as the current table's lines and reads the table back;
    // without the read the table keeps its lines and the returns wait beside
    // them. The table is saved either way.
    static Outcome send(QList<DishPtr> lines);
    // The returns of the current table whose confirmation never came, with
    // the table's other unsent lines; none when no return waits. The returns
    // of its bill that wait in the order files of the bill's other tables, or
    // in a follow job of the party, come to this table first.
    static QList<DishPtr> waitingAgain();
};
