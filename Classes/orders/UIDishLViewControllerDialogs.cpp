// The order list's own dialogs (alerts, keypad, selection list), the three
// dispatchers their answers come back to by tag, the overlay guard and the
// other-functions menu.

#include "UIDishLViewController.h"

#include "AlertView.h"
#include "Animator.h"
#include "LoginKinds.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "OrderListTags.h"
#include "SoldOutList.h"
#include "SoldOutRefresh.h"
#include "SwitchViewController.h"
#include "TableOrder.h"
#include "TextField.h"
#include "TextUtil.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"
#include "UIShowXViewController.h"
#include "ViewProps.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

using namespace OrderListTags;

// ---- dialogs ----

void UIDishLViewController::showAlert(const QString& title, const QString& message, const QString& cancel,
                                      const QStringList& others, int tag) {
    auto* alert = new AlertView(title, message, this, cancel, others, window());
    // The tag goes on before show(), because willPresentAlertView fills or lays out the alert by
    // its tag and alertView later picks the answer by it. Button 0 is the cancel button and the
    // entries of `others` count from 1.
    alert->setTag(tag);
    alert->show();
}

// A caller must stop at YES, whichever way it came about. A refused guest gets a notice and the
// act ends there, while a login only postpones it: the act starts again from the login callback,
// not from here.
bool UIDishLViewController::stopsGuest(AccessRules::WaiterAct act) {
    using Act = AccessRules::WaiterAct;
    switch (AccessRules::forGuest(act)) {
    case AccessRules::GuestAnswer::Allowed:
        return false;
    case AccessRules::GuestAnswer::Refused:
        showAlert(langText("tishi"), langText("dishl59"), langText("onok"), {}, kAlertNotice);
        return true;
    case AccessRules::GuestAnswer::Login:
        break;
    }
    // The kind travels with the login so that its callback can tell which act to take up again. An
    // act without a case of its own below counts as a send, so a new act that needs another
    // continuation needs its own case here.
    int kind = kLoginSend;
    switch (act) {
    case Act::Return:
        kind = kLoginReturn;
        break;
    case Act::Gift:
        kind = kLoginGift;
        break;
    case Act::ChooseTable:
        kind = kLoginChooseDesk;
        break;
    case Act::Print:
        kind = kLoginPrint;
        break;
    case Act::WaiterMode:
        kind = kLoginWaiterMode;
        break;
    default:
        break;
    }
    if (m_root) m_root->login(this, kind);
    return true;
}

void UIDishLViewController::openSelectDlg(std::shared_ptr<NSATreeClass> tree, int tag, const QString& title,
                                          bool multi) {
    // An open list is faded out directly, not through SelectDlgCancel, so replacing it neither
    // restores the discount nor drops the tastes kept in m_allKouws. A disabled one is already on
    // its way out and is left alone.
    if (m_select && m_select->isEnabled()) fadeOutSelect();
    auto* dlg = new UISelectViewController(this);
    dlg->setObjectName(QStringLiteral("selectViewController"));
    dlg->setUpViewController(this);
    dlg->setM_tree(std::move(tree));
    dlg->setM_tag(tag);
    dlg->setM_bmulti(multi);
    dlg->loadView();
    dlg->m_title()->setText(title);
    // One still fading out is removed by its own animation's end.
    m_select = dlg;
    ViewProps::setAlpha(dlg, 0.0);
    dlg->show();
    dlg->raise();
    Animator::animate(QString(), 300, {Animator::alpha(dlg, 1.0)});
}

