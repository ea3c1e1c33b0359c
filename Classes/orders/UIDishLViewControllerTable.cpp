// The table operations of the order list: the opening panel, guests and a
// manual total, choosing, clearing and joining tables, the waiter call,
// copying and pasting lines, waiter mode and the bill print with a discount.

#include "FitLabel.h"
#include "UIDishLViewController.h"

#include "AlertView.h"
#include "Animator.h"
#include "DeskStates.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "NSUserClass.h"
#include "OrderListTags.h"
#include "OrderSender.h"
#include "ResourceImage.h"
#include "ScreenHost.h"
#include "SoldOutList.h"
#include "SwitchViewController.h"
#include "TableClear.h"
#include "TableJoin.h"
#include "TableOpening.h"
#include "TableOrder.h"
#include "TextField.h"
#include "TextUtil.h"
#include "TextView.h"
#include "UIMyAlertViewController.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"
#include "ViewProps.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace OrderListTags;

namespace {

constexpr const char* kLoggedIn = "NO_LOGIN";
constexpr int kPrintDelayMs = 1000;
constexpr int kPrintRetryMs = 200;
// A pause this long in typing the discount amount shows what it leaves to pay.
constexpr int kAmountPauseMs = 600;
constexpr const char* kChooseTableFirst = "请先选择桌台，然后进行操作";
const QColor kPanelText = QColor::fromRgbF(0.3, 0.3, 0.3);

QLabel* panelLabel(QWidget* panel, const QRect& r, const QString& text) {
    auto* l = new FitLabel(text, panel);
    l->setGeometry(r);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(kPanelText.name()));
    l->show();
    return l;
}

TextField* panelField(QWidget* parent, const QRect& r, TextField::Keyboard keyboard, const QString& text,
                      const char* name) {
    auto* f = new TextField(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(r);
    f->setKeyboard(keyboard);
    f->setText(text);
    f->setAlignment(Qt::AlignCenter);
    f->setReturnKey(TextField::ReturnKey::Done);
    f->setBorder(TextField::Border::RoundedRect);
    return f;
}

// The discount amount as the print panel's field shows it.
QString amountText(float amount) { return amount == 0.0f ? QStringLiteral("0") : TextUtil::fmtNum(amount); }

QString printPanelTitle(const std::optional<QString>& templateId);

} // namespace

// ---- the opening panel ----

void UIDishLViewController::changeDeskTitle(bool fromChoice) {
    // Opened from the menu, the panel is no answer to a send's table choice.
    if (!fromChoice && m_root) m_root->forgetSendAwaitingDesk();
    if (!fromChoice && NSServer::getNowDesk()->m_strDeskID.isEmpty()) {
        showAlert(langText("tishi"), QString::fromUtf8(kChooseTableFirst), langText("onok"), {},
                  kAlertOfflineRefused);
        return;
    }
    showOpenPanel();
}

void UIDishLViewController::showOpenPanel() {
    auto* box = new UIMyAlertViewController(this);
    box->setObjectName(QStringLiteral("openPanel"));
    // The panel opens a free table and changes an open one: its title says which.
    const DeskPtr desk = NSServer::getNowDesk();
    const char* title = TableOpening::changesOpenTable(*desk) ? "修改开台，桌台:[%@]" : "开台，桌台:[%@]";
    box->updateWithTitle(TextUtil::formatArgs(QString::fromUtf8(title), desk->m_strDeskName), QString(""), this,
                         langText("cancel"), {QString::fromUtf8("选择服务员"), langText("onok")});
    box->setTag(kAlertOpenPanel);
    box->show();
    NSServer::setCanR(false);
}

