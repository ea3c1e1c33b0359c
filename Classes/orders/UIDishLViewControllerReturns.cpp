// Returns and gifts of sent lines from the order list. A return goes on the
// road like an order line (SendRoad): numbered by the waiter who returns it,
// saved as pending before it leaves, and sent again under that number until
// the server confirms it.

#include "UIDishLViewController.h"

#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "LineReturns.h"
#include "NSUserClass.h"
#include "OrderListTags.h"
#include "OrderSender.h"
#include "SendRoad.h"
#include "SwitchViewController.h"
#include "TableOrder.h"
#include "TextUtil.h"
#include "UISelectViewController.h"

#include <algorithm>

using namespace OrderListTags;

// ---- returns and gifts ----

void UIDishLViewController::startReturn() {
    if (stopsGuest(AccessRules::WaiterAct::Return)) return;
    // A waiter is logged in already; the local administrator is refused here too.
    loginBack(kLoginReturn, true);
}

namespace {

bool isSent(const NSDishClass& line) { return !SendRoad::isPending(line); }

// Ticked unsent lines take no part in a return: only the sent ones count.
int tickedSent(const NSDeskClass& desk) {
    return int(std::count_if(desk.m_DishList.cbegin(), desk.m_DishList.cend(),
                             [](const DishPtr& d) { return d && d->m_bisChoose && isSent(*d); }));
}

} // namespace

void UIDishLViewController::openReasons(const QString& type, int tag, const QString& title) {
    auto tree = std::make_shared<NSATreeClass>();
    const std::shared_ptr<NSCaipDBClass> db = NSServer::getCaipDB();
    if (db && db->m_Tuidyy) {
        const NSATreeClass& reasons = *db->m_Tuidyy;
        for (int i = 0; i < reasons.m_length; ++i) {
            const QString code = reasons.m_code.value(i), kind = reasons.m_state.value(i);
            if (code.isEmpty()) continue;
            if (kind.isEmpty() || kind == type) tree->AddItem(code, reasons.m_name.value(i), QString(""));
        }
    }
    openSelectDlg(std::move(tree), tag, title, false);
}

void UIDishLViewController::delDishLogined() {
    // A return that went without a confirmation goes again first, under its
    // number; the waiter then sees the table as the server has it.
    if (resendUnconfirmedReturns()) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (m_lineRow < 0 || m_lineRow >= desk->m_DishList.size() || !desk->m_DishList[m_lineRow]) return;
    const DishPtr& line = desk->m_DishList[m_lineRow];
    if (line->m_iState == 0) {
        // A held line goes back whole, with its own remark, without asking.
        m_buffertuiCai = PreparedReturn{line->m_fQuantity, line->m_strRemark};
        tuiCai();
        return;
    }
    const int ticked = tickedSent(*desk);
    const QString title = ticked < 2 ? TextUtil::formatArgs(langText("dishl4"), line->m_strCaipName,
                                                            double(line->m_fQuantity))
                                     : TextUtil::formatArgs(langText("dishl3"), ticked);
    openReasons(QString::fromLatin1(kReasonReturn), kSelectReturnReason, title);
}

void UIDishLViewController::returnWithReason(int entry) {
    if (entry <= 0) return; // nothing chosen yet: the list stays open
    const DeskPtr desk = NSServer::getNowDesk();
    const QString code = m_select && m_select->m_tree() ? m_select->m_tree()->m_code.value(entry) : QString();
    SelectDlgCancel();
    if (tickedSent(*desk) >= 2) {
        tuiCais(code);
        return;
    }
    if (m_lineRow < 0 || m_lineRow >= desk->m_DishList.size() || !desk->m_DishList[m_lineRow]) return;
    const DishPtr& line = desk->m_DishList[m_lineRow];
    m_buffertuiCai = PreparedReturn{0.0f, code};
    openNumDlg(kNumReturnQuantity, TextUtil::fmtNum(line->m_fQuantity),
               TextUtil::formatArgs(langText("dishl40"), line->m_strCaipName, double(line->m_fQuantity)));
}

void UIDishLViewController::returnQuantity(const QString& text) {
    const DeskPtr desk = NSServer::getNowDesk();
    if (!m_buffertuiCai || m_lineRow < 0 || m_lineRow >= desk->m_DishList.size()) return;
    const float q = TextUtil::floatValue(text);
    if (!NSServer::nowOrder().mayReturn(*desk->m_DishList[m_lineRow], q)) {
        showAlert(langText("tishi"), langText("dishl45"), langText("onok"), {}, kAlertNotice);
        return;
    }
    m_buffertuiCai->quantity = q;
    NumDlgCancel();
    tuiCai();
}

