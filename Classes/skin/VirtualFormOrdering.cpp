// Ordering from a dish button: one portion more or less, and the answer
// to the question which of the two.

#include "VirtualForm.h"
#include "VirtualFormShared.h"

#include "AlertView.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "ScreenHost.h"
#include "SkinConstants.h"
#include "SwitchViewController.h"
#include "TableOrder.h"
#include "TextUtil.h"
#include "UIWelcomeViewController.h"
#include "VirtualButton.h"

using virtualform::rootController;
using virtualform::showMessage;

void VirtualForm::quickSel(const CaipPtr& caip, VirtualButton* button, UIWelcomeViewController* w, bool add) {
    if (!caip) return;
    if (add) quickAdd(caip, button, w);
    else quickRemove(caip, button, w);
}

void VirtualForm::quickAdd(const CaipPtr& caip, VirtualButton* button, UIWelcomeViewController* w) {
    if (SwitchViewController::refusesCustomDish(*caip, rootController())) return;
    // It flies even for a dish that is then refused.
    fly(*caip, button, w, true);
    const TableOrder::AddResult r =
        NSServer::nowOrder().pick(caip, NSServer::getCaipDB().get(), TableOrder::kDishButton);
    SwitchViewController* root = rootController();
    switch (r.what) {
    case TableOrder::Added::NoName:
        NSServer::saveSelectDish();
        flashCaip(w);
        return;
    case TableOrder::Added::SoldOut: {
        // Tag 0: its answer does nothing.
        auto* alert = new AlertView(QString::fromUtf8(SkinConstants::kSoldOutTitle),
                                    QString::fromUtf8(SkinConstants::kSoldOutMessage), this,
                                    QString::fromUtf8(SkinConstants::kSoldOutButton), {}, w);
        alert->setTag(0);
        alert->show();
        return;
    }
    case TableOrder::Added::TakenBack:
        NSServer::saveSelectDish();
        showMessage(TextUtil::formatArgs(QString::fromUtf8(SkinConstants::kRestoredFromDeletedToast),
                                         r.line->m_strCaipName));
        flashCaip(w);
        return;
    case TableOrder::Added::OpensSet:
        // Its panel or its detail, which order the set with its components.
        if (root) root->welShowBigCaip(caip);
        return;
    case TableOrder::Added::NeedsChoice:
        // The dialog appends the line when the guest confirms.
        if (root) root->showQuickCaip(caip, r.line);
        return;
    case TableOrder::Added::Merged:
    case TableOrder::Added::Appended:
        NSServer::saveSelectDish();
        flashCaip(w);
        return;
    }
}

void VirtualForm::quickRemove(const CaipPtr& caip, VirtualButton* button, UIWelcomeViewController* w) {
    switch (NSServer::nowOrder().unpick(*caip, TableOrder::kDishButton)) {
    case TableOrder::Removed::Nothing:
        flashCaip(w);
        return;
    case TableOrder::Removed::GroupMember:
        // As on the menu: a set's dish leaves only through the order list.
        showMessage(langText("selectcaip6"));
        return;
    case TableOrder::Removed::Unconfirmed:
        showMessage(TextUtil::formatArgs(langText("unconfirmed"), caip->m_strName));
        return;
    case TableOrder::Removed::Lowered:
    case TableOrder::Removed::TakenOff:
        fly(*caip, button, w, false);
        NSServer::saveSelectDish();
        flashCaip(w);
        return;
    }
}

void VirtualForm::alertView(QWidget* alertView, int buttonIndex) {
    // Only the add-or-remove question of the dish buttons has an answer.
    auto* alert = dynamic_cast<AlertView*>(alertView);
    if (!alert || alert->tag() != SkinConstants::kDishQuestionTag) return;
    if (buttonIndex != 1 && buttonIndex != 2) return;
    // The button and the screen may have gone with a form change meanwhile.
    UIWelcomeViewController* w = m_selController;
    VirtualButton* button = nullptr;
    for (const auto& b : m_buttons)
        if (b.get() == m_selButton) button = b.get();
    quickSel(m_selCaip, button, w, buttonIndex == 1);
}