void UIDishLViewController::fillOpenPanel(QWidget* panel) {
    panelLabel(panel, {10, 50, 120, 30}, QString::fromUtf8("服务员工号:"));
    panelLabel(panel, {10, 90, 120, 30}, QString::fromUtf8("人数:"));
    panelLabel(panel, {10, 130, 120, 30}, QString::fromUtf8("备注:"));
    const DeskPtr desk = NSServer::getNowDesk();
    const bool changes = TableOpening::changesOpenTable(*desk);
    // A change starts from what this tablet last read of this very bill;
    // texts typed for another table or bill would replace values the waiter
    // never saw here.
    const bool otherBill = changes && (!m_openPanelShown || m_openPanelShown->deskId != desk->m_strDeskID ||
                                       m_openPanelShown->bill != desk->m_strLinesBill);
    if (!tf_fwy || !tf_rens || !tf_beiz || otherBill) {
        dropOpenPanelFields();
        const QString remark = changes ? TextUtil::nonNull(desk->m_strZTBZ) : QString("");
        tf_fwy = panelField(this, {140, 50, 130, 30}, TextField::Keyboard::Default, desk->m_strWaiterID, "tf_fwy");
        tf_rens = panelField(this, {140, 90, 130, 30}, TextField::Keyboard::NumberPad,
                             TextUtil::fmtI(desk->m_iClientNum), "tf_rens");
        tf_beiz = panelField(this, {140, 130, 130, 30}, TextField::Keyboard::Default, remark, "tf_beiz");
        if (changes)
            m_openPanelShown = OpenPanelShown{desk->m_strDeskID, desk->m_strLinesBill, tf_rens->text(),
                                              tf_fwy->text(), remark};
        for (TextField* f : {tf_fwy.data(), tf_rens.data(), tf_beiz.data()})
            connect(f, &QLineEdit::returnPressed, this, [this, f] { textFieldShouldReturn(f); });
    }
    for (TextField* f : {tf_beiz.data(), tf_rens.data(), tf_fwy.data()}) {
        f->setParent(panel);
        f->show();
    }
}

TextField* UIDishLViewController::openPanelField(int which) const {
    switch (which) {
    case 0: return tf_fwy;
    case 1: return tf_rens;
    case 2: return tf_beiz;
    default: return nullptr;
    }
}

TextField* UIDishLViewController::tfZhek() const { return tf_zhek; }
TextView* UIDishLViewController::tvZhek() const { return tv_zhek; }

void UIDishLViewController::reclaimOpenPanelFields() {
    // The panel deletes its children when it goes; the fields stay here.
    for (TextField* f : {tf_fwy.data(), tf_rens.data(), tf_beiz.data()}) {
        if (!f) continue;
        if (f->isEditing()) f->resign();
        f->hide();
        f->setParent(this);
    }
}

void UIDishLViewController::dropOpenPanelFields() {
    for (QPointer<TextField>* f : {&tf_fwy, &tf_rens, &tf_beiz}) {
        if (*f) (*f)->deleteLater();
        *f = nullptr;
    }
    m_openPanelShown.reset();
}

void UIDishLViewController::waiterChosen(int entry) {
    const std::shared_ptr<NSATreeClass> users = m_select ? m_select->m_tree() : nullptr;
    SelectDlgCancel();
    if (tf_fwy && users && entry >= 0 && entry < users->m_code.size()) tf_fwy->setText(users->m_code[entry]);
    showOpenPanel();
}

void UIDishLViewController::openPanelConfirmed() {
    const DeskPtr desk = NSServer::getNowDesk();
    const QString guests = tf_rens ? tf_rens->text() : QString("");
    const QString waiter = tf_fwy ? tf_fwy->text() : QString("");
    const QString remark = tf_beiz ? tf_beiz->text() : QString("");
    if (TableOpening::changesOpenTable(*desk)) {
        // Only what the waiter changed, each with what the panel showed: the
        // server refuses a value another tablet changed since, and says so.
        NSServer::TableInfoChange change;
        if (const std::optional<OpenPanelShown> shown = m_openPanelShown) {
            if (guests != shown->guests) change.guests = NSServer::TableInfoChange::Field{guests, shown->guests};
            if (waiter != shown->waiter) change.waiter = NSServer::TableInfoChange::Field{waiter, shown->waiter};
            if (remark != shown->remark) change.remark = NSServer::TableInfoChange::Field{remark, shown->remark};
        }
        if (!change.isEmpty()) NSServer().changeDesk(change);
        dropOpenPanelFields();
        // The server's values, whatever became of the change: the waiter
        // and remark too, which the next panel shows and expects.
        NSServer().XDeskDetail(*desk);
        updateMenu();
        reloadData();
        return;
    }
    if (!TableOpening::open(*desk, guests, waiter, remark)) return;
    dropOpenPanelFields();
    if (m_root) m_root->outDeskAddToDesk(std::nullopt);
    else reloadData();
}

