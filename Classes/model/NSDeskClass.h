#pragma once
// One table of the restaurant with its order: the server's id, name, area and
// state, the bill read there, guests and waiter, and the order lines in the order
// the order list shows them. A table whose id is "" is an offline table.
//
// Groups in the line list: a head (a set meal, or a dish with add-on lines)
// is followed directly by its members. A head holds its own index in
// m_parentpos, each member its head's index, any other line its own index.
// Every operation here that moves or removes lines renumbers them, and a head
// never leaves the list without its members.

#include "ModelTypes.h"
#include "Money.h"
#include "OrderTotal.h"

#include <QList>
#include <QString>

#include <optional>

class NSDeskClass {
public:
    NSDeskClass();
    // Lines are shared records; copies of a table go through CopyDesk.
    NSDeskClass(const NSDeskClass&) = delete;
    NSDeskClass& operator=(const NSDeskClass&) = delete;

    // Resets the table for reuse; the typed total and the remark stay.
    void Init();

    // The order total, exact to the cent (a typed total above 0 wins);
    // recounts m_iCaipCount.
    Money GetAllDishPrice();
    // The lines' sum and dish count by the bill's rule (OrderTotal): every
    // screen that counts dishes (the list, a send's question, a paste's)
    // counts a set by its dishes.
    static OrderTotal::Sum sumOf(const QList<DishPtr>& lines);
    static int dishCount(const QList<DishPtr>& lines) { return sumOf(lines).count; }
    // A line the server holds awaits its market price: the bill and its
    // papers leave it out.
    bool billLeavesOutUnpriced() const;
    // Some unsent line orders something / returns something.
    bool HaveAddDish() const;
    bool HaveDelDish() const;
    // The quantity of the line's dish that remains on the table after its
    // returns: the lines of the same origin, the given one only when listed.
    float GetDelDishQty(const NSDishClass& line) const;
    bool HasDishRemain(const NSDishClass& line) const;
    // Sent lines first, unsent ones after, each in their former order; a
    // head takes its members along.
    void OrderDish();
    // Points every member at its head's index and every other line at its own.
    void RenumberParentPos();

    // The head of the line's group: the line a member points at, a head
    // itself; none for a line outside a group or a link off the list.
    DishPtr headOf(const NSDishClass& line) const;
    // The lines of the list that are members of the given head's group.
    QList<DishPtr> membersOf(const NSDishClass& head) const;

    // Takes the line, and with a head its members, out of the list and
    // renumbers the rest; answers the lines taken, in list order (nothing
    // when the line is not in the list).
    QList<DishPtr> RemoveDish(const DishPtr& line);
    QList<DishPtr> RemoveDishAt(qsizetype index);

    void clearAllChoose();
    int GetChooseQuantity() const;
    void SetUpdate(bool confirmed) { m_iDeskConfirm = confirmed ? 1 : 0; }
    bool GetUpdate() const { return m_iDeskConfirm == 1; }

    // Takes over the other table's identity and lets this list hold its line records.
    void CopyDesk(const NSDeskClass& other);

    QString m_kongjmc;        // area (room) name
    int m_iDeskConfirm = 0;   // a reply confirmed the table
    int m_iRes = 0;
    int m_iCaipCount = 0;     // dish count of the last GetAllDishPrice
    bool m_bOffLine = false;
    bool m_bSale = false;
    QString m_strDeskID;      // "" for an offline table
    QString m_strDeskName;
    QString m_strDeskState;   // "1" free, "6" open, "4"/"5" reserved, "7"
    // What the server's last read or opening reply named on the table, kept
    // for the wire alone: an open table's bill, but a reserved table's
    // reservation id (the table map, the table read and the reservation list
    // name it there), and the reservation commands carry a reservation in
    // it. No request takes it for the bill: that is m_strLinesBill.
    QString m_strConsumeID;
    // The bill read: the one bill the tablet knows on the table, named by
    // every request that acts on it. It is the bill the table's unsent lines
    // were ordered for, as this tablet read it: "" while it read the table
    // free or reserved (lines ordered then join the next bill opened on it)
    // and on an offline table. A read that finds another bill on the table
    // takes that party's lines out into m_departed; PartyLines sends them
    // after the party or drops them.
    QString m_strLinesBill;
    // A read of the table from the server set m_strLinesBill.
    bool m_bBillRead = false;
    // What the server says became of the bill a read of the table named
    // when the table holds another (the `partybill` element of the reply).
    struct BillFate {
        enum State { Unknown, None, Open, Closed } state = Unknown;
        QString named;           // the bill asked about
        QString bill;            // the open bill it is, or went into
        QString deskId, deskName; // the table holding that bill
        // Rows of the bill its lines are on now that this tablet stored under
        // a uid: its lines whose send went unconfirmed and that the server holds.
        QList<DishPtr> stored = {};
    };
    BillFate m_namedFate;
    // Unsent lines of a party that left the table, taken out by a read.
    struct Departed {
        QString bill;
        QList<DishPtr> lines;
        BillFate fate;
    };
    std::optional<Departed> m_departed;
    QString m_strWaiterID;
    int m_iClientNum = 0;
    QString m_strResName;
    QString m_strBeginTime;
    QString m_strKongjID;     // entry code of an offline table in the offline lists
    QList<DishPtr> m_DishList;
    Money m_strAllDishPrice; // typed total (money despite its name); above 0 it replaces the computed one
    QString m_strZTBZ;        // remark of the open-table dialog

private:
    // Removes the lines for which drop(index, line) holds, each head with its members.
    template <typename Pred>
    QList<DishPtr> removeGroupsIf(Pred drop);
};