void UIDishLViewController::openNumDlg(int tag, const QString& text, const QString& title) {
    if (m_num && m_num->isEnabled()) NumDlgCancel();
    auto* num = new UINumViewController(this);
    num->setObjectName(QStringLiteral("numViewController"));
    num->setUpViewController(this);
    num->setM_tag(tag);
    num->setM_strNum(text);
    num->setS_title(title);
    // The limits follow from the tag, since one keypad serves counts, money and quantities.
    // Weighing tags carry a row number and so cannot be case labels; they fall to the default
    // together with the return quantity.
    switch (tag) {
    case kNumGuests:
    case kNumJoinGuests: num->setLimits(NumberLimits::Kind::Count); break;
    case kNumBillTotal: num->setLimits(NumberLimits::Kind::Money); break;
    default: num->setLimits(NumberLimits::Kind::Quantity); break; // returns, weighing
    }
    m_num = num;
    num->setGeometry((width() - UINumViewController::kWidth) / 2, (height() - UINumViewController::kHeight) / 2,
                     UINumViewController::kWidth, UINumViewController::kHeight);
    ViewProps::setAlpha(num, 0.0);
    num->show();
    num->raise();
    Animator::animate(QString(), 300, {Animator::alpha(num, 1.0)});
}

void UIDishLViewController::fadeOutSelect() {
    if (!m_select || !m_select->isEnabled()) return; // already closing
    // The animation's end needs this particular dialog, because m_select may point to a newer one
    // by then. The guarded pointer also turns null if the dialog is destroyed during the 0.3 s.
    QPointer<UISelectViewController> dlg = m_select;
    // The disabled state is the mark for "closing" throughout: SelectDlgOk ignores such a dialog,
    // a second fade-out returns early, and openSelectDlg does not try to close it again.
    dlg->setEnabled(false); // a closing dialog answers no more
    Animator::animate(QString::fromLatin1(kAnimSelectBack), 300, {Animator::alpha(dlg, 0.0)}, this,
                      [this, dlg](const QString&, bool) {
                          if (!dlg) return;
                          // Only the field's own dialog clears it. If another list was opened
                          // during the fade, m_select already points to that one and must keep it.
                          if (m_select == dlg) m_select = nullptr;
                          dlg->hide();
                          dlg->deleteLater();
                      });
}

void UIDishLViewController::SelectDlgCancel() {
    // Cancelling the templates ends the print as the panel's cancel does.
    if (m_select && m_select->isEnabled() && m_select->m_tag() == kSelectDiscount) restoreDiscount();
    // The tastes recorded at opening count only while the taste dialog is open, so a cancel drops
    // them. For the other lists there is nothing to drop and the reset does no harm.
    m_allKouws.reset();
    fadeOutSelect();
}

void UIDishLViewController::NumDlgCancel() {
    if (!m_num || !m_num->isEnabled()) return;
    QPointer<UINumViewController> num = m_num;
    // Disabling at once keeps a second tap on OK during the fade from entering the number twice,
    // since NumDlgOk returns for a disabled keypad. The end of the animation clears m_num only if
    // no newer keypad has taken its place.
    num->setEnabled(false);
    Animator::animate(QString::fromLatin1(kAnimKeypadBack), 300, {Animator::alpha(num, 0.0)}, this,
                      [this, num](const QString&, bool) {
                          if (!num) return;
                          if (m_num == num) m_num = nullptr;
                          num->hide();
                          num->deleteLater();
                      });
}

void UIDishLViewController::SelectDlgOk() {
    if (!m_select || !m_select->isEnabled()) return;
    // The position is read before the dispatch, as a handler may close this list or open another
    // one in m_select. Nothing is faded out here: closing after an accepted choice is left to the
    // handlers.
    const int entry = m_select->m_pos();
    switch (m_select->m_tag()) {
    case kSelectTastesForAll: applyTastesForAll(); break;
    case kSelectHastenNotice: hastenWithNotice(entry); break;
    case kSelectReturnReason: returnWithReason(entry); break;
    case kSelectGiftReason: giveWithReason(entry); break;
    case kSelectDiscount: discountChosen(entry); break;
    case kSelectJoinTable: joinTableChosen(entry); break;
    case kSelectWaiter: waiterChosen(entry); break;
    default: break; // not this screen's list: it stays open
    }
}