// ---- guests and a manual total ----

void UIDishLViewController::changeRens() {
    if (isSubViewShow(false)) return;
    openNumDlg(kNumGuests, QString(""), TextUtil::formatArgs(langText("dishl17"), NSServer::getNowDesk()->m_strDeskName));
}

void UIDishLViewController::setGuests(int count) {
    const DeskPtr desk = NSServer::getNowDesk();
    if (!desk->m_strDeskID.isEmpty() && desk->m_strDeskState == DeskState::kOpen &&
        !NSServer().setDeskPeoples(count)) {
        // Refused or unanswered: the list shows what the server holds.
        NumDlgCancel();
        updateMenu();
        reloadData();
        return;
    }
    if (!desk->m_strDeskID.isEmpty() && desk->m_strDeskState != DeskState::kOpen) NSServer().setDeskPeoples(count);
    desk->m_iClientNum = count;
    NumDlgCancel();
    reloadData();
    NSServer::saveSelectDish();
}

void UIDishLViewController::changeMoney() {
    openNumDlg(kNumBillTotal, NSServer::getNowDesk()->GetAllDishPrice().text(), langText("dishl18"));
}

void UIDishLViewController::setBillTotal(const QString& text) {
    NSServer::getNowDesk()->m_strAllDishPrice = Money::fromText(text);
    NumDlgCancel();
    reloadData();
}

// ---- choosing and clearing the table ----

void UIDishLViewController::chooseDesk(const QString& marker) {
    if (isSubViewShow(false)) return;
    if (!NSServer::getCanChooseDesk()) {
        updateMenu();
        reloadData();
        return;
    }
    if (marker != QLatin1String(kLoggedIn) && stopsGuest(AccessRules::WaiterAct::ChooseTable)) return;
    if (m_root) m_root->chooseDesk(true);
    m_lastFreeWords = QString("");
}

void UIDishLViewController::clearDesk() {
    if (!NSServer::getNowDesk()->m_strDeskID.isEmpty()) {
        OrderSender::Reread read = OrderSender::Reread::Done;
        const TableClear::Outcome outcome = TableClear::run(&read);
        if (read == OrderSender::Reread::UnknownDish)
            showAlert(langText("tishi"), langText("dishl49"), langText("onok"), {}, kAlertNotice);
        // The party has left: the next one's table is chosen, behind what
        // the clear told of its lines, as a system alert stays in front.
        if (outcome == TableClear::Outcome::Done) {
            const QList<AlertView*> told = AlertView::openAlerts();
            chooseDesk();
            for (AlertView* a : told)
                if (a) a->raise();
        }
    }
    reloadData();
}

// ---- joining another table's bill ----

void UIDishLViewController::addDeskXiaoF() {
    const DeskPtr desk = NSServer::getNowDesk();
    if (desk->m_strDeskName.isEmpty()) {
        showAlert(langText("tishi"), langText("adddeskNo"), langText("onok"), {}, kAlertNotice);
        return;
    }
    NSServer().DownloadDeskState(false);
    openSelectDlg(NSServer::getDesks(), kSelectJoinTable, TextUtil::formatArgs(langText("dishl54"), desk->m_strDeskName),
                  false);
}

