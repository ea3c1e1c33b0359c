#include "ReservationImport.h"

#include "DeskStates.h"
#include "NSATreeClass.h"
#include "NSDeskClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "NSYuDingClass.h"
#include "PartyBill.h"
#include "ReplyParser.h"
#include "RequestNumbers.h"
#include "ScreenHost.h"
#include "SoldOutList.h"
#include "TableOrder.h"
#include "TextUtil.h"
#include "WaiterSessions.h"

#include <QSet>

namespace {

// The reservations whose import runs now in this process.
QSet<QString>& reservationImportsRunning() {
    static QSet<QString> running;
    return running;
}

class ReservationImportRunning {
public:
    explicit ReservationImportRunning(const QString& id) : m_id(id) { reservationImportsRunning().insert(id); }
    ~ReservationImportRunning() { reservationImportsRunning().remove(m_id); }
    ReservationImportRunning(const ReservationImportRunning&) = delete;
    ReservationImportRunning& operator=(const ReservationImportRunning&) = delete;

private:
    QString m_id;
};

// The import's waiter is the current user while this lives: the request
// names the current user.
class ReservationImportWaiter {
public:
    explicit ReservationImportWaiter(const QString& waiter) : m_before(NSServer::getNowUser()) {
        if (waiter.isEmpty() || waiter == m_before->m_strUserID) return;
        auto user = std::make_shared<NSUserClass>();
        user->m_strUserID = waiter;
        NSServer::setNowUser(user);
        m_swapped = true;
    }
    ~ReservationImportWaiter() {
        if (m_swapped) NSServer::setNowUser(m_before);
    }
    ReservationImportWaiter(const ReservationImportWaiter&) = delete;
    ReservationImportWaiter& operator=(const ReservationImportWaiter&) = delete;

private:
    std::shared_ptr<NSUserClass> m_before;
    bool m_swapped = false;
};

void tellAboutImport(const QString& text) {
    if (ScreenHost* host = NSServer::getRootController()) host->showAlert(langText("tishi"), text, langText("onok"));
}

} // namespace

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

DeskPtr ReservationImport::chosenTable(const QString& deskId, const QString& deskName, const QString& room) {
    auto desk = std::make_shared<NSDeskClass>();
    desk->Init();
    desk->m_strDeskID = deskId;
    desk->m_strDeskName = deskName;
    desk->m_strResName = room;
    desk->m_strWaiterID = NSServer::getNowUser()->m_strUserID;
    return desk;
}

DeskPtr ReservationImport::target(const QString& reservationId, const DeskPtr& chosen) {
    const DeskPtr from = chosen && !chosen->m_strDeskID.isEmpty() ? chosen : NSServer::getNowDesk();
    if (!from || from->m_strDeskID.isEmpty()) return nullptr;
    // A table to work on with the identity of the one chosen: made current,
    // it takes the lines saved for it; the import's read brings the rest.
    auto desk = std::make_shared<NSDeskClass>();
    desk->m_strDeskID = from->m_strDeskID;
    desk->m_strDeskName = from->m_strDeskName;
    desk->m_strResName = from->m_strResName;
    desk->m_kongjmc = from->m_kongjmc;
    desk->m_strDeskState = from->m_strDeskState;
    desk->m_strWaiterID = from->m_strWaiterID;
    desk->m_iClientNum = from->m_iClientNum;
    desk->m_strBeginTime = from->m_strBeginTime;
    desk->m_strConsumeID = reservationId;
    return desk;
}

ReservationImports::Entry ReservationImport::entryOf(const NSDeskClass& target, const NSYuDingClass& reservation,
                                                     const ReservationImports::Entry& listed) {
    // The reservation commands carry the reservation's id in the target's
    // m_strConsumeID, until the answer names the bill.
    const QString id = target.m_strConsumeID;
    ReservationImports::Entry entry = listed;
    if (entry.listed.m_strOrderid != id) {
        entry = ReservationImports::Entry();
        entry.listed.m_strTogoName = reservation.CompanyName;
        entry.listed.m_strOrderTime = reservation.YuDingTime;
        entry.listed.m_strSendTime = reservation.DiningTime;
        entry.listed.m_strEatNum = QString::number(reservation.clientNum);
        entry.listed.m_strUserName = reservation.GuestName;
        entry.listed.m_strUserTel = reservation.telephone;
    }
    entry.listed.m_strOrderid = id;
    entry.deskId = target.m_strDeskID;
    entry.deskName = target.m_strDeskName;
    entry.roomName = target.m_strResName;
    return entry;
}

