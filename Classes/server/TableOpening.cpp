/*
 * Turns a map entry into the current table and asks the server to open tables, keeping the desk
 * object and the map's state in step with the answers. A chosen desk is built bare from the map,
 * filled by the server read, made current, and only then are its pending lines handed to SendRoad.
 * The opening calls work on a desk already read and change its state themselves, while a reserved
 * table takes its state from a second read.
 */
#include "TableOpening.h"

#include "DeskStates.h"
#include "NSATreeClass.h"
#include "NSDeskClass.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "NSYuDingClass.h"
#include "SendRoad.h"
#include "TableJobs.h"
#include "TextUtil.h"

DeskPtr TableOpening::fromMap(const NSATreeClass& map, int p) {
    auto desk = std::make_shared<NSDeskClass>();
    desk->m_strDeskID = map.m_code.value(p);
    desk->m_strDeskName = map.m_name.value(p);
    // m_pid holds the index of the parent entry in the same map: an entry whose m_pid is 2 takes
    // the name of entry 2.
    desk->m_strResName = map.m_name.value(map.m_pid.value(p));
    // An open entry names its bill; a reserved one's reservation, no bill,
    // comes with the table's read.
    if (!DeskState::isReserved(map.m_state.value(p))) desk->m_strConsumeID = map.m_str1.value(p);
    desk->m_strWaiterID = NSServer::getNowUser()->m_strUserID;
    return desk;
}

DeskPtr TableOpening::choose(NSATreeClass& map, int p, bool sendAwaiting, bool guessRepeats) {
    // value() gives empty text for an index outside the map, so a bad `p` also ends here, before
    // any job is settled or the server asked.
    if (map.m_code.value(p).isEmpty()) return nullptr;
    // A table job a stop or a lost answer left is finished before a table's
    // lines are read (the server was out of reach at the start).
    if (TableJobs::anyUnderWay()) TableJobs::settle();
    DeskPtr desk = fromMap(map, p);
    // The read fills a new desk, not the current one, so a failure leaves nothing to undo.
    if (!NSServer().XDeskDetail(*desk)) return nullptr;
    NSServer::setNowDesk(desk);
    if (SendRoad::onTableChosen(*desk, sendAwaiting, guessRepeats, *NSServer::getMenuLookup()))
        NSServer::saveSelectDish();
    // Unlike value(), operator[] needs a valid index: with 10 states and `p` 12 the map stays as
    // it is.
    if (p < map.m_state.size() && map.m_state[p] != desk->m_strDeskState) map.m_state[p] = desk->m_strDeskState;
    return desk;
}

bool TableOpening::changesOpenTable(const NSDeskClass& desk) {
    return !desk.m_strDeskID.isEmpty() && desk.m_strDeskState == DeskState::kOpen;
}

bool TableOpening::open(NSDeskClass& desk, int guests) {
    // Set before the call, which is given only the desk; after a failure the new count stays and
    // the state keeps its old value.
    desk.m_iClientNum = guests;
    if (!NSServer().OpenDesk(desk)) return false;
    desk.m_strDeskState = DeskState::kOpen;
    return true;
}

bool TableOpening::open(NSDeskClass& desk, const QString& guests, const QString& waiter, const QString& remark) {
    desk.m_iClientNum = TextUtil::intValue(guests);
    desk.m_strZTBZ = remark;
    // The typed waiter goes with the request only; the desk's m_strWaiterID is not changed here.
    if (!NSServer().OpenDesk(desk, waiter, remark)) return false;
    desk.m_strDeskState = DeskState::kOpen;
    return true;
}

std::shared_ptr<NSYuDingClass> TableOpening::reservationOf(const NSDeskClass& desk) {
    auto reservation = std::make_shared<NSYuDingClass>();
    NSServer().XYuDingInfo(desk, *reservation);
    return reservation;
}

bool TableOpening::openReserved(const NSYuDingClass& reservation, QStringList* soldOut) {
    const bool opened = NSServer().OpenYudingDesk(reservation, soldOut);
    // The opening's answer is already held in `opened`, so a failed read here does not turn it
    // into false.
    NSServer().XDeskDetail(*NSServer::getNowDesk());
    return opened;
}