void UIDishLViewController::joinTableChosen(int p) {
    const std::shared_ptr<NSATreeClass> map = m_select ? m_select->m_tree() : nullptr;
    // A room or an empty entry is no table: the list stays.
    if (!map || p < 0 || p >= map->m_length || map->m_code.value(p).isEmpty()) return;
    SelectDlgCancel();
    const QString noted = map->m_state.value(p);
    const DeskPtr other = TableJoin::readOther(*map, p);
    if (!other) return;
    bufferoutDesk = other;
    const QString message = other->m_strDeskState != noted
                                ? TextUtil::formatArgs(langText("dishl55"), other->m_strDeskState, noted)
                                : TextUtil::formatArgs(langText("dishl56"), other->m_strDeskName);
    showAlert(langText("tishi"), message, langText("no"), {langText("yes")}, kAlertJoinConfirm);
}

void UIDishLViewController::joinConfirmed() {
    if (!bufferoutDesk) return;
    if (bufferoutDesk->m_strDeskState == DeskState::kFree) {
        openNumDlg(kNumJoinGuests, QStringLiteral("1"),
                   TextUtil::formatArgs(langText("dishl58"), bufferoutDesk->m_strDeskName));
        return;
    }
    addDeskXiaoFOk(std::nullopt);
}

void UIDishLViewController::joinWithGuests(const QString& text) {
    NumDlgCancel();
    addDeskXiaoFOk(text);
}

bool UIDishLViewController::addDeskXiaoFOk(const std::optional<QString>& guests) {
    if (!bufferoutDesk) return false;
    const TableJoin::Outcome outcome = TableJoin::run(*bufferoutDesk, guests);
    if (outcome == TableJoin::Outcome::Failed) return false;
    // The bill as it is now, joined or not (the server said why not).
    updateMenu();
    reloadData();
    if (outcome != TableJoin::Outcome::Done) return false;
    showAlert(langText("tishi"), langText("dishl57"), langText("onok"), {}, kAlertNotice);
    return true;
}

// ---- the waiter call ----

void UIDishLViewController::call() { NSServer().XCall(); }

// ---- copy and paste ----

void UIDishLViewController::copyDeskDishs() {
    const DeskPtr desk = NSServer::getNowDesk();
    *NSServer::getCaipCopys() = NSServer::nowOrder().copies();
    NSServer::setCopyDeskId(desk->m_strDeskID);
    const int dishes = NSDeskClass::dishCount(*NSServer::getCaipCopys());
    if (m_root)
        m_root->showMessage(dishes > 0 ? TextUtil::formatArgs(langText("copied1"), dishes) : langText("copied2"));
}

void UIDishLViewController::pasteDeskDishs(bool ask) {
    const DeskPtr desk = NSServer::getNowDesk();
    const auto copies = NSServer::getCaipCopys();
    if (NSServer::getCopyDeskId() == desk->m_strDeskID) {
        showAlert(langText("lost"), langText("dishl1"), langText("onok"), {}, kAlertNotice);
        return;
    }
    if (ask) {
        showAlert(langText("isok"), TextUtil::formatArgs(langText("dishl2"), desk->m_strDeskName, NSDeskClass::dishCount(*copies)),
                  langText("cancel"), {langText("onok")}, kAlertPaste);
        return;
    }
    const auto user = NSServer::getNowUser();
    const TableOrder::LeftOut left =
        NSServer::nowOrder().paste(*copies, user->m_strUserID, user->m_strUserName, NSServer::getCaipDB().get(),
                                   NSServer::getPortionFactors());
    copies->clear();
    reloadData();
    NSServer::saveSelectDish();
    if (left.isEmpty()) return;
    const QString sep = langText("namesep");
    QStringList why;
    if (!left.alone.isEmpty()) why << TextUtil::formatArgs(langText("paste1"), left.alone.join(sep));
    if (!left.soldOut.isEmpty()) why << TextUtil::formatArgs(langText("soldout2"), left.soldOut.join(sep));
    if (!left.beyondLimits.isEmpty()) why << TextUtil::formatArgs(langText("paste2"), left.beyondLimits.join(sep));
    if (!left.emptySets.isEmpty()) why << TextUtil::formatArgs(langText("paste3"), left.emptySets.join(sep));
    showAlert(langText("tishi"), why.join(u'\n'), langText("onok"), {}, kAlertNotice);
}

