// The order list's send: the questions around it (login, confirmation, the
// market-price warning, a table for an offline one) and the alerts after it.
// The send itself is OrderSender's; each line's stage on the way, SendRoad's.

#include "UIDishLViewController.h"

#include "LoginKinds.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "NSUserClass.h"
#include "OrderListTags.h"
#include "OrderSender.h"
#include "PartyLines.h"
#include "SendRoad.h"
#include "SoldOutRefresh.h"
#include "SwitchViewController.h"
#include "TextUtil.h"

using namespace OrderListTags;

// ---- sending ----

void UIDishLViewController::sendAllDish() {
    if (isSubViewShow(false)) return;
    if (OrderSender::needsPriceWarning(*NSServer::getNowDesk())) {
        showAlert(langText("tishi"), QString::fromUtf8("有时价菜未填写价格您确定要下单吗?"), langText("cancel"),
                  {langText("onok")}, kAlertPriceWarning);
        return;
    }
    onSendCaip(QString(), -1);
}

bool UIDishLViewController::onSendCaip(const QString& marker, int index) {
    if (index <= -2) return false;
    DeskPtr desk = NSServer::getNowDesk();
    m_sendIndex = index;
    if (marker != LoginKind::kLoggedIn) {
        const OrderSender::Counts c = OrderSender::count(*desk);
        if (c.pending == 0) {
            if (updateMenu()) reloadData();
            if (m_root) m_root->showMessage(langText("sendno4"));
            return false;
        }
        if (refusesSend(*desk)) return false;
        if (stopsGuest(AccessRules::WaiterAct::Send)) return false;
        if (!desk->m_strDeskID.isEmpty()) {
            const QString message = c.ticked >= 1 ? TextUtil::formatArgs(langText("dishl24"), c.tickedDishes)
                                                  : TextUtil::formatArgs(langText("dishl25"), c.pendingDishes);
            showAlert(langText("isok"), message, langText("cancel"), {langText("onok")}, kAlertSendConfirm);
            return false;
        }
    }
    if (desk->m_strDeskID.isEmpty()) {
        // The root resumes this send once a server table is current.
        if (m_root) m_root->chooseDeskForSend(m_sendIndex);
        return false;
    }
    // The list may have changed while the login or the question was open.
    if (refusesSend(*desk)) return false;
    NSUserClass& user = *NSServer::getNowUser();
    const QList<DishPtr> going = OrderSender::chosen(*desk, m_sendIndex);
    QList<DishPtr> numbered;
    OrderSender::mark(desk, m_sendIndex, user, &numbered);
    QString refusal;
    OrderSender::Reread reread = OrderSender::Reread::Done;
    const OrderSender::Outcome outcome = OrderSender::transmit(desk, user, numbered, &refusal, &reread);
    // A refused send read the table again: a dish no menu knows is told.
    if (outcome == OrderSender::Outcome::Refused && reread == OrderSender::Reread::UnknownDish)
        showAlert(langText("tishi"), langText("dishl49"), langText("onok"), {}, kAlertNotice);
    applySendOutcome(int(outcome), refusal, going);
    return outcome == OrderSender::Outcome::Sent;
}

bool UIDishLViewController::refusesSend(const NSDeskClass& desk) {
    QString why;
    if (const QStringList soldOut = OrderSender::soldOut(desk, m_sendIndex); !soldOut.isEmpty()) {
        // The server would refuse the whole send for them: they are marked
        // in the list, and every line stays.
        why = TextUtil::formatArgs(langText("sendno1"), soldOut.join(langText("namesep")));
    } else if (!OrderSender::sendsSomething(desk, m_sendIndex)) {
        why = langText("sendno2");
    } else if (NSTcpPacket::isExchangeRunning()) {
        // The exchange would be refused without a word.
        why = langText("sendno3");
    } else {
        return false;
    }
    reloadData();
    showAlert(langText("tishi"), why, langText("onok"), {}, kAlertNotice);
    return true;
}

void UIDishLViewController::applySendOutcome(int o, const QString& refusal, const QList<DishPtr>& going) {
    using Outcome = OrderSender::Outcome;
    const Outcome outcome = Outcome(o);
    switch (outcome) {
    case Outcome::Sent:
    case Outcome::UnknownDish:
        if (NSServer::isSendClose()) NSServer::startOutDesk();
        reloadData();
        // Every line went; a dish none of the tablet's menus knows is to be synced.
        if (outcome == Outcome::UnknownDish)
            showAlert(langText("tishi"), langText("dishl49"), langText("onok"), {}, kAlertNotice);
        break;
    case Outcome::Refused:
    case Outcome::OrderFailed: {
        // A dish the server has run out of meanwhile gets its mark from the
        // new list, and the next press names it before anything is sent.
        SoldOutRefresh::request();
        reloadData();
        // Without a connection the exchange has said so. The server stores
        // a request whole or not at all: refused first, nothing went, but
        // the read after the refusal may find lines of the send stored by an
        // earlier send whose answer was lost (on the bill, or on the bill
        // that left the table): those did reach the kitchen. When all did,
        // the read has said where.
        QList<DishPtr> stored, rest;
        for (const DishPtr& l : going)
            if (l && !l->isGroupMember()) (SendRoad::isPending(*l) ? rest : stored) << l;
        if (outcome == Outcome::Refused && !stored.isEmpty()) {
            if (!rest.isEmpty())
                showAlert(langText("tishi"),
                          TextUtil::formatArgs(langText("sendno6"), PartyLines::namesOf(stored), refusal),
                          langText("onok"), {}, kAlertNotice);
        } else if (outcome == Outcome::Refused) {
            showAlert(langText("tishi"), TextUtil::formatArgs(langText("sendno5"), refusal), langText("onok"),
                      {}, kAlertNotice);
        } else if (!refusal.isEmpty()) {
            showAlert(langText("tishi"), refusal, langText("onok"), {}, kAlertNotice);
        }
        break;
    }
    case Outcome::ReturnsFailed:
        reloadData();
        break;
    case Outcome::RereadFailed:
        reloadData();
        showAlert(langText("tishi"), langText("dishl26"), langText("onok"), {}, kAlertNotice);
        break;
    }
}

void UIDishLViewController::loginBack(int loginType, bool success) {
    if (loginBackForTable(loginType, success)) return;
    if (!success) return;
    if (loginType == kLoginGift) {
        giving(QString::fromLatin1(kGiftLogined));
        return;
    }
    if (loginType != kLoginSend && loginType != kLoginReturn) return;
    const auto user = NSServer::getNowUser();
    if (NSServer::isAdminUser(*user)) {
        // The panel's local administrator neither sends nor returns.
        user->m_strUserDesc = QString("");
        user->m_strUserName = QString("");
        showAlert(langText("tishi"), langText("dishl27"), langText("onok"), {}, kAlertNotice);
        return;
    }
    if (loginType == kLoginSend) onSendCaip(LoginKind::kLoggedIn, m_sendIndex);
    else delDishLogined();
}

bool UIDishLViewController::updateMenu() {
    const OrderSender::Reread r = OrderSender::updateMenu(NSServer::getNowDesk());
    if (r == OrderSender::Reread::UnknownDish)
        showAlert(langText("tishi"), langText("dishl49"), langText("onok"), {}, kAlertNotice);
    return r == OrderSender::Reread::Done;
}
