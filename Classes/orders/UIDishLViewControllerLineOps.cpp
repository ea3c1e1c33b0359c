// Operations on the order list's lines: tastes for every new line, modifying
// and deleting unsent lines, hastening and serving sent ones, serving or
// holding every new line. A line whose send was never confirmed takes no edit.

#include "UIDishLViewController.h"

#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "OrderListTags.h"
#include "OrderListViews.h"
#include "OrderSender.h"
#include "SendRoad.h"
#include "SwitchViewController.h"
#include "TableOrder.h"
#include "TastesForAll.h"
#include "TextUtil.h"
#include "UISelectViewController.h"

using namespace OrderListTags;
using namespace OrderListViews;

// ---- tastes for every new line ----

void UIDishLViewController::allDishKouw() {
    if (isSubViewShow(false)) return;
    const auto db = NSServer::getCaipDB();
    if (!db || !db->m_kouws) return;
    QList<DishPtr> fresh;
    for (const DishPtr& l : NSServer::getNowDesk()->m_DishList)
        if (l && l->isEditable()) fresh << l;
    // The dialog marks a copy of the menu's tastes: the marks are this list's.
    auto tastes = std::make_shared<NSATreeClass>();
    tastes->copy(*db->m_kouws);
    // The marks set at opening are kept in m_allKouws until applyTastesForAll, which hands them to
    // layTastes together with the marks as they stand when the dialog is confirmed.
    m_allKouws = TastesForAll::markCommon(*tastes, fresh);
    openSelectDlg(tastes, kSelectTastesForAll, langText("dishl51"), true);
}

// Everything the dialog holds is read before SelectDlgCancel closes it: the tree through a shared
// pointer, the typed words as a copy.
void UIDishLViewController::applyTastesForAll() {
    if (!m_select) return;
    const std::shared_ptr<NSATreeClass> tree = m_select->m_tree();
    const QString typed = m_select->m_writeText();
    const QStringList common = m_allKouws.value_or(QStringList());
    const QStringList marked = tree ? TastesForAll::marked(*tree) : QStringList();
    std::optional<QString> freeWords;
    // The names that come back belong to lines the tastes were not laid on. freeWords stays unset
    // unless layTastes fills it, and then the last remembered free words are left as they were.
    const QStringList left = NSServer::nowOrder().layTastes(common, marked, typed, *NSServer::getMenuLookup(), &freeWords);
    if (freeWords) m_lastFreeWords = *freeWords;
    reloadData();
    NSServer::saveSelectDish();
    SelectDlgCancel();
    // Told last, after the dialog is closed, so that the notice does not meet a dialog still open.
    tellUnconfirmed(left);
}

// ---- modifying and deleting unsent lines ----

void UIDishLViewController::modifyCaip(int row) {
    if (isSubViewShow(false)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size() || !desk->m_DishList[row]) return;
    // Every line isFixedSetMember covers is refused here, the set's own line included. delDish is
    // narrower and lets that line through.
    if (isFixedSetMember(*desk, *desk->m_DishList[row])) {
        showAlert(langText("tishi"), QString::fromUtf8("固定套餐无法修改，请重新点选"), langText("onok"), {},
                  kAlertNotice);
        return;
    }
    if (refuseUnconfirmed(*desk->m_DishList[row])) return;
    if (m_root) m_root->modifyCaip(desk->m_DishList[row]);
}

// Takes one of three ways: a dish inside a fixed set is refused, an unsent line is deleted after a
// question, and a line in another state goes into the return flow.
void UIDishLViewController::delDish(int row) {
    if (isSubViewShow(false)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size() || !desk->m_DishList[row]) return;
    // Remembered before the branches, because deleteOneConfirmed and the return steps run later,
    // after an alert or a login, and find their line only through m_lineRow.
    m_lineRow = row;
    const NSDishClass& line = *desk->m_DishList[row];
    // Both tests are needed: isFixedSetMember also holds for the set's own line, which may be
    // deleted or returned as a whole.
    if (line.isGroupMember() && isFixedSetMember(*desk, line)) {
        showAlert(langText("tishi"), QString::fromUtf8("固定套餐内的菜无法单独删除"), langText("onok"), {},
                  kAlertNotice);
        return;
    }
    if (line.m_iState == NSDishClass::kStateNew) {
        showAlert(langText("isok"), TextUtil::formatArgs(langText("dishl8"), line.m_strCaipName), langText("cancel"),
                  {langText("onok")}, kAlertDeleteOne);
        return;
    }
    startReturn();
}

