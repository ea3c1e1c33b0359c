#include "LineReturns.h"

#include "FilesTogether.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "PartyLines.h"
#include "SendRoad.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

bool isWaitingReturn(const DishPtr& l) { return l && l->m_fQuantity < 0.0f && SendRoad::isPending(*l); }

// A bill over several tables has one list of lines on the server, but this
// tablet keeps a waiting return in the order file of the table it was made
// at, or of the one its party's unsent lines followed it to. A return asked
// at another table of the bill must find it, or the line is returned once per
// table. That file may still name the party's bill before another tablet
// joined it into this one: a return of a line this table lists is this
// bill's wherever it waits. The bill's waiting returns come to the current
// table, written with the files they leave in one step.
void bringBillReturns(NSDeskClass& desk) {
    const QString bill = desk.m_strLinesBill;
    if (bill.isEmpty() || desk.m_strDeskID.isEmpty()) return;
    QSet<QString> listed; // the server's records of the lines the table shows
    for (const DishPtr& l : std::as_const(desk.m_DishList))
        if (l && !SendRoad::isPending(*l) && !l->m_strXfmxID.isEmpty()) listed.insert(l->m_strXfmxID);
    const QString own = QFileInfo(NSServer::deskFilePath(desk.m_strDeskID)).fileName();
    const QString offline = QFileInfo(NSServer::outDeskPath()).fileName();
    QList<DeskPtr> left;
    QList<DishPtr> brought;
    const QStringList names =
        QDir(NSServer::getDataPath()).entryList({QStringLiteral("*.ATD")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (name == own || name == offline) continue;
        const QString id = name.chopped(4);
        // A return is made on a sent line, so its file names a party.
        const QString party = NSServer::savedLinesBill(id);
        if (party.isEmpty() || (party != bill && listed.isEmpty())) continue;
        const DeskPtr other = NSServer::savedDesk(id);
        QList<DishPtr> returns;
        for (const DishPtr& l : std::as_const(other->m_DishList))
            if (isWaitingReturn(l) && (party == bill || listed.contains(l->m_strXfmxID))) returns << l;
        if (returns.isEmpty()) continue;
        other->m_DishList.removeIf([&](const DishPtr& l) { return returns.contains(l); });
        other->RenumberParentPos();
        left << other;
        brought << returns;
    }
    if (brought.isEmpty()) return;
    desk.m_DishList << brought;
    desk.RenumberParentPos();
    QList<FilesTogether::Change> files = NSServer::filesOf(desk);
    files << NSServer::filesOf(left);
    if (NSServer::saveTogether(files)) return;
    // Not written: they wait where they were.
    desk.m_DishList.removeIf([&](const DishPtr& l) { return brought.contains(l); });
    desk.RenumberParentPos();
}

} // namespace

namespace {

// A return chosen from a quantity the line no longer holds (weighed,
// returned or given on another tablet since): the server refuses it, and
// would refuse it at every try.
bool outdated(const NSDishClass& ret, const NSDeskClass& desk) {
    if (ret.m_fReturnedFrom < 0.0f || ret.m_strXfmxID.isEmpty()) return false;
    for (const DishPtr& l : desk.m_DishList)
        if (l && !SendRoad::isPending(*l) && l->m_strXfmxID == ret.m_strXfmxID)
            return std::abs(double(l->m_fQuantity) - double(ret.m_fReturnedFrom)) > 1e-4;
    return false;
}

} // namespace

LineReturns::Outcome LineReturns::send(QList<DishPtr> lines) {
    const DeskPtr desk = NSServer::getNowDesk();
    const QList<DishPtr> kept = desk->m_DishList;
    QList<DishPtr> sent;
    for (const DishPtr& l : std::as_const(lines))
        if (isWaitingReturn(l)) sent << l;
    desk->m_DishList = std::move(lines);
    Outcome out;
    bool refused = false;
    out.booked = OrderSender::sendReturns(desk, *NSServer::getNowUser(), &refused);
    // Read back whatever the reply said: the table as the server has it shows
    // what was booked.
    out.reread = OrderSender::updateMenu(desk);
    // Refused because the waiter chose from a quantity the table no longer
    // holds: the server took none of the request, and the waiter, told why,
    // chooses again from the list as read now. Its returns go.
    if (refused && out.reread == OrderSender::Reread::Done &&
        std::any_of(sent.cbegin(), sent.cend(),
                    [&](const DishPtr& l) { return desk->m_DishList.contains(l) && outdated(*l, *desk); })) {
        desk->m_DishList.removeIf([&](const DishPtr& l) { return sent.contains(l); });
        desk->RenumberParentPos();
        out.outdated = true;
    }
    if (out.reread != OrderSender::Reread::Done) {
        // Without the server's table the list stays as it was, with the
        // returns pending beside it, booked or not: the server takes a
        // return again under its number as the one it holds.
        QList<DishPtr> list = kept;
        for (const DishPtr& l : desk->m_DishList)
            if (l && !list.contains(l)) list << l;
        SendRoad::noConfirmation(list);
        desk->m_DishList = list;
    }
    NSServer::saveSelectDish();
    return out;
}

QList<DishPtr> LineReturns::waitingAgain() {
    const DeskPtr desk = NSServer::getNowDesk();
    // Returns held in a follow job for this party are waiting here too.
    PartyLines::takeWaiting(*desk);
    bringBillReturns(*desk);
    // Brought from a file whose waiters file was lost, one may have gone already.
    OrderSender::dropReturnsThatWent(desk);
    const bool waiting = std::any_of(desk->m_DishList.cbegin(), desk->m_DishList.cend(), [](const DishPtr& l) {
        return l && l->m_fQuantity < 0.0f && l->isUnconfirmed();
    });
    if (!waiting) return {};
    QList<DishPtr> unsent;
    for (const DishPtr& l : desk->m_DishList)
        if (l && SendRoad::isPending(*l)) unsent << l;
    return unsent;
}