void UIDishLViewController::tuiCai() {
    if (!m_buffertuiCai) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (m_lineRow < 0 || m_lineRow >= desk->m_DishList.size()) return;
    const TableOrder order = NSServer::nowOrder();
    const TableOrder::Return r =
        order.returnOf(desk->m_DishList[m_lineRow], m_buffertuiCai->quantity, m_buffertuiCai->reason);
    // Unsent lines stay, and so does every return still waiting for its confirmation.
    sendReturn(QList<DishPtr>{r.line} + r.addOns + order.besideReturns());
}

void UIDishLViewController::tuiCais(const QString& code) {
    const DeskPtr desk = NSServer::getNowDesk();
    const TableOrder order = NSServer::nowOrder();
    QList<DishPtr> lines;
    QList<const NSDishClass*> returnedAddOns;
    for (const DishPtr& t : desk->m_DishList) {
        if (!t) continue;
        if (!t->m_bisChoose || !isSent(*t)) {
            // Unsent lines stay as they are, ticked or not: the server never had them.
            if (t->m_iState == NSDishClass::kStateNew) lines << t;
            continue;
        }
        if (std::find(returnedAddOns.cbegin(), returnedAddOns.cend(), t.get()) != returnedAddOns.cend())
            continue; // returned with its dish already
        const TableOrder::Return r = order.returnOf(t, t->m_fQuantity, code);
        for (const DishPtr& a : desk->m_DishList)
            if (a && a != t && !t->m_bisExp && a->m_bAddOn && !a->m_bisSet &&
                a->m_parentpos == t->m_parentpos)
                returnedAddOns << a.get();
        lines << r.addOns << r.line;
    }
    sendReturn(std::move(lines));
}

LineReturns::Outcome UIDishLViewController::sendReturn(QList<DishPtr> lines) {
    const LineReturns::Outcome out = LineReturns::send(std::move(lines));
    if (out.reread == OrderSender::Reread::UnknownDish)
        showAlert(langText("tishi"), langText("dishl49"), langText("onok"), {}, kAlertNotice);
    reloadData();
    return out;
}

bool UIDishLViewController::resendUnconfirmedReturns() {
    const QList<DishPtr> unsent = LineReturns::waitingAgain();
    if (unsent.isEmpty()) return false;
    const LineReturns::Outcome out = sendReturn(unsent);
    // Refused as out of date, they are gone: the server's reason said so.
    if (out.outdated) return true;
    const bool confirmed = out.booked && out.reread == OrderSender::Reread::Done;
    showAlert(langText("tishi"), confirmed ? langText("returnsagain") : langText("returnswait"), langText("onok"), {},
              kAlertNotice);
    return true;
}

void UIDishLViewController::giving(const QString& marker) {
    const bool reasoned = marker == QLatin1String(kGiftReasoned);
    if (!reasoned) {
        if (isSubViewShow(false)) return;
        if (marker != QLatin1String(kGiftLogined) && stopsGuest(AccessRules::WaiterAct::Gift)) return;
        openReasons(QString::fromLatin1(kReasonGift), kSelectGiftReason, langText("dishl5"));
        return;
    }
    const QString code =
        m_select && m_select->m_tree() ? m_select->m_tree()->m_code.value(m_select->m_pos()) : QString();
    const DeskPtr desk = NSServer::getNowDesk();
    const QString waiter = NSServer::getNowUser()->m_strUserID;
    // The exchanges re-read nothing, so the list stays as it is meanwhile.
    const QList<DishPtr> lines = NSServer::nowOrder().toGive();
    int given = 0;
    bool failed = false;
    for (const DishPtr& l : lines) {
        if (!NSServer().XGiveDish(*l, *desk, code, waiter)) {
            failed = true; // the exchange told why; the lines given so far stay given
            break;
        }
        ++given;
    }
    updateMenu();
    reloadData();
    NSServer::saveSelectDish();
    if (failed) return;
    showAlert(langText("tishi"), given > 0 ? langText("dishl6") : langText("givingnone"), langText("onok"), {}, kAlertNotice);
}

void UIDishLViewController::giveWithReason(int entry) {
    if (entry <= 0) return; // nothing chosen yet: the list stays open
    giving(QString::fromLatin1(kGiftReasoned));
    SelectDlgCancel();
}