ReservationImport::Outcome ReservationImport::run(const DeskPtr& target, NSYuDingClass& reservation,
                                                  const ReservationImports::Entry& entry, QStringList* soldOut) {
    const QString folder = NSServer::getDataPath();
    const QString reservationId = target->m_strConsumeID;
    // The other import of it finishes it (the start's, while the waiter's
    // own waits for its answer, or the other way round).
    if (reservationImportsRunning().contains(reservationId)) return Outcome::Failed;
    const ReservationImportRunning running(reservationId);
    // A retry of a kept import is the first try asked again: the same
    // request, table, waiter and bill read. The server answers what it did,
    // whatever happened to the party since; one it never saw is refused when
    // another party sits there now, never joined.
    const std::optional<ReservationImports::Entry> before = ReservationImports::entryOf(folder, reservationId);
    const bool again = before && !before->request.isEmpty();
    if (!again && !entry.request.isEmpty()) {
        // The row offered a kept import finished or refused since: the
        // search no longer offers it.
        tellAboutImport(TextUtil::formatArgs(langText("yudsettled"), reservationId));
        return Outcome::Refused;
    }
    // It sends and lands the reservation as the first try read it, whatever
    // the back office edited since: the server answers what it did with
    // those dishes, or refuses a first try it never took when the booking is
    // no longer the one the waiter confirmed.
    if (again) firstRead(*before, reservation);
    if (again && before->deskId != target->m_strDeskID) {
        target->m_strDeskID = before->deskId;
        target->m_strDeskName = before->deskName;
        target->m_strResName = before->roomName;
    }
    // The reservation commands carry the reservation's id in the table's
    // m_strConsumeID; the read names the bill the tablet knows there, never
    // that id, and puts the table's bill there.
    target->m_strConsumeID = QString("");
    const bool read = NSServer().XDeskDetail(*target);
    target->m_strConsumeID = reservationId;
    if (!read) return Outcome::Failed;
    ReservationImports::Entry kept = entry;
    kept.reservation = reservation.reply;
    kept.deskId = target->m_strDeskID;
    kept.deskName = target->m_strDeskName;
    kept.roomName = target->m_strResName;
    if (again) {
        kept.request = before->request;
        kept.billRead = before->billRead;
        kept.waiter = before->waiter.isEmpty() ? NSServer::nowUserId() : before->waiter;
        // The server answers a repeat under a session of this tablet, and
        // the waiter is no part of an import's identity: without the first
        // waiter's login here, the waiter logged in now asks it.
        if (WaiterSessions::token(kept.waiter).isEmpty() && !WaiterSessions::token(NSServer::nowUserId()).isEmpty())
            kept.waiter = NSServer::nowUserId();
    } else {
        kept.request = RequestNumbers::nextText();
        kept.billRead = target->m_strLinesBill;
        kept.waiter = NSServer::nowUserId();
    }
    ReservationImports::asked(folder, kept);
    const DeskPtr previous = NSServer::getNowDesk();
    NSServer::setNowDesk(target);
    bool refused = false, done = false, loginRefused = false;
    {
        const ReservationImportWaiter as(kept.waiter);
        // The reserved tables go under the import's waiter, as at the first try.
        for (const DeskPtr& d : reservation.m_DeskList)
            if (d) d->m_strWaiterID = kept.waiter;
        done = NSServer().OpenYudingDesk2(reservation, kept.billRead, &refused, kept.request);
        // Refused for want of the waiter's login: the server looked at nothing else.
        loginRefused = refused && WaiterSessions::ended(kept.waiter);
    }
    if (!done) {
        // A refusal took nothing; without an answer the server may have taken
        // the import, and it is finished later.
        if (refused && !loginRefused) ReservationImports::forget(folder, reservationId);
        // The table that was current comes back as it was; the target drops
        // the saved lines it took, so a second try takes them once.
        if (previous != target) {
            NSServer::restoreNowDesk(previous);
            target->m_DishList.clear();
        }
        return refused && !loginRefused ? Outcome::Refused : Outcome::Failed;
    }
    // The answer names the bill the import went to. Asked again, it may have
    // moved on with its party since (another tablet changed or joined the
    // table): the dishes are that party's, and follow it from the table.
    const QString answered = target->m_strConsumeID;
    // The server opened the table (or joined it): the read names that bill.
    target->m_strDeskState = DeskState::kOpen;
    const bool reread = NSServer().XDeskDetail(*target);
    const bool partyLeft = PartyBill::hasLeft(answered, target->m_strLinesBill, target->m_namedFate);
    // Asked again after the party's bill was closed (another tablet cleared
    // the table meanwhile): no bill is left for the dishes, and a table read
    // free is the next party's. The import ends, and the waiter hears it
    // plainly rather than finding the reservation arrived with no dishes.
    if (reread && partyLeft &&
        PartyBill::fateOf(answered, target->m_namedFate).state == NSDeskClass::BillFate::Closed) {
        ReservationImports::forget(folder, reservationId);
        if (previous != target) NSServer::restoreNowDesk(previous);
        target->m_DishList.clear();
        reservation.m_DishList.clear();
        tellAboutImport(TextUtil::formatArgs(langText("yudcleared"), reservationId, target->m_strDeskName));
        return Outcome::Closed;
    }
    if (partyLeft) target->m_strLinesBill = answered;
    if (!reservation.m_DishList.isEmpty()) {
        // The order file as the table holds it, then the count it will hold
        // with the dishes: a stop in between tells which it holds.
        NSServer::saveSelectDish();
        // The import is the server's already: what is sold out since the
        // booking stays out, and the waiter hears which.
        const TableOrder::LeftOut left =
            NSServer::nowOrder().importReserved(reservation.m_DishList, NSServer::getCaipDB().get(), NSServer::getSoldOut());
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

bool ReservationImport::finishUnfinished() {
    const QString folder = NSServer::getDataPath();
    bool none = true;
    for (const ReservationImports::Entry& e : ReservationImports::entries(folder)) {
        // One kept before imports were numbered is left to the search.
        if (e.request.isEmpty()) continue;
        const QString id = e.listed.m_strOrderid;
        if (reservationImportsRunning().contains(id)) {
            none = false;
            continue;
        }
        // Asked again under its own waiter, whose login the tablet must
        // still hold; else the waiter imports it again from the search.
        const QString waiter = e.waiter.isEmpty() ? NSServer::nowUserId() : e.waiter;
        if (waiter.isEmpty() || WaiterSessions::token(waiter).isEmpty() || WaiterSessions::ended(waiter)) {
            none = false;
            continue;
        }
        auto target = std::make_shared<NSDeskClass>();
        target->Init();
        target->m_strDeskID = e.deskId;
        target->m_strDeskName = e.deskName;
        target->m_strResName = e.roomName;
        target->m_strWaiterID = waiter;
        target->m_strConsumeID = id;
        NSYuDingClass record;
        const DeskPtr previous = NSServer::getNowDesk();
        QStringList soldOut;
        Outcome o = Outcome::Failed;
        {
            // The reservation as the first try read it; one kept before the
            // reads were is read again.
            const ReservationImportWaiter as(waiter);
            if (firstRead(e, record) || NSServer().XYuDingInfo2(*target, record))
                o = run(target, record, e, &soldOut);
        }
        if (NSServer::getNowDesk() != previous) NSServer::restoreNowDesk(previous);
        if (o == Outcome::Failed) {
            none = false;
            continue;
        }
        if (o != Outcome::Done) continue; // the server said why
        QString told = TextUtil::formatArgs(langText("yudresumed"), id, target->m_strDeskName);
        if (!soldOut.isEmpty())
            told += u'\n' + TextUtil::formatArgs(langText("soldout2"), soldOut.join(langText("namesep")));
        tellAboutImport(told);
    }
    return none;
}

bool ReservationImport::firstRead(const ReservationImports::Entry& entry, NSYuDingClass& reservation) {
    if (entry.request.isEmpty() || entry.reservation.isEmpty()) return false;
    NSYuDingClass read;
    const std::shared_ptr<NSCaipDBClass> db = NSServer::getCaipDB();
    const std::shared_ptr<NSATreeClass> tables = NSServer::getDesks();
    if (!ReplyParser::yudInfo(entry.reservation, read, tables.get(), NSServer::nowUserId(), db.get())) return false;
    reservation = read;
    return true;
}