// ---- waiter mode ----

void UIDishLViewController::changefwykr(const QString& marker) {
    if (isSubViewShow(false)) return;
    QString message;
    if (NSServer::isWaiterUser()) {
        NSServer::setIsWaiterUser(false);
        message = langText("dishl20");
    } else {
        if (marker != QLatin1String(kLoggedIn) && stopsGuest(AccessRules::WaiterAct::WaiterMode)) return;
        NSServer::setIsWaiterUser(true);
        message = langText("dishl21");
    }
    showfwykr();
    showAlert(langText("dishl19"), message, langText("onok"), {}, kAlertNotice);
    lb_user->setText(NSServer::isWaiterUser() ? NSServer::getNowUser()->m_strUserName : QString(""));
}

void UIDishLViewController::showfwykr() {
    const bool waiter = NSServer::isWaiterUser();
    for (QPushButton* b : {bt_otherFun, bt_trun, bt_giving}) {
        ViewProps::setAlpha(b, waiter ? 1.0 : 0.0);
        // Hidden in guest mode: they take no touches.
        b->setAttribute(Qt::WA_TransparentForMouseEvents, !waiter);
        b->setEnabled(waiter);
    }
    const QString image = waiter ? QStringLiteral("1-35.png") : QStringLiteral("1-36.png");
    bt_fwykr->setProperty("imageName", image);
    if (ResourceImage::exists(image))
        bt_fwykr->setStyleSheet(QStringLiteral("QPushButton{border:none;border-image:url(%1);color:white;"
                                               "font-weight:bold;font-size:18px;}")
                                    .arg(NSServer::resourcePath(image)));
    bt_fwykr->setText(langText("dishl19"));
}

bool UIDishLViewController::textFieldShouldReturn(TextField* field) {
    if (!field) return true;
    const bool typedAmount = field == tf_zhek && TextField::editingField() == field;
    field->resign();
    // A typed amount goes to the server on the user's own acts only (keys
    // typed, this key and the print panel's buttons), never when the focus
    // moves away by itself (an alert, another window).
    if (typedAmount) textFieldDidEndEditing(field);
    return true;
}

void UIDishLViewController::textFieldDidEndEditing(TextField* field) {
    if (!field || field != tf_zhek) return;
    const NumberLimits::Verdict why = NumberLimits::check(field->text(), NumberLimits::Kind::Money);
    if (why != NumberLimits::Verdict::Ok) {
        showAlert(langText("tishi"), UINumViewController::refusalText(why, NumberLimits::Kind::Money), langText("onok"),
                  {}, kAlertNotice);
        field->setText(TextUtil::fmtNum(m_discount.amount()));
        return;
    }
    m_amountTimer.stop();
    // Whole amounts only: the fractional part is dropped.
    m_discount.setAmount(float(TextUtil::intValue(field->text())));
    if (!applyDiscount()) tellDiscountRefused();
}

void UIDishLViewController::discountAmountTyped() {
    if (!tf_zhek || !tv_zhek) return;
    // The exchange under way (a print, the panel's own) comes first.
    if (NSTcpPacket::isExchangeRunning()) {
        m_amountTimer.start(kAmountPauseMs);
        return;
    }
    // An amount no restaurant means waits for the return key, which says why.
    if (NumberLimits::check(tf_zhek->text(), NumberLimits::Kind::Money) != NumberLimits::Verdict::Ok) return;
    const float typed = float(TextUtil::intValue(tf_zhek->text()));
    if (typed == m_discount.amount()) return;
    m_discount.setAmount(typed);
    if (!applyDiscount()) tellDiscountRefused();
}