// Deletes one line by way of the ticks: all ticks are cleared, the remembered line alone is
// ticked, and delDishs runs with kNoAlert because the question was already answered. Without the
// clearing, other ticked lines would go too.
void UIDishLViewController::deleteOneConfirmed() {
    const DeskPtr desk = NSServer::getNowDesk();
    desk->clearAllChoose();
    // If the remembered row is out of range by now, nothing is ticked and delDishs stops at its
    // count of zero.
    if (m_lineRow >= 0 && m_lineRow < desk->m_DishList.size()) desk->m_DishList[m_lineRow]->m_bisChoose = true;
    delDishs(QString::fromLatin1(kNoAlert));
    reloadData();
    NSServer::saveSelectDish();
}

// Counts the ticks first and then chooses. With three ticked lines of which one is new, the
// deletion path is taken; with three ticked and none new, the return path.
void UIDishLViewController::delDishs(const QString& marker) {
    if (isSubViewShow(false)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    int ticked = 0, unsent = 0, firstTicked = -1;
    for (int i = 0; i < desk->m_DishList.size(); ++i) {
        const DishPtr& l = desk->m_DishList[i];
        if (!l || !l->m_bisChoose) continue;
        ++ticked;
        // The return flow starts from a single row even when several are ticked, so the first
        // ticked one stands for them; delDishLogined counts the ticked sent lines itself.
        if (firstTicked < 0) firstTicked = i;
        if (l->m_iState == NSDishClass::kStateNew) ++unsent;
    }
    if (ticked == 0) return;
    if (unsent == 0) {
        // Only sent lines: they are returned, never deleted.
        m_lineRow = firstTicked;
        startReturn();
        return;
    }
    if (marker != QLatin1String(kNoAlert)) {
        showAlert(langText("isok"), langText("dishl7"), langText("cancel"), {langText("onok")}, kAlertDeleteTicked);
        return;
    }
    deleteTicked();
}

void UIDishLViewController::deleteTicked() {
    NSServer::nowOrder().removeTicked();
    reloadData();
    NSServer::saveSelectDish();
}

// With ask set this only puts the question and changes nothing; the removal happens in a call with
// ask false.
void UIDishLViewController::delAllDish(bool ask) {
    if (isSubViewShow(false)) return;
    if (ask) {
        showAlert(langText("isok"), langText("dishl14"), langText("cancel"), {langText("onok")}, kAlertDeleteAll);
        return;
    }
    NSServer::nowOrder().removeNewAtEnd();
    reloadData();
    NSServer::saveSelectDish();
}

// ---- hastening, serving and holding ----

void UIDishLViewController::onNote(int row) {
    if (isSubViewShow(false)) return;
    if (stopsGuest(AccessRules::WaiterAct::Hasten)) return;
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size() || !desk->m_DishList[row]) return;
    const NSDishClass& line = *desk->m_DishList[row];
    // An unsent line has nothing in the kitchen to hasten, and a line with no quantity left has
    // been returned whole.
    if (line.m_iState == NSDishClass::kStateNew || line.m_fQuantity <= 0.0f) return;
    m_lineRow = row;
    auto tree = std::make_shared<NSATreeClass>();
    const std::shared_ptr<NSCaipDBClass> db = NSServer::getCaipDB();
    // The reason table mixes several kinds, told apart by m_state. Only rows marked kReasonHasten
    // count here, whereas openReasons also accepts rows with an empty kind.
    if (db && db->m_Tuidyy) {
        const NSATreeClass& reasons = *db->m_Tuidyy;
        for (int i = 0; i < reasons.m_length; ++i)
            if (!reasons.m_code.value(i).isEmpty() && reasons.m_state.value(i) == QLatin1String(kReasonHasten))
                tree->AddItem(reasons.m_code.value(i), reasons.m_name.value(i), QString(""));
    }
    // hastenWithNotice takes entry 0 as nothing chosen, so a list of at most one entry offers
    // nothing to pick and the built-in notices are added.
    if (tree->m_length <= 1) {
        // Several notices share the code kHastenHurry and differ only in their text, which is why
        // code and text both go to the server.
        const std::pair<const char*, QString> notices[] = {
            {kHastenServed, langText("dishl28")}, {"9", langText("dishl29")},        {"5", langText("dishl30")},
            {"6", langText("dishl31")},           {kHastenHurry, langText("dishl32")}, {kHastenHurry, langText("dishl33")},
            {kHastenHurry, langText("dishl34")},  {kHastenHurry, langText("dishl35")}};
        for (const auto& [code, text] : notices) tree->AddItem(QString::fromLatin1(code), text, QString(""));
    }
    openSelectDlg(std::move(tree), kSelectHastenNotice,
                  TextUtil::formatArgs(langText("dishl36"), desk->m_strDeskName, line.m_strCaipName), false);
}