void UIDishLViewController::NumDlgOk() {
    if (!m_num || !m_num->isEnabled()) return;
    const int tag = m_num->m_tag();
    const QString text = m_num->m_strNum();
    switch (tag) {
    case kNumGuests: {
        const int count = TextUtil::intValue(text);
        // Zero or a negative count is turned down with an alert, and the return leaves the keypad
        // open beneath it so that the number can be corrected.
        if (count <= 0) {
            showAlert(langText("tishi"), langText("dishl46"), langText("onok"), {}, kAlertGuestsRefused);
            return;
        }
        setGuests(count);
        return;
    }
    case kNumReturnQuantity: returnQuantity(text); return;
    case kNumBillTotal: setBillTotal(text); return;
    case kNumJoinGuests: joinWithGuests(text); return;
    default: break;
    }
    // Weighing has no fixed tag: the row is packed into it. The last two digits must equal
    // kWeighSuffix, and dividing by kWeighRowFactor gives back the row. The fixed tags have
    // returned above, so they cannot be mistaken for a row.
    if (tag % 100 == kWeighSuffix) weighEntered(tag / kWeighRowFactor, text);
}

void UIDishLViewController::alertView(QWidget* alert, int buttonIndex) {
    // This undoes the setCanR(false) of otherFun. It stands before every early return so that
    // cancelling the menu lifts it as well.
    NSServer::setCanR(true);
    // The opening panel lends its fields: they come back before it goes.
    if (alert && ViewProps::tag(alert) == kAlertOpenPanel) reclaimOpenPanelFields();
    // A typed discount amount applies before the print panel's button acts;
    // cancel ends the print and puts back the discount the bill held.
    if (alert && ViewProps::tag(alert) == kAlertPrintPanel && tf_zhek) {
        // This has to be read before resign() ends the editing, or the field would no longer count
        // as the one being edited. A running timer also means a typed amount, one whose preview
        // has not been refreshed yet.
        const bool typedAmount = TextField::editingField() == tf_zhek || m_amountTimer.isActive();
        tf_zhek->resign();
        if (buttonIndex > 0 && typedAmount) textFieldDidEndEditing(tf_zhek);
        // Stopped for every button, cancel included, so that a pending refresh does not send the
        // amount after the panel has been answered.
        m_amountTimer.stop();
    }
    // Kept apart from the block above because the discount must go back even when the amount field
    // no longer exists.
    if (alert && ViewProps::tag(alert) == kAlertPrintPanel && buttonIndex == 0) restoreDiscount();
    // Not printing without the unpriced dish leads back to the panel it was asked from.
    if (alert && buttonIndex == 0 && m_unpricedFromPanel &&
        (ViewProps::tag(alert) == kAlertStatementUnpriced || ViewProps::tag(alert) == kAlertGuestBillUnpriced))
        showPrintPanel();
    // Everything that a cancel must also do stands above this line; below it only a real choice is
    // handled.
    if (!alert || buttonIndex == 0) return;
    const bool first = buttonIndex == 1;
    switch (ViewProps::tag(alert)) {
    case kAlertDeleteAll:
        if (first) delAllDish(false);
        break;
    case kAlertHoldAll:
        if (first) allJiaoQ();
        break;
    case kAlertServeAll:
        if (first) allJiQ();
        break;
    case kAlertDeleteOne:
        if (first) deleteOneConfirmed();
        break;
    case kAlertDeleteTicked:
        if (first) delDishs(QString::fromLatin1(kNoAlert));
        break;
    case kAlertSendConfirm:
        // The question interrupted a send, so it goes on with the lines that pass recorded in
        // m_sendIndex: -1 for all or the ticked ones, otherwise one row. The price warning below
        // instead starts a new send with an empty marker and -1.
        if (first) onSendCaip(LoginKind::kLoggedIn, m_sendIndex);
        break;
    case kAlertPrintPanel:
        if (buttonIndex == 1) chooseRebate();
        else if (buttonIndex == 2) printStatement();
        else if (buttonIndex == 3) printGuestBill();
        break;
    case kAlertOtherFunctions:
        if (buttonIndex >= kMenuRestoreDeleted && buttonIndex <= kMenuReservations) otherFunction(buttonIndex);
        break;
    case kAlertWeighConfirm:
        if (first) confirmWeighing();
        break;
    case kAlertPaste:
        if (first) pasteDeskDishs(false);
        break;
    case kAlertJoinConfirm:
        if (first) joinConfirmed();
        break;
    case kAlertOpenPanel:
        if (buttonIndex == 1) openPanelWaiters();
        else if (buttonIndex == 2) openPanelConfirmed();
        break;
    case kAlertPriceWarning:
        if (first) onSendCaip(QString(), -1);
        break;
    case kAlertStatementUnpriced:
    case kAlertGuestBillUnpriced:
        if (!first) break;
        // The panel's discount is the one this paper prints.
        if (m_unpricedFromPanel) m_discount.printing();
        // Both unpriced questions share this branch, so the tag decides between the guest bill and
        // the statement. The discount is marked as printing first, and only when the print panel
        // asked, as otherwise no panel discount is involved.
        printLater(ViewProps::tag(alert) == kAlertGuestBillUnpriced);
        break;
    default: break;
    }
}