bool UIDishLViewController::applyDiscount() {
    const bool done = m_discount.apply();
    if (!done) {
        // Another tablet changed the bill's discount since this panel saw it
        // (the server's answer says to what): the panel shows the bill as it
        // is now.
        if (tf_zhek) tf_zhek->setText(amountText(m_discount.amount()));
        for (UIMyAlertViewController* box : UIMyAlertViewController::openBoxes())
            if (box->tag() == kAlertPrintPanel && box->lb_title())
                box->lb_title()->setText(printPanelTitle(m_discount.templateId()));
    }
    if (tv_zhek) tv_zhek->setText(m_discount.previewText());
    return done;
}

void UIDishLViewController::tellDiscountRefused() {
    // Over the panel, at once: the waiter chooses again from what it shows now.
    if (!m_discount.refusal().isEmpty())
        showAlert(langText("tishi"), m_discount.refusal(), langText("onok"), {}, kAlertNotice);
}

void UIDishLViewController::restoreDiscount() {
    m_amountTimer.stop();
    // A discount a print used stays on the bill: the waiter hears which.
    const QString told = m_discount.restore();
    if (!told.isEmpty()) showAlert(langText("tishi"), told, langText("onok"), {}, kAlertNotice);
}

// ---- printing with a discount ----

namespace {

// The print panel's title: it asks for a template while the bill has none,
// and names the one in force once it has one (chosen now or printed before).
QString printPanelTitle(const std::optional<QString>& templateId) {
    if (!templateId || templateId->isEmpty()) return QString::fromUtf8("打印账单，选择折扣模板:");
    const auto db = NSServer::getCaipDB();
    const QString name = db && db->m_rebate ? db->m_rebate->GetNameFromID(*templateId) : *templateId;
    return langText("dishl41") + u' ' + name;
}

} // namespace

void UIDishLViewController::print(const QString& marker) {
    if (isSubViewShow(false)) return;
    if (NSServer::getNowDesk()->m_strDeskName.isEmpty()) {
        showAlert(langText("tishi"), QString::fromUtf8(kChooseTableFirst), langText("onok"), {}, kAlertNotice);
        return;
    }
    if (marker != QLatin1String(kLoggedIn) && stopsGuest(AccessRules::WaiterAct::Print)) return;
    NSServer().getRebate();
    m_amountTimer.stop();
    // A bill the server shows nothing of prints at once.
    if (!m_discount.open()) {
        if (!m_discount.told().isEmpty())
            showAlert(langText("tishi"), m_discount.told(), langText("onok"), {}, kAlertNotice);
        printAsked(false, false);
        return;
    }
    showPrintPanel();
    NSServer::setCanR(false);
    // What became of a panel a stop left, over this one.
    if (!m_discount.told().isEmpty())
        showAlert(langText("tishi"), m_discount.told(), langText("onok"), {}, kAlertNotice);
}

void UIDishLViewController::showPrintPanel() {
    auto* box = new UIMyAlertViewController(this);
    box->setObjectName(QStringLiteral("printPanel"));
    // Its cancel closes it without printing in every state, under one word.
    box->updateWithTitle(printPanelTitle(m_discount.templateId()), QString(""), this, langText("cancel"),
                         {langText("dishl43"), QString::fromUtf8("打印对账单"), QString::fromUtf8("打印客用单")});
    box->setTag(kAlertPrintPanel);
    box->show();
}