void UIDishLViewController::hastenWithNotice(int entry) {
    if (entry <= 0) return; // nothing chosen yet: the list stays open
    const DeskPtr desk = NSServer::getNowDesk();
    // The list was open for a while, so the row is checked again against the table as it is now.
    if (!m_select || !m_select->m_tree() || m_lineRow < 0 || m_lineRow >= desk->m_DishList.size()) {
        SelectDlgCancel();
        return;
    }
    const DishPtr line = desk->m_DishList[m_lineRow];
    const QString code = m_select->m_tree()->m_code.value(entry), text = m_select->m_tree()->m_name.value(entry);
    // With nothing of the dish remaining, the dialog closes without an exchange and without a
    // message.
    if (!desk->HasDishRemain(*line)) {
        SelectDlgCancel();
        return;
    }
    bool refused = false;
    if (!NSServer().XHastenDish(*line, NSServer::getNowUser()->m_strUserID, code, text, &refused)) {
        SelectDlgCancel();
        // The table changed under the list (a line returned on another
        // tablet): the server said why, the list shows the table as it is.
        if (refused) {
            updateMenu();
            reloadData();
        }
        return;
    }
    // The code, not the text, picks the wording, so all notices under kHastenHurry share one
    // sentence.
    const QString message = code == QLatin1String(kHastenHurry)
                                ? TextUtil::formatArgs(langText("dishl37"), desk->m_strDeskName, text)
                                : TextUtil::formatArgs(langText("dishl38"), desk->m_strDeskName, text);
    updateMenu();
    reloadData();
    SelectDlgCancel();
    showAlert(langText("dishl39"), message, langText("onok"), {}, kAlertNotice);
}

void UIDishLViewController::huacai() {
    const DeskPtr desk = NSServer::getNowDesk();
    const QString waiter = NSServer::getNowUser()->m_strUserID;
    // The loop runs over its own copy of the list, so a change to the table's list during the
    // exchanges cannot disturb it.
    const QList<DishPtr> lines = desk->m_DishList;
    // Takes only ticked lines that were sent, are not held (state 0) and still have a quantity;
    // the other ticked lines are passed over silently. A failed exchange does not stop the rest,
    // and the menu is updated once, after the last.
    for (const DishPtr& l : lines)
        if (l && l->m_bisChoose && !SendRoad::isPending(*l) && l->m_iState != 0 && l->m_fQuantity > 0.0f)
            NSServer().XHastenDish(*l, waiter, QString::fromLatin1(kHastenServed), QString::fromUtf8("划菜"));
    updateMenu();
    reloadData();
}

// With ask set, only the question is shown; with ask false, the overload without arguments does
// the work at once.
void UIDishLViewController::allJiQ(bool ask) {
    if (!ask) {
        allJiQ();
        return;
    }
    if (isSubViewShow(false)) return;
    showAlert(langText("isok"), langText("dishl15"), langText("cancel"), {langText("onok")}, kAlertServeAll);
}

void UIDishLViewController::allJiaoQ(bool ask) {
    if (!ask) {
        allJiaoQ();
        return;
    }
    if (isSubViewShow(false)) return;
    showAlert(langText("isok"), langText("dishl16"), langText("cancel"), {langText("onok")}, kAlertHoldAll);
}

void UIDishLViewController::allJiQ() { setAllServingTypes(0); }
void UIDishLViewController::allJiaoQ() { setAllServingTypes(1); }

// Type 0 comes from allJiQ and type 1 from allJiaoQ. The lines that were changed are saved before
// the waiter is told which ones were left out.
void UIDishLViewController::setAllServingTypes(int type) {
    const QStringList left = NSServer::nowOrder().setServingType(type);
    reloadData();
    NSServer::saveSelectDish();
    tellUnconfirmed(left);
}

// Returns true when the caller must stop, having already shown the notice. Callers therefore test
// it last, after the checks that end silently.
bool UIDishLViewController::refuseUnconfirmed(const NSDishClass& line) {
    if (!line.isUnconfirmed()) return false;
    tellUnconfirmed({line.m_strCaipName});
    return true;
}

// An empty list shows nothing, so callers need no check of their own. Two lines of the same dish
// are named once.
void UIDishLViewController::tellUnconfirmed(QStringList names) {
    names.removeDuplicates();
    if (names.isEmpty()) return;
    showAlert(langText("tishi"),
              TextUtil::formatArgs(langText("unconfirmed"), names.join(langText("namesep"))),
              langText("onok"), {}, kAlertNotice);
}