// ---- the other-functions menu ----

void UIDishLViewController::otherFun() {
    const int deleted = int(NSServer::getRubbishs()->size());
    // The position in this list is the button index less one: the first entry answers with 1, the
    // last with 12. The order must therefore agree with the kMenu constants that otherFunction
    // switches on, and the layout loop in willPresentAlertView counts on twelve entries.
    const QStringList entries{TextUtil::formatArgs(langText("dishl11"), deleted),
                              langText("dishl12"),
                              langText("dishl13"),
                              langText("dishl53"),
                              langText("cleandesk"),
                              langText("print"),
                              langText("adddesk"),
                              langText("dishl60"),
                              langText("trundesk"),
                              langText("dishl61"),
                              langText("dishl63"),
                              langText("dishl64")};
    showAlert(TextUtil::formatArgs(langText("dishl9"), deleted), QString(""), langText("cancel"), entries,
              kAlertOtherFunctions);
    // Stays off while the menu is open; alertView turns it on again whichever button closes the
    // menu.
    NSServer::setCanR(false);
}

void UIDishLViewController::willPresentAlertView(QWidget* view) {
    if (view && ViewProps::tag(view) == kAlertOpenPanel) {
        fillOpenPanel(view);
        return;
    }
    if (view && ViewProps::tag(view) == kAlertPrintPanel) {
        fillPrintPanel(view);
        return;
    }
    auto* alert = qobject_cast<AlertView*>(view);
    if (!alert || alert->tag() != kAlertOtherFunctions) return;
    // Twelve entries in one column would crowd a landscape screen: two
    // columns of six, the cancel button across the foot.
    QWidget* panel = alert->panel();
    QPushButton* cancel = alert->buttonAtIndex(0);
    if (!panel || !cancel) return;
    // Two columns of 250 make a panel 500 wide, which leaves 468 for the text between the margins
    // of 16.
    constexpr int kColumn = 250, kRow = 48, kRows = 6, kMargin = 16;
    int top = 18;
    for (QLabel* l : panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // The menu passes an empty message, whose label would otherwise leave a gap above the
        // buttons.
        if (l->text().isEmpty()) continue;
        // heightForWidth gives -1 for a label that does not wrap, so the size hint serves as the
        // lower bound.
        const int h = std::max(l->heightForWidth(2 * kColumn - 2 * kMargin), l->sizeHint().height());
        l->setGeometry(kMargin, top, 2 * kColumn - 2 * kMargin, h);
        top += h + 6;
    }
    top += 8;
    for (int i = 1; i <= 12; ++i) {
        QPushButton* b = alert->buttonAtIndex(i);
        if (!b) continue;
        // Buttons run down the first column and then the second: button 6 gets column 0, row 5 and
        // button 7 gets column 1, row 0.
        const int column = (i - 1) / kRows, row = (i - 1) % kRows;
        b->setGeometry(column * kColumn, top + row * kRow, kColumn, kRow);
        // The line between the columns is appended to the existing style, as setStyleSheet alone
        // would replace the button's look.
        if (column == 0) b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton{border-right:1px solid #d3d3d8;}"));
    }
    cancel->setGeometry(0, top + kRows * kRow, 2 * kColumn, kRow);
    // Six rows of entries and one for cancel. With a single label 20 high, top is 18 + 20 + 6 + 8
    // = 52 and the panel 52 + 7 * 48 = 388 high.
    const QSize size(2 * kColumn, top + (kRows + 1) * kRow);
    panel->setGeometry(QRect(QPoint((alert->width() - size.width()) / 2, (alert->height() - size.height()) / 2), size));
}

void UIDishLViewController::otherFunction(int entry) {
    switch (entry) {
    case kMenuRestoreDeleted: restoreDeleted(); break;
    case kMenuCopy: copyDeskDishs(); break;
    // True makes the paste ask first; its confirmation comes back as kAlertPaste, which calls the
    // same method with false.
    case kMenuPaste: pasteDeskDishs(true); break;
    case kMenuOfflineTables:
        if (m_root) m_root->chooseOutDesk();
        break;
    case kMenuClearTable: clearDesk(); break;
    case kMenuPrint: print(); break;
    case kMenuJoinTable: addDeskXiaoF(); break;
    case kMenuSoldOut: showSoldOut(); break;
    case kMenuChangeTable: turnDesk(); break;
    // False says that no table choice led here, so an offline table is refused.
    case kMenuTableDetails: changeDeskTitle(false); break;
    case kMenuReports:
        if (m_root) m_root->showWebSearch();
        break;
    case kMenuReservations:
        if (m_root) m_root->showYudingChoose();
        break;
    default: break;
    }
}

void UIDishLViewController::restoreDeleted() {
    // What is sold out stays on the deleted list, for when it is back.
    QStringList soldOut;
    // The names of the lines left behind are collected in soldOut for the notice below, which
    // appears only if there are any.
    NSServer::nowOrder().bringBackAll(NSServer::getSoldOut(), &soldOut);
    reloadData();
    NSServer::saveSelectDish();
    if (!soldOut.isEmpty())
        showAlert(langText("tishi"),
                  TextUtil::formatArgs(langText("soldout2"), soldOut.join(langText("namesep"))),
                  langText("onok"), {}, kAlertNotice);
}

void UIDishLViewController::showSoldOut() {
    if (!SoldOutRefresh::now()) return; // the exchange has told the user
    if (m_root) m_root->showSellOutList();
}

void UIDishLViewController::turnDesk() {
    if (m_root) m_root->trunDesk();
}

void UIDishLViewController::openPanelWaiters() {
    const auto db = NSServer::getCaipDB();
    if (!db) return;
    // alertView has already taken the opening panel's fields back by now, so what was typed there
    // outlives the panel while a waiter is chosen. The choice arrives in waiterChosen through its
    // tag.
    openSelectDlg(db->m_users, kSelectWaiter, langText("dishl62"), false);
}

// ---- the overlay guard ----

bool UIDishLViewController::isSubViewShow(bool testOnly) {
    // One call closes at most one overlay, the root's before this screen's own, and still answers
    // YES after closing it, so the tap that closed it does nothing else.
    if (m_root) {
        if (m_root->loginViewController()) {
            if (!testOnly) m_root->loginBack();
            return true;
        }
        if (m_root->selectViewController()) {
            if (!testOnly) m_root->SelectDlgCancel();
            return true;
        }
        if (m_root->numViewController()) {
            if (!testOnly) m_root->NumDlgCancel();
            return true;
        }
    }
    // A list still fading out counts as shown, since m_select is cleared only when the animation
    // ends. Cancelling it again is harmless because both the discount and the fade-out check that
    // it is enabled.
    if (m_select) {
        if (!testOnly) SelectDlgCancel();
        return true;
    }
    if (m_num) {
        if (!testOnly) NumDlgCancel();
        return true;
    }
    if (m_showX) {
        if (!testOnly) clearShow();
        return true;
    }
    return false;
}
