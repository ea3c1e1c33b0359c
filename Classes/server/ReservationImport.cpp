#include "ReservationImport.h"

#include "NSATreeClass.h"
#include "NSDeskClass.h"
#include "NSServer.h"
#include "NSYuDingClass.h"
#include "RequestNumbers.h"
#include "SoldOutList.h"
#include "TableOrder.h"

namespace {

// The room of a table, as the table list names it.
QString roomOf(const QString& deskId) {
    const std::shared_ptr<NSATreeClass> map = NSServer::getDesks();
    if (!map) return QString("");
    for (int i = 0; i < map->m_length && i < map->m_code.size(); ++i)
        if (map->m_code[i] == deskId && map->GetChildNumber(i) == 0) return map->m_name.value(map->m_pid.value(i));
    return QString("");
}

} // namespace

ReservationImport::Outcome ReservationImport::run(const DeskPtr& target, NSYuDingClass& reservation,
                                                  const ReservationImports::Entry& entry, QStringList* soldOut) {
    const QString folder = NSServer::getDataPath();
    const QString reservationId = target->m_strConsumeID;
    // The reservation commands carry the reservation's id where a bill id
    // goes; the read puts the table's there.
    if (!NSServer().XDeskDetail(*target)) {
        target->m_strConsumeID = reservationId;
        return Outcome::Failed;
    }
    target->m_strConsumeID = reservationId;
    // A retry of an import into the same table is the first try asked
    // again: the same request, naming the bill read then. The server answers
    // what it did, whatever happened to the party since; one it never saw is
    // refused when another party sits there now, never joined.
    ReservationImports::Entry kept = entry;
    const std::optional<ReservationImports::Entry> before = ReservationImports::entryOf(folder, reservationId);
    if (before && before->deskId == entry.deskId && !before->request.isEmpty()) {
        kept.request = before->request;
        kept.billRead = before->billRead;
    } else {
        kept.request = RequestNumbers::nextText();
        kept.billRead = target->m_strLinesBill;
    }
    ReservationImports::asked(folder, kept);
    const DeskPtr previous = NSServer::getNowDesk();
    NSServer::setNowDesk(target);
    bool refused = false;
    if (!NSServer().OpenYudingDesk2(reservation, kept.billRead, &refused, kept.request)) {
        // A refusal took nothing; without an answer the server may have taken
        // the import, and the search offers it again.
        if (refused) ReservationImports::forget(folder, reservationId);
        // The table that was current comes back as it was; the target drops
        // the saved lines it took, so a second try takes them once.
        if (previous != target) {
            NSServer::restoreNowDesk(previous);
            target->m_DishList.clear();
        }
        return refused ? Outcome::Refused : Outcome::Failed;
    }
    // The answer names the bill the import went to. Asked again, it may have
    // moved on with its party since (another tablet changed or joined the
    // table): the dishes are that party's, and follow it from the table.
    const QString answered = target->m_strConsumeID;
    NSServer().XDeskDetail(*target);
    const bool partyLeft = !answered.isEmpty() && target->m_strLinesBill != answered;
    if (partyLeft) target->m_strLinesBill = answered;
    if (!reservation.m_DishList.isEmpty()) {
        // The order file as the table holds it, then the count it will hold
        // with the dishes: a stop in between tells which it holds.
        NSServer::saveSelectDish();
        // The import is the server's already: what is sold out since the
        // booking stays out, and the waiter hears which.
        const TableOrder::LeftOut left =
            NSServer::nowOrder().importReserved(reservation.m_DishList, SoldOutList::current());
        if (soldOut) *soldOut = left.soldOut;
        ReservationImports::landing(folder, reservationId, *target);
    }
    // The lines belong to the table now: a second confirmation adds none.
    reservation.m_DishList.clear();
    NSServer::saveSelectDish();
    ReservationImports::forget(folder, reservationId);
    // Their party's table is read: the dishes go there (PartyLines), and
    // that table is the one shown, with them, not the one the party left.
    if (partyLeft && NSServer().XDeskDetail(*target)) {
        const NSDeskClass::BillFate& fate = target->m_namedFate;
        if (fate.state == NSDeskClass::BillFate::Open && !fate.deskId.isEmpty() &&
            fate.deskId != target->m_strDeskID) {
            auto there = std::make_shared<NSDeskClass>();
            there->m_strDeskID = fate.deskId;
            there->m_strDeskName = fate.deskName.isEmpty() ? fate.deskId : fate.deskName;
            there->m_strResName = roomOf(fate.deskId);
            there->m_strWaiterID = target->m_strWaiterID;
            if (NSServer().XDeskDetail(*there)) NSServer::setNowDesk(there);
        }
    }
    return Outcome::Done;
}
