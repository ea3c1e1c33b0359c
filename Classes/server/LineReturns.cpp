#include "LineReturns.h"

#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "SendRoad.h"

#include <algorithm>

LineReturns::Outcome LineReturns::send(QList<DishPtr> lines) {
    const DeskPtr desk = NSServer::getNowDesk();
    const QList<DishPtr> kept = desk->m_DishList;
    desk->m_DishList = std::move(lines);
    Outcome out;
    out.booked = OrderSender::sendReturns(desk, *NSServer::getNowUser());
    // Read back whatever the reply said: the table as the server has it shows
    // what was booked.
    out.reread = OrderSender::updateMenu(desk);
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
    const bool waiting = std::any_of(desk->m_DishList.cbegin(), desk->m_DishList.cend(), [](const DishPtr& l) {
        return l && l->m_fQuantity < 0.0f && l->isUnconfirmed();
    });
    if (!waiting) return {};
    QList<DishPtr> unsent;
    for (const DishPtr& l : desk->m_DishList)
        if (l && SendRoad::isPending(*l)) unsent << l;
    return unsent;
}