void UIDishLViewController::fillPrintPanel(QWidget* panel) {
    panelLabel(panel, {10, 50, 120, 30}, langText("dishl50"));
    // The amount in force, so that what the field shows is what the bill gets.
    auto* field = panelField(panel, {140, 50, 130, 30}, TextField::Keyboard::NumberPad,
                             amountText(m_discount.amount()), "tf_zhek");
    connect(field, &QLineEdit::returnPressed, this, [this, field] { textFieldShouldReturn(field); });
    // What is typed counts in the preview, with or without the return key.
    connect(field, &QLineEdit::textEdited, this, [this] { m_amountTimer.start(kAmountPauseMs); });
    auto* preview = new TextView(panel);
    preview->setObjectName(QStringLiteral("tv_zhek"));
    preview->setGeometry(12, 85, 258, 135);
    preview->setEditable(false);
    preview->setTextColor(kPanelText);
    preview->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    QFont font = preview->font();
    font.setPixelSize(14);
    preview->setFont(font);
    preview->setText(m_discount.previewText());
    preview->show();
    field->show();
    tf_zhek = field;
    tv_zhek = preview;
}

void UIDishLViewController::chooseRebate() {
    const auto db = NSServer::getCaipDB();
    if (!db || !db->m_rebate) return;
    openSelectDlg(db->m_rebate, kSelectDiscount, langText("dishl52"), false);
}

void UIDishLViewController::discountChosen(int entry) {
    const std::shared_ptr<NSATreeClass> templates = m_select ? m_select->m_tree() : nullptr;
    if (!templates || entry < 0 || entry >= templates->m_code.size()) return;
    m_discount.setTemplate(templates->m_code[entry]);
    m_allKouws.reset();
    fadeOutSelect();
    const bool done = applyDiscount();
    showPrintPanel();
    if (!done) tellDiscountRefused();
}

void UIDishLViewController::printStatement() { printAsked(false, true); }
void UIDishLViewController::printGuestBill() { printAsked(true, true); }

void UIDishLViewController::printAsked(bool guestBill, bool fromPanel) {
    // The paper would add up without the dish, as the send would order it unpriced.
    if (NSServer::getNowDesk()->billLeavesOutUnpriced()) {
        m_unpricedFromPanel = fromPanel;
        showAlert(langText("tishi"), QString::fromUtf8("有时价菜未填写价格您确定要打印吗?"), langText("cancel"),
                  {langText("onok")}, guestBill ? kAlertGuestBillUnpriced : kAlertStatementUnpriced);
        return;
    }
    if (fromPanel) m_discount.printing();
    printLater(guestBill);
}

namespace {

// The print and its answer: done, or the exchange has shown why not (no
// connection, or the server's reason). Another exchange under way would
// refuse it without a word: the print waits for its end instead.
void printBill(bool guestBill) {
    if (NSTcpPacket::isExchangeRunning()) {
        if (QObject* root = dynamic_cast<QObject*>(NSServer::getRootController()))
            QTimer::singleShot(kPrintRetryMs, root, [guestBill] { printBill(guestBill); });
        return;
    }
    const bool done = guestBill ? NSServer().XPrint2() : NSServer().XPrint();
    // Printed or not, the panel's discount is the one the waiter chose to print.
    BillDiscount::printed();
    if (!done) return;
    if (ScreenHost* host = NSServer::getRootController())
        host->showAyncStyle(guestBill ? langText("printok2") : langText("printok1"));
}

} // namespace

void UIDishLViewController::printLater(bool guestBill) {
    // The root outlives the list: a print asked for is not lost when the
    // list closes within the delay.
    QObject* context = m_root ? static_cast<QObject*>(m_root) : static_cast<QObject*>(this);
    QTimer::singleShot(kPrintDelayMs, context, [guestBill] { printBill(guestBill); });
}

// ---- logins the table operations asked for ----

bool UIDishLViewController::loginBackForTable(int loginType, bool success) {
    if (loginType != kLoginChooseDesk && loginType != kLoginPrint && loginType != kLoginWaiterMode) return false;
    if (!success) return true;
    const QString marker = QString::fromLatin1(kLoggedIn);
    if (loginType == kLoginChooseDesk) chooseDesk(marker);
    else if (loginType == kLoginPrint) print(marker);
    else changefwykr(marker);
    return true;
}
