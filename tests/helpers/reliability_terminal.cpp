// The terminal as a process of its own, for the fault-injection test that
// stops it with SIGKILL: the real start-up load, root controller, table
// dialog, login panel, dish detail and order list screen (offscreen), driven
// by one command a line on standard input as a waiter would drive them.
//
//   reliability_terminal DOCUMENTS-FOLDER PORT TIMEOUT-SECONDS [sync SERVER-PORT] [tablet NAME]
//
// "sync" first fetches the restaurant's data straight from the server;
// "tablet" names the terminal on its first start (two tablets on one machine
// would otherwise share the hardware address, and with it their logins). The
// order list stays open between commands, as a waiter keeps it open; rows
// are counted from 0 as the list shows them.
//
//   login ID PASSWORD          the waiter logs in, waiter mode ("ok" or "no CODE")
//   table CODE                 the list's table button: chooses the table, opens a free one
//   order DISH QTY TASTE TYPE REMARK   a line on the current table ("-" for no taste)
//   set DISH REMARK            a set meal through the dish detail from the home screen;
//                              its components take the remarks REMARK.1, REMARK.2, ...
//   send                       the list's send, confirmed
//   tsend ROW,ROW...           ticks the rows and sends the ticked lines, confirmed
//   edit ROW WHAT              an unsent line: "+" or "-" a portion, "method=ID" or
//                              "taste=ID" through the dish detail, "hold" by the row's
//                              serving button
//   all WHAT                   every unsent line: "hold", "serve", "taste=ID"
//   delete ROW                 deletes an unsent line, confirmed
//   weigh ROW QTY              the weighed quantity of a sent line, confirmed
//   return ROW QTY             returns part of a sent line (or a held one whole); "ok again"
//                              when the returns waiting for their confirmation went instead
//   returns ROW,ROW...         returns the ticked sent lines whole
//   gift ROW,ROW...            gives the ticked sent lines
//   hasten ROW                 hastens a sent line ("ok" once the screen says the kitchen knows)
//   offline                    other functions, offline tables: the one with lines, else a new one
//   nothing                    other functions, offline tables, OK with nothing chosen
//   gsend ID PASSWORD CODE     guest mode: the send asks for a login on the panel and,
//                              for an offline table, the server table its lines go to
//   look CODE                  the table dialog as for "table", but a free table's opening
//                              panel is cancelled: "ok free" shows the table is free
//   change CODE                the list's table change to CODE, confirmed ("ok" once the
//                              list shows CODE)
//   clear                      other functions, clear the table ("ok" once an offline table
//                              is current)
//   join CODE                  other functions, join CODE's bill to this one (2 guests for a
//                              free table; "ok" once the list says it is joined)
//   print statement|guest      other functions, print: the panel's statement or guest bill
//                              (the statement at once when the bill is empty); waits for
//                              the print ("ok" once the screen says it printed; "ok
//                              statement" when a guest bill asked for became the statement)
//   discount ID AMOUNT         other functions, print: the discount template ID, the amount
//                              typed and entered, the statement printed ("ok" once the
//                              preview shows the template and the field the amount typed,
//                              "ok printed" once it printed);
//                              a panel left open is cancelled, which withdraws the discount
//   call                       the waiter call button
//   import ID CODE REMARK      the reservation search: ID typed and searched, its row, table
//                              CODE, the import confirmed; the imported lines take the remarks
//                              REMARK.1, REMARK.2, ..., a set's members its remark .1, .2, ...,
//                              and the table is saved ("ok N" once the list shows them; a
//                              failed import leaves the view and the search as a waiter would)
//   name REMARK                the current table's new lines without a remark take the
//                              remarks as an import gives them, and the table is saved
//   served ROW,ROW...          ticks the rows and marks them served
//   copy ROWS|-                other functions, copy: the ticked rows ("-": none ticked, the
//                              whole table); "ok N" with the lines copied
//   paste REMARK               other functions, paste, confirmed: each copied line or set
//                              takes the remark REMARK.1, REMARK.2, ..., a set's members its
//                              remark .1, .2, ... ("ok N" with the lines the table gained)
//   guests N                   the list's guest count, N typed on its keypad ("ok" once the
//                              list shows N)
//   open CODE                  the table dialog on a booked table: its reservation view,
//                              confirmed ("ok" once the list shows the table open; a view
//                              that stays is left)
//   said                       the damaged-file alerts shown since the last "said" (also
//                              those of the start): "ok N TEXT / TEXT ..."
//   refused                    the alerts of a send refused as an edit of a line the server
//                              holds, shown since the last "refused": "ok N TEXT / TEXT ..."
//   lines                      nothing but the answer
//   save N                     saves the current table N times
//   crash side|shrink|off      stops the process in the next save that adds waiters
//                              beside an order file, before the order file ("side"),
//                              or in the next that drops some, after it ("shrink")
//   crash write N              stops the process before its N-th file write from now on
//   written                    the files the previous command wrote, in order ("ok N NAME,NAME...")
//   limit SECONDS              the time limit of every exchange from now on
//   quit
//
// Each command is answered with one line: a status ("ok ..." or "no WHY"),
// then tab-separated the current table's id (empty offline), its state, "w"
// or "g" (waiter or guest mode; "e" in waiter mode while the tablet holds no
// live session of the user: the server ended it, or the keyring lost it, so
// the user's next change asks for a login), the logged-in user, the bill id and the
// guests, then one "|"-led
// entry per row of the list as it shows them, tab-separated: remark, server
// line id, dish, quantity, serving type, taste ids, state, uid, numbering
// waiter, surcharge, kind ("S" set, "C" component, "A" add-on, "-"), ticked,
// and the row's quantity and state labels and serving icon.
#include "AlertView.h"
#include "Animator.h"
#include "CaipDetailConstants.h"
#include "DeskStates.h"
#include "DialogTags.h"
#include "LanguageText.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "NSUserClass.h"
#include "NumberingWaiters.h"
#include "OfflineOrderFile.h"
#include "OrderListTags.h"
#include "OrvexPadForIpadAppDelegate.h"
#include "PlatformFont.h"
#include "SelectDialogDriver.h"
#include "SwitchViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextField.h"
#include "TextUtil.h"
#include "TextView.h"
#include "UICaipFormViewController.h"
#include "UICaipViewController.h"
#include "UIDishLViewController.h"
#include "UILoginViewController.h"
#include "UIMyAlertViewController.h"
#include "UINumViewController.h"
#include "UISelectBomViewController.h"
#include "UISelectViewController.h"
#include "UIYuDingChooseViewController.h"
#include "UIYuDingViewController.h"
#include "VirtualButton.h"
#include "WaiterSessions.h"
#include "InterfaceOrientation.h"

#include "CredentialStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <unistd.h>
#include <cstdio>
#include <iostream>
#include <string>

using namespace OrderListTags;

namespace {

std::unique_ptr<OrvexPadForIpadAppDelegate> g_app;

// The tablet's keyring, kept in a file of its test folder: the waiters'
// sessions outlive a stop as they do in a real keyring. Test-only; the
// program never writes a secret to a file.
class FileKeyring : public CredentialStore {
public:
    explicit FileKeyring(QString path) : m_path(std::move(path)) {
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly)) return;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const qsizetype tab = line.indexOf('\t');
            if (tab > 0) m_secrets.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
        }
    }
    QString readSecret(const QString& name) override { return m_secrets.value(name); }
    bool writeSecret(const QString& name, const QString& secret) override {
        if (secret.isEmpty())
            m_secrets.remove(name);
        else
            m_secrets.insert(name, secret);
        QSaveFile out(m_path);
        if (!out.open(QIODevice::WriteOnly)) return false;
        for (auto it = m_secrets.cbegin(); it != m_secrets.cend(); ++it)
            out.write(it.key().toUtf8() + '\t' + it.value().toUtf8() + '\n');
        return out.commit();
    }

private:
    QString m_path;
    QHash<QString, QString> m_secrets;
};

SwitchViewController* root() { return g_app->switchViewController(); }

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void tap(QWidget* view, const QRectF& where) {
    QTest::mouseClick(view, Qt::LeftButton, {}, where.center().toPoint());
    settle();
}

AlertView* alertTagged(int tag) {
    for (AlertView* a : AlertView::openAlerts())
        if (a->tag() == tag) return a;
    return nullptr;
}

bool pressAlert(int tag, int button) {
    AlertView* a = alertTagged(tag);
    if (!a) return false;
    a->pressButton(button);
    settle();
    return true;
}

UIMyAlertViewController* lastBox() {
    const auto boxes = UIMyAlertViewController::openBoxes();
    return boxes.isEmpty() ? nullptr : boxes.last();
}

UIDishLViewController* list() { return root()->listViewController(); }

// Whatever is still open (alerts, panels, dialogs, a dish detail) closes as
// a waiter would close it, without answering it.
void noteSaid();

void closeAll() {
    for (int round = 0; round < 3; ++round) {
        // An alert posted from an exchange shows only now: heard before it goes.
        noteSaid();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        for (UIMyAlertViewController* b : UIMyAlertViewController::openBoxes()) b->unShow();
        if (root()->loginViewController()) root()->loginBack();
        if (root()->selectViewController()) root()->SelectDlgCancel();
        if (root()->numViewController()) root()->NumDlgCancel();
        if (UICaipViewController* detail = root()->caipViewController()) detail->backTo();
        // A booked table's reservation view, chosen from the map, is left.
        if (UIYuDingViewController* v = root()->yudingViewController(); v && !root()->yuDingChooseViewController())
            v->bt_back->click();
        if (UIDishLViewController* l = list()) {
            if (l->selectViewController()) l->SelectDlgCancel();
            if (l->numViewController()) l->NumDlgCancel();
        }
        settle();
    }
}

// The order list, open over the home screen.
UIDishLViewController* openList() {
    if (!list() || !root()->isShown(list())) {
        root()->welShowDishList();
        settle();
    }
    list()->raise();
    return list();
}

QPushButton* button(QWidget* in, const char* name) {
    return in ? in->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
}

// The row's cell, scrolled into view when it is not shown.
TableViewCell* cellOf(int row) {
    TableView* table = list()->m_dishTable;
    if (!table->cellForRow(IndexPath{0, row})) {
        table->scrollToRow(IndexPath{0, row}, TableView::ScrollPosition::Top);
        settle();
    }
    return table->cellForRow(IndexPath{0, row});
}

bool clickRow(int row, const char* name) {
    const DeskPtr desk = NSServer::getNowDesk();
    if (row < 0 || row >= desk->m_DishList.size()) return false;
    TableViewCell* cell = cellOf(row);
    QPushButton* b = button(cell, name);
    if (!b) return false;
    b->click();
    settle();
    return true;
}

// Ticks exactly the rows given (a tap on each row that needs it).
bool tickOnly(const QList<int>& rows) {
    const DeskPtr desk = NSServer::getNowDesk();
    for (int r = 0; r < desk->m_DishList.size(); ++r)
        if (desk->m_DishList[r] && desk->m_DishList[r]->m_bisChoose != rows.contains(r) && !clickRow(r, "chooseButton"))
            return false;
    return true;
}

QList<int> rowsOf(const QString& text) {
    QList<int> rows;
    for (const QString& r : text.split(u',', Qt::SkipEmptyParts)) rows << r.toInt();
    return rows;
}

// Picks the entry whose code is `code` in a selection dialog (0: none) and taps OK.
bool choose(UISelectViewController* d, const QString& code) {
    if (!d) return false;
    const auto tree = d->m_tree();
    int k = -1;
    for (int i = 1; i < tree->m_length; ++i)
        if (tree->m_code[i] == code && tree->GetChildNumber(i) == 0) k = i;
    if (k <= 0 || testutil::tapDownTo(d, k, tap) != 0) return false;
    tap(d, d->m_btOK()->location());
    return true;
}

// Taps the first entry of a list (a reason, a notice) and OK.
bool chooseFirst(UISelectViewController* d) {
    if (!d) return false;
    const auto tree = d->m_tree();
    for (int i = 1; i < tree->m_length; ++i)
        if (tree->GetChildNumber(i) == 0 && !tree->m_code[i].isEmpty()) {
            if (testutil::tapDownTo(d, i, tap) != 0) return false;
            tap(d, d->m_btOK()->location());
            return true;
        }
    return false;
}

QString labelOf(TableViewCell* cell, const char* name) {
    auto* l = cell ? cell->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return l ? l->text() : QString();
}

QString rowEntry(int r, const NSDeskClass& desk) {
    const NSDishClass& l = *desk.m_DishList[r];
    TableViewCell* cell = cellOf(r);
    QWidget* icon = cell ? cell->findChild<QWidget*>(QStringLiteral("type")) : nullptr;
    const QString kind = l.m_bisSet ? QStringLiteral("S")
                         : l.m_bAddOn ? QStringLiteral("A")
                         : l.m_bisExp ? QStringLiteral("C")
                                      : QStringLiteral("-");
    const QStringList f = {l.m_strRemark,
                           l.m_strXfmxID,
                           l.m_strCaipID(),
                           TextUtil::fmtNum(l.m_fQuantity),
                           QString::number(l.m_iType),
                           l.m_KouwArray.join(u','),
                           QString::number(l.m_iState),
                           l.m_struid,
                           l.m_strUserID,
                           l.GetAddPrice(Money()).text(),
                           kind,
                           l.m_bisChoose ? QStringLiteral("1") : QStringLiteral("0"),
                           labelOf(cell, "quantity"),
                           labelOf(cell, "state"),
                           icon ? icon->property("imageName").toString() : QString()};
    return f.join(u'\t');
}

// The answers go where standard output went at the start; whatever the
// terminal itself prints there goes to the log instead.
FILE* g_answers = stdout;

void answer(const QString& status) {
    const DeskPtr desk = NSServer::getNowDesk();
    const QString user = NSServer::nowUserId();
    const bool live = !user.isEmpty() && !WaiterSessions::token(user).isEmpty() && !WaiterSessions::ended(user);
    QStringList out{status,
                    desk->m_strDeskID,
                    desk->m_strDeskState,
                    !NSServer::isWaiterUser() ? QStringLiteral("g") : live ? QStringLiteral("w") : QStringLiteral("e"),
                    NSServer::getNowUser()->m_strUserID,
                    desk->m_strConsumeID,
                    QString::number(desk->m_iClientNum)};
    QString text = out.join(u'\t');
    if (list())
        for (int r = 0; r < desk->m_DishList.size(); ++r)
            if (desk->m_DishList[r]) text += u'|' + rowEntry(r, *desk);
    std::fputs(text.toUtf8().constData(), g_answers);
    std::fputc('\n', g_answers);
    std::fflush(g_answers);
}

void waiterMode() {
    if (NSServer::isWaiterUser()) return;
    NSServer::setIsWaiterUser(true);
    if (list()) list()->showfwykr();
}

// ---- the commands ----

QString login(const QString& id, const QString& password) {
    auto user = std::make_shared<NSUserClass>();
    user->m_strUserID = id;
    user->m_strPassword = password;
    const int code = NSServer().login(*user);
    if (code != 0) return QStringLiteral("no %1").arg(code);
    NSServer::setNowUser(user);
    waiterMode();
    return QStringLiteral("ok");
}

// The table dialog is open: the table is chosen, a free one opened through
// the opening panel (or left free when not `open`); lines of an offline
// table move to it when `move`.
QString chooseInDialog(const QString& code, bool move, bool open = true) {
    if (!root()->selectViewController()) return QStringLiteral("no dialog");
    if (!choose(root()->selectViewController(), code)) return QStringLiteral("no entry");
    if (root()->selectViewController() && root()->selectViewController()->isEnabled())
        return QStringLiteral("no table"); // its contents never came
    if (UIMyAlertViewController* panel = lastBox()) {
        if (!open) {
            panel->cancelButton()->click();
            settle();
            return QStringLiteral("ok free");
        }
        panel->otherButtons().at(1)->click(); // the opening panel's OK
        settle();
    }
    pressAlert(AlertTag::kMoveOutDesk, move ? 1 : 0);
    return QStringLiteral("ok");
}

QString chooseTable(const QString& code, bool open = true) {
    waiterMode();
    button(openList(), "bt_desk")->click();
    settle();
    return chooseInDialog(code, false, open);
}

// An entry of the other-functions menu.
bool otherFunction(int entry) {
    button(openList(), "bt_otherFun")->click();
    settle();
    return pressAlert(kAlertOtherFunctions, entry);
}

QString changeTable(const QString& code) {
    waiterMode();
    button(openList(), "bt_trun")->click();
    settle();
    if (!choose(root()->selectViewController(), code)) return QStringLiteral("no entry");
    if (!pressAlert(AlertTag::kChangeDesk, 1)) return QStringLiteral("no confirmation");
    return NSServer::getNowDesk()->m_strDeskID == code ? QStringLiteral("ok") : QStringLiteral("no change");
}

QString clearTable() {
    waiterMode();
    if (!otherFunction(kMenuClearTable)) return QStringLiteral("no menu");
    return NSServer::getNowDesk()->m_strDeskID.isEmpty() ? QStringLiteral("ok") : QStringLiteral("no clear");
}

QString joinTable(const QString& code) {
    waiterMode();
    UIDishLViewController* l = openList();
    if (!otherFunction(kMenuJoinTable)) return QStringLiteral("no menu");
    if (!choose(l->selectViewController(), code)) return QStringLiteral("no entry");
    if (!pressAlert(kAlertJoinConfirm, 1)) return QStringLiteral("no table");
    if (UINumViewController* num = l->numViewController()) {
        num->setM_strNum(QStringLiteral("2"));
        l->NumDlgOk();
        settle();
    }
    for (AlertView* a : AlertView::openAlerts())
        if (a->message() == langText("dishl57")) return QStringLiteral("ok");
    return QStringLiteral("no join");
}

// Waits for a bill print the list started (it goes a second later): "ok"
// once the screen says it printed.
QString waitForPrint() {
    const QString printed[] = {langText("printok1"), langText("printok2")};
    QElapsedTimer clock;
    clock.start();
    // The print goes a second after it was asked for and its exchange then
    // shows what came of it: printed, or the reason it did not. The bound
    // only gives up on a screen that never says.
    const qint64 cap = 60000 + qint64(NSServer::getOutTime()) * 1000;
    while (clock.elapsed() < cap) {
        QTest::qWait(20);
        const QString said = root()->toast().style();
        if (said == printed[0] || said == printed[1]) return QStringLiteral("ok");
        if (clock.elapsed() > 1000 && (!AlertView::openAlerts().isEmpty() || said != QLatin1String(" ")) &&
            !NSTcpPacket::isExchangeRunning())
            return QStringLiteral("no print");
    }
    return QStringLiteral("no print");
}

QString printBill(bool guestBill) {
    waiterMode();
    openList();
    root()->toast().showAyncStyle(QStringLiteral(" "));
    if (!otherFunction(kMenuPrint)) return QStringLiteral("no menu");
    // An empty bill prints its statement at once, without the panel.
    UIMyAlertViewController* panel = lastBox();
    if (panel) {
        panel->otherButtons().at(guestBill ? 2 : 1)->click();
        settle();
    }
    const QString said = waitForPrint();
    return !panel && guestBill && said == QLatin1String("ok") ? QStringLiteral("ok statement") : said;
}

QString discount(const QString& templateId, const QString& amount) {
    waiterMode();
    UIDishLViewController* l = openList();
    root()->toast().showAyncStyle(QStringLiteral(" "));
    if (!otherFunction(kMenuPrint)) return QStringLiteral("no menu");
    UIMyAlertViewController* panel = lastBox();
    if (!panel) {
        waitForPrint(); // an empty bill: its statement went instead
        return QStringLiteral("no panel");
    }
    panel->otherButtons().at(0)->click();
    settle();
    UISelectViewController* d = l->selectViewController();
    if (!d) return QStringLiteral("no templates");
    const auto tree = d->m_tree();
    const int k = tree->FindID(templateId);
    const QString name = k > 0 ? tree->m_name.value(k) : QString();
    if (!choose(d, templateId)) return QStringLiteral("no template");
    TextField* field = l->tfZhek();
    if (!field || !lastBox()) return QStringLiteral("no panel");
    field->becomeFirstResponder();
    field->setText(amount);
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    const QString preview = l->tvZhek() ? l->tvZhek()->text() : QString();
    if (name.isEmpty() || !preview.contains(name)) return QStringLiteral("no preview");
    // A refused change leaves the field showing the amount the bill holds.
    if (!l->tfZhek() || l->tfZhek()->text() != amount) return QStringLiteral("no amount");
    // The statement with the discount (a cancel would withdraw it).
    UIMyAlertViewController* again = lastBox();
    if (!again) return QStringLiteral("no panel");
    again->otherButtons().at(1)->click();
    settle();
    return waitForPrint() == QLatin1String("ok") ? QStringLiteral("ok printed") : QStringLiteral("ok");
}

QString callWaiter() {
    button(openList(), "bt_call")->click();
    settle();
    return QStringLiteral("ok");
}

QString markServed(const QList<int>& rows) {
    waiterMode();
    UIDishLViewController* l = openList();
    if (!tickOnly(rows)) return QStringLiteral("no row");
    l->huacai();
    settle();
    return QStringLiteral("ok");
}

QString copyLines(const QString& rows) {
    waiterMode();
    openList();
    if (!tickOnly(rows == QLatin1String("-") ? QList<int>() : rowsOf(rows))) return QStringLiteral("no row");
    if (!otherFunction(kMenuCopy)) return QStringLiteral("no menu");
    const qsizetype copied = NSServer::getCaipCopys()->size();
    tickOnly({});
    return QStringLiteral("ok %1").arg(copied);
}

// The copies take the remarks the waiter would type on the pasted lines
// before the paste saves them.
QString pasteLines(const QString& remark) {
    waiterMode();
    openList();
    const auto copies = NSServer::getCaipCopys();
    QList<DishPtr> named;
    int k = 0, m = 0;
    for (const DishPtr& c : *copies) {
        if (!c) continue;
        DishPtr d = NSDishClass::initWithDish(*c);
        if (d->isGroupMember()) {
            d->m_strRemark = QStringLiteral("%1.%2.%3").arg(remark).arg(k).arg(++m);
        } else {
            d->m_strRemark = QStringLiteral("%1.%2").arg(remark).arg(++k);
            m = 0;
        }
        named << d;
    }
    *copies = named;
    const qsizetype before = NSServer::getNowDesk()->m_DishList.size();
    if (!otherFunction(kMenuPaste)) return QStringLiteral("no menu");
    if (!pressAlert(kAlertPaste, 1)) return QStringLiteral("no confirmation");
    return QStringLiteral("ok %1").arg(NSServer::getNowDesk()->m_DishList.size() - before);
}

QString guestCount(const QString& n) {
    waiterMode();
    UIDishLViewController* l = openList();
    QPushButton* b = button(l, "bt_rens");
    if (!b) return QStringLiteral("no button");
    b->click();
    settle();
    UINumViewController* num = l->numViewController();
    if (!num) return QStringLiteral("no keypad");
    num->setM_strNum(n);
    l->NumDlgOk();
    settle();
    return NSServer::getNowDesk()->m_iClientNum == n.toInt() ? QStringLiteral("ok") : QStringLiteral("no guests");
}

QString openReserved(const QString& code) {
    waiterMode();
    button(openList(), "bt_desk")->click();
    settle();
    if (!choose(root()->selectViewController(), code)) return QStringLiteral("no entry");
    const auto isOpen = [&] {
        const DeskPtr desk = NSServer::getNowDesk();
        return desk->m_strDeskID == code && desk->m_strDeskState == DeskState::kOpen;
    };
    UIYuDingViewController* v = root()->yudingViewController();
    if (!v) return isOpen() ? QStringLiteral("ok open") : QStringLiteral("no reservation");
    v->bt_ok->click();
    settle();
    if (UIYuDingViewController* still = root()->yudingViewController()) {
        noteSaid();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        settle();
        still->bt_back->click();
        settle();
        return QStringLiteral("no open");
    }
    return isOpen() ? QStringLiteral("ok") : QStringLiteral("no open");
}

// The damaged-file alerts shown, for "said", and the sends refused as an
// edit of a line the server holds, for "refused".
QStringList g_said, g_refused;
void noteSaid() {
    for (AlertView* a : AlertView::openAlerts()) {
        if (a->message().contains(QLatin1String(".DAMAGED")) && !g_said.contains(a->message())) g_said << a->message();
        if (a->message().contains(QStringLiteral("请删除这道菜后重新点菜")) && !g_refused.contains(a->message()))
            g_refused << a->message();
    }
}

// The reservation search, left as a waiter leaves it: the view, then the search.
void leaveReservations() {
    for (int i = 0; i < 3 && root()->yuDingChooseViewController(); ++i) {
        UIYuDingChooseViewController* screen = root()->yuDingChooseViewController();
        if (screen->selectViewController())
            screen->SelectDlgCancel();
        else if (screen->yudingViewController())
            screen->yudingViewController()->bt_back->click();
        else
            screen->bt_back->click();
        settle();
        noteSaid();
        for (AlertView* a : AlertView::openAlerts())
            a->dismiss();
        settle();
    }
}

QString nameNew(const QString& remark);

QString importReservation(const QString& id, const QString& code, const QString& remark) {
    waiterMode();
    openList();
    root()->showYudingChoose();
    settle();
    UIYuDingChooseViewController* screen = root()->yuDingChooseViewController();
    if (!screen) return QStringLiteral("no search");
    const auto failed = [](const char* why) {
        leaveReservations();
        return QString::fromLatin1(why);
    };
    screen->tf_title->setText(id);
    screen->bt_search->click();
    settle();
    TableView* results = screen->tb_yuding;
    int row = -1;
    for (int r = 0; r < results->numberOfRows(0) && row < 0; ++r) {
        if (!results->cellForRow(IndexPath{0, r})) {
            results->scrollToRow(IndexPath{0, r}, TableView::ScrollPosition::Top);
            settle();
        }
        TableViewCell* cell = results->cellForRow(IndexPath{0, r});
        auto* l = cell ? cell->findChild<QLabel*>(QStringLiteral("value0")) : nullptr;
        if (l && l->text() == id) row = r;
    }
    if (row < 0) return failed("no row");
    QTest::mouseClick(results->cellForRow(IndexPath{0, row}), Qt::LeftButton, {}, QPoint(400, 40));
    settle();
    if (screen->search().selectrow() != row) return failed("no row chosen");
    screen->bt_desk->click();
    settle();
    if (!choose(screen->selectViewController(), code)) return failed("no table");
    settle();
    screen->bt_onOk->click();
    settle();
    UIYuDingViewController* v = screen->yudingViewController();
    if (!v) return failed("no reservation");
    v->bt_ok->click();
    settle();
    if (root()->yuDingChooseViewController()) return failed("no import");
    return nameNew(remark);
}

// The reserved dishes come without remarks: the waiter writes one on each
// new line that has none.
QString nameNew(const QString& remark) {
    const DeskPtr desk = NSServer::getNowDesk();
    int n = 0, member = 0;
    QString head;
    for (const DishPtr& l : desk->m_DishList) {
        // A return waiting to go is no dish of the import, whatever its remark.
        if (!l || !l->m_strRemark.isEmpty() || l->m_iState != NSDishClass::kStateNew || l->m_fQuantity < 0.0f) continue;
        if (l->m_bisExp && !l->m_bisSet && !head.isEmpty()) {
            l->m_strRemark = QStringLiteral("%1.%2").arg(head).arg(++member);
            continue;
        }
        l->m_strRemark = QStringLiteral("%1.%2").arg(remark).arg(++n);
        head = l->m_bisSet ? l->m_strRemark : QString();
        member = 0;
    }
    NSServer::saveSelectDish();
    openList()->reloadData();
    return QStringLiteral("ok %1").arg(n);
}

DishPtr lineOf(const QString& dishId, float qty, const QString& taste, int type, const QString& remark) {
    const auto db = NSServer::getCaipDB();
    const CaipPtr caip = db ? db->GetCaipFromID(dishId) : CaipPtr();
    if (!caip) return nullptr;
    auto line = std::make_shared<NSDishClass>();
    line->CopyCaip(caip, *NSServer::getMenuLookup());
    line->m_fQuantity = qty;
    line->m_iState = NSDishClass::kStateNew;
    line->m_struid = QStringLiteral("-1");
    line->m_iType = type;
    if (taste != QLatin1String("-")) line->AddKouwID(taste + u',');
    line->m_strRemark = remark;
    return line;
}

QString order(const QString& dishId, float qty, const QString& taste, int type, const QString& remark) {
    const DishPtr line = lineOf(dishId, qty, taste, type, remark);
    if (!line) return QStringLiteral("no dish");
    const DeskPtr desk = NSServer::getNowDesk();
    line->m_parentpos = int(desk->m_DishList.size());
    desk->m_DishList.append(line);
    NSServer::saveSelectDish();
    openList()->reloadData();
    return QStringLiteral("ok");
}

QString setMeal(const QString& dishId, const QString& remark) {
    const auto db = NSServer::getCaipDB();
    const CaipPtr caip = db ? db->GetCaipFromID(dishId) : CaipPtr();
    if (!caip || !caip->m_bisSet) return QStringLiteral("no set");
    const DeskPtr desk = NSServer::getNowDesk();
    const qsizetype before = desk->m_DishList.size();
    root()->welDishListBack();
    settle();
    root()->welShowBigCaip(caip);
    settle();
    if (UISelectBomViewController* panel = root()->selectBomViewController()) {
        // A fixed set opens on the set-meal panel's summary.
        if (!panel->isSummaryShown()) return QStringLiteral("no summary");
        QPushButton* ok = panel->findChild<QPushButton*>(QStringLiteral("bt_ok"));
        if (!ok) return QStringLiteral("no ok");
        ok->click();
        settle();
        if (root()->selectBomViewController()) return QStringLiteral("no commit");
    } else {
        UICaipViewController* detail = root()->caipViewController();
        if (!detail) return QStringLiteral("no detail");
        detail->bt_select->click();
        settle();
        pressAlert(CaipDetail::kSameDishAlertTag, 1); // the table holds the dish already: order it again
        if (root()->caipViewController()) return QStringLiteral("no commit");
    }
    // The waiter types a remark on each new line.
    int n = 0;
    for (qsizetype i = before; i < desk->m_DishList.size(); ++i)
        desk->m_DishList[i]->m_strRemark = n++ == 0 ? remark : QStringLiteral("%1.%2").arg(remark).arg(n - 1);
    NSServer::saveSelectDish();
    openList();
    return QStringLiteral("ok %1").arg(n);
}

int pendingLines() {
    int pending = 0;
    for (const DishPtr& l : NSServer::getNowDesk()->m_DishList)
        pending += l && (l->m_iState == NSDishClass::kStateNew || l->m_iState == NSDishClass::kStateSending);
    return pending;
}

QString send(const QList<int>& ticked) {
    waiterMode();
    UIDishLViewController* l = openList();
    if (!tickOnly(ticked)) return QStringLiteral("no row");
    button(l, "bt_send")->click();
    settle();
    pressAlert(kAlertSendConfirm, 1);
    return QStringLiteral("ok %1").arg(pendingLines());
}

QString edit(int row, const QString& what) {
    waiterMode();
    openList();
    if (what == QLatin1String("hold")) return clickRow(row, "typeButton") ? "ok" : "no row";
    if (!clickRow(row, "modifyButton")) return QStringLiteral("no row");
    UICaipViewController* detail = root()->caipViewController();
    if (!detail) return QStringLiteral("no detail");
    UICaipFormViewController* form = detail->caipFormController();
    if (!form) return QStringLiteral("no form");
    if (what == QLatin1String("+")) {
        form->bt_add->click();
    } else if (what == QLatin1String("-")) {
        form->bt_del->click();
    } else if (what.startsWith(QLatin1String("method="))) {
        const int i = detail->m_zuofs() ? detail->m_zuofs()->FindID(what.mid(7)) : -1;
        if (i < 1) return QStringLiteral("no method");
        form->didSelectZuof(i);
    } else if (what.startsWith(QLatin1String("taste="))) {
        const int i = detail->m_kouws() ? detail->m_kouws()->FindID(what.mid(6)) : -1;
        if (i < 1) return QStringLiteral("no taste");
        form->didSelectKouw(i);
    }
    settle();
    detail->bt_select->click();
    settle();
    return root()->caipViewController() ? QStringLiteral("no commit") : QStringLiteral("ok");
}

QString all(const QString& what) {
    waiterMode();
    UIDishLViewController* l = openList();
    if (what == QLatin1String("hold") || what == QLatin1String("serve")) {
        const bool hold = what == QLatin1String("hold");
        button(l, hold ? "bt_top3" : "bt_top2")->click();
        settle();
        return pressAlert(hold ? kAlertHoldAll : kAlertServeAll, 1) ? "ok" : "no alert";
    }
    if (!what.startsWith(QLatin1String("taste="))) return QStringLiteral("no such");
    button(l, "bt_top4")->click();
    settle();
    UISelectViewController* d = l->selectViewController();
    if (!d) return QStringLiteral("no dialog");
    const int k = d->m_tree()->FindID(what.mid(6));
    if (k < 1 || testutil::tapDownTo(d, k, tap) != 0) return QStringLiteral("no taste");
    tap(d, d->m_btOK()->location());
    return QStringLiteral("ok");
}

QString deleteLine(int row) {
    waiterMode();
    openList();
    if (!clickRow(row, "deleteButton")) return QStringLiteral("no row");
    return pressAlert(kAlertDeleteOne, 1) ? "ok" : "no alert";
}

QString weigh(int row, const QString& qty) {
    waiterMode();
    UIDishLViewController* l = openList();
    if (!clickRow(row, "weighButton")) return QStringLiteral("no row");
    UINumViewController* num = l->numViewController();
    if (!num) return QStringLiteral("no keypad");
    num->setM_strNum(qty);
    l->NumDlgOk();
    settle();
    return pressAlert(kAlertWeighConfirm, 1) ? "ok" : "no alert";
}

QString returnPart(int row, const QString& qty) {
    waiterMode();
    UIDishLViewController* l = openList();
    if (!tickOnly({}) || !clickRow(row, "deleteButton")) return QStringLiteral("no row");
    if (!l->selectViewController()) {
        // The bill's waiting returns went first, and the waiter was told so.
        for (AlertView* a : AlertView::openAlerts())
            if (a->message() == langText("returnsagain") || a->message() == langText("returnswait"))
                return QStringLiteral("ok again");
        return QStringLiteral("ok whole"); // a held line goes back whole
    }
    if (!chooseFirst(l->selectViewController())) return QStringLiteral("no reason");
    UINumViewController* num = l->numViewController();
    if (!num) return QStringLiteral("no keypad");
    num->setM_strNum(qty);
    l->NumDlgOk();
    settle();
    return l->numViewController() ? QStringLiteral("no quantity") : QStringLiteral("ok");
}

QString returnWhole(const QList<int>& rows) {
    waiterMode();
    UIDishLViewController* l = openList();
    if (!tickOnly(rows)) return QStringLiteral("no row");
    button(l, "bt_del")->click();
    settle();
    if (!chooseFirst(l->selectViewController())) return QStringLiteral("no reason");
    return QStringLiteral("ok");
}

QString gift(const QList<int>& rows) {
    waiterMode();
    UIDishLViewController* l = openList();
    if (!tickOnly(rows)) return QStringLiteral("no row");
    button(l, "bt_giving")->click();
    settle();
    if (!chooseFirst(l->selectViewController())) return QStringLiteral("no reason");
    return QStringLiteral("ok");
}

QString hasten(int row) {
    waiterMode();
    UIDishLViewController* l = openList();
    if (!clickRow(row, "hastenButton")) return QStringLiteral("no row");
    if (!chooseFirst(l->selectViewController())) return QStringLiteral("no notice");
    // The kitchen was told when the screen says so.
    for (AlertView* a : AlertView::openAlerts())
        if (a->title() == langText("dishl39")) return QStringLiteral("ok");
    return QStringLiteral("no reply");
}

// The offline tables from the other functions: one is picked, or OK is
// pressed with nothing picked.
QString offlineTables(bool pickOne) {
    waiterMode();
    button(openList(), "bt_otherFun")->click();
    settle();
    if (!pressAlert(kAlertOtherFunctions, kMenuOfflineTables)) return QStringLiteral("no menu");
    UISelectViewController* d = root()->selectViewController();
    if (!d) return QStringLiteral("no dialog");
    if (!pickOne) {
        tap(d, d->m_btOK()->location());
        return QStringLiteral("ok");
    }
    // The first offline table that holds lines, else a new one.
    const auto tree = d->m_tree();
    const auto outDesks = NSServer::getOutDesk();
    int k = -1;
    for (int i = 1; i < tree->m_length && k < 0; ++i)
        if (tree->m_state.value(i) == DeskState::kOffline) {
            const int desk = tree->m_uint.value(i);
            if (desk >= 0 && desk < outDesks->size() && !outDesks->at(desk)->m_DishList.isEmpty()) k = i;
        }
    for (int i = 1; i < tree->m_length && k < 0; ++i)
        if (tree->m_state.value(i) == DeskState::kNewOffline) k = i;
    if (k < 0 || testutil::tapDownTo(d, k, tap) != 0) return QStringLiteral("no entry");
    tap(d, d->m_btOK()->location());
    return QStringLiteral("ok");
}

QString guestSend(const QString& id, const QString& password, const QString& code) {
    UIDishLViewController* l = openList();
    NSServer::setIsWaiterUser(false);
    l->showfwykr();
    if (!tickOnly({})) return QStringLiteral("no row");
    button(l, "bt_send")->click();
    settle();
    UILoginViewController* panel = root()->loginViewController();
    if (!panel) return QStringLiteral("no login panel");
    panel->userId()->setText(id);
    panel->userPassword()->setText(password);
    QTest::mouseClick(panel->m_btnOK(), Qt::LeftButton);
    settle();
    if (root()->loginViewController()) return QStringLiteral("no login");
    if (!NSServer::getNowDesk()->m_strDeskID.isEmpty()) return QStringLiteral("ok %1").arg(pendingLines());
    const QString chosen = chooseInDialog(code, true);
    if (chosen != QLatin1String("ok")) return chosen;
    return QStringLiteral("ok %1").arg(pendingLines());
}

// The files each command writes, for "written"; the stop armed by "crash".
QStringList g_written, g_writtenBefore;
OfflineOrderFile::BeforeSave g_crash;

void watchWrites() {
    OfflineOrderFile::setBeforeSave([](const QString& path, const QByteArray& bytes) {
        g_written << QFileInfo(path).fileName();
        if (g_crash) g_crash(path, bytes);
    });
}

// Stops the process at a moment of a save: "side" between the side file
// that adds waiters and the order file of the same save, "shrink" between
// the order file and the side file that drops waiters; "off" no more.
void armCrash(const QString& moment, int n = 0) {
    if (moment == QLatin1String("off")) {
        g_crash = {};
        return;
    }
    if (moment == QLatin1String("write")) {
        auto left = std::make_shared<int>(n);
        g_crash = [left](const QString&, const QByteArray&) {
            if (--*left <= 0) std::raise(SIGKILL);
        };
        return;
    }
    const bool side = moment == QLatin1String("side");
    auto sideGrew = std::make_shared<bool>(false);
    g_crash = [side, sideGrew](const QString& path, const QByteArray& bytes) {
        if (path.endsWith(QLatin1String(".WAITERS"))) {
            QFile f(path);
            const QList<NumberingWaiters::Entry> before =
                f.open(QIODevice::ReadOnly) ? NumberingWaiters::read(f.readAll()) : QList<NumberingWaiters::Entry>();
            bool grows = false;
            for (const NumberingWaiters::Entry& e : NumberingWaiters::read(bytes))
                grows = grows || !before.contains(e);
            if (side)
                *sideGrew = *sideGrew || grows;
            else if (!grows)
                std::raise(SIGKILL);
        } else if (path.endsWith(QLatin1String(".ATD"))) {
            if (*sideGrew) std::raise(SIGKILL);
        }
    };
}

QString run(const QStringList& w) {
    const QString c = w[0];
    auto arg = [&](int i) { return w.value(i); };
    if (c == QLatin1String("login") && w.size() == 3) return login(arg(1), arg(2));
    if (c == QLatin1String("table") && w.size() == 2) return chooseTable(arg(1));
    if (c == QLatin1String("look") && w.size() == 2) return chooseTable(arg(1), false);
    if (c == QLatin1String("change") && w.size() == 2) return changeTable(arg(1));
    if (c == QLatin1String("clear") && w.size() == 1) return clearTable();
    if (c == QLatin1String("join") && w.size() == 2) return joinTable(arg(1));
    if (c == QLatin1String("print") && w.size() == 2) return printBill(arg(1) == QLatin1String("guest"));
    if (c == QLatin1String("discount") && w.size() == 3) return discount(arg(1), arg(2));
    if (c == QLatin1String("call") && w.size() == 1) return callWaiter();
    if (c == QLatin1String("import") && w.size() == 4) return importReservation(arg(1), arg(2), arg(3));
    if (c == QLatin1String("name") && w.size() == 2) {
        openList();
        return nameNew(arg(1));
    }
    if (c == QLatin1String("served") && w.size() == 2) return markServed(rowsOf(arg(1)));
    if (c == QLatin1String("order") && w.size() == 6) return order(arg(1), arg(2).toFloat(), arg(3), arg(4).toInt(), arg(5));
    if (c == QLatin1String("set") && w.size() == 3) return setMeal(arg(1), arg(2));
    if (c == QLatin1String("send") && w.size() == 1) return send({});
    if (c == QLatin1String("tsend") && w.size() == 2) return send(rowsOf(arg(1)));
    if (c == QLatin1String("edit") && w.size() == 3) return edit(arg(1).toInt(), arg(2));
    if (c == QLatin1String("all") && w.size() == 2) return all(arg(1));
    if (c == QLatin1String("delete") && w.size() == 2) return deleteLine(arg(1).toInt());
    if (c == QLatin1String("weigh") && w.size() == 3) return weigh(arg(1).toInt(), arg(2));
    if (c == QLatin1String("return") && w.size() == 3) return returnPart(arg(1).toInt(), arg(2));
    if (c == QLatin1String("returns") && w.size() == 2) return returnWhole(rowsOf(arg(1)));
    if (c == QLatin1String("gift") && w.size() == 2) return gift(rowsOf(arg(1)));
    if (c == QLatin1String("hasten") && w.size() == 2) return hasten(arg(1).toInt());
    if (c == QLatin1String("offline") && w.size() == 1) return offlineTables(true);
    if (c == QLatin1String("nothing") && w.size() == 1) return offlineTables(false);
    if (c == QLatin1String("gsend") && w.size() == 4) return guestSend(arg(1), arg(2), arg(3));
    if (c == QLatin1String("copy") && w.size() == 2) return copyLines(arg(1));
    if (c == QLatin1String("paste") && w.size() == 2) return pasteLines(arg(1));
    if (c == QLatin1String("guests") && w.size() == 2) return guestCount(arg(1));
    if (c == QLatin1String("open") && w.size() == 2) return openReserved(arg(1));
    if (c == QLatin1String("said") && w.size() == 1) {
        const QString out = QStringLiteral("ok %1 %2").arg(g_said.size()).arg(g_said.join(QStringLiteral(" / ")));
        g_said.clear();
        return out.simplified();
    }
    if (c == QLatin1String("refused") && w.size() == 1) {
        noteSaid();
        const QString out = QStringLiteral("ok %1 %2").arg(g_refused.size()).arg(g_refused.join(QStringLiteral(" / ")));
        g_refused.clear();
        return out.simplified();
    }
    if (c == QLatin1String("lines")) return QStringLiteral("ok");
    if (c == QLatin1String("save") && w.size() == 2) {
        for (int i = arg(1).toInt(); i > 0; --i) NSServer::saveSelectDish();
        return QStringLiteral("ok");
    }
    if (c == QLatin1String("crash") && (w.size() == 2 || w.size() == 3)) {
        armCrash(arg(1), arg(2).toInt());
        return QStringLiteral("ok");
    }
    if (c == QLatin1String("written") && w.size() == 1)
        return QStringLiteral("ok %1 %2").arg(g_writtenBefore.size()).arg(g_writtenBefore.join(u','));
    if (c == QLatin1String("limit") && w.size() == 2) {
        NSServer::setOutTime(arg(1).toInt());
        return QStringLiteral("ok");
    }
    return QStringLiteral("no command");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: reliability_terminal DOCUMENTS-FOLDER PORT TIMEOUT-SECONDS [sync SERVER-PORT] "
                     "[tablet NAME]\n");
        return 2;
    }
    g_answers = ::fdopen(::dup(STDOUT_FILENO), "w");
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    PlatformFont::install();
    Animator::setInstant(true);
    const QString doc = QString::fromLocal8Bit(argv[1]);
    const int port = QString::fromLatin1(argv[2]).toInt();
    const int timeout = QString::fromLatin1(argv[3]).toInt();
    int syncPort = 0;
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "sync") syncPort = QString::fromLatin1(argv[i + 1]).toInt();
        // Kept in the data folder from the first start on.
        if (std::string(argv[i]) == "tablet") NSServer::setMacAdr(QString::fromLatin1(argv[i + 1]));
    }

    NSServer::setWifiCheck([] { return true; });
    NSServer::setCredentialStore(std::make_shared<FileKeyring>(doc + QStringLiteral("/test-keyring")));
    // Its phone listener on loopback, on a port of its own: never the
    // product's 7992 on every address, where a terminal running on the
    // machine listens.
    g_app = std::make_unique<OrvexPadForIpadAppDelegate>(
        doc, OrvexPadForIpadAppDelegate::ListenerAt{QStringLiteral("127.0.0.1"), 0});
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    NSServer::setOutTime(timeout);
    if (syncPort > 0) {
        NSServer::setPort(syncPort);
        if (!NSServer().ayncCaip()) {
            std::fprintf(stderr, "reliability_terminal: the sync failed\n");
            return 1;
        }
    }
    NSServer::setPort(port);
    watchWrites();
    g_app->didFinishLaunching();
    root()->orientation().firstAutorotate();
    root()->resize(1024, 748);
    settle();
    // What the start finishes by itself (table jobs and imports a stop left)
    // comes before the waiter's first touch, as on a tablet nobody touched
    // in its first second.
    while (!root()->startJobsDone())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
    noteSaid();
    closeAll();
    openList();
    answer(QStringLiteral("ready"));

    std::string text;
    while (std::getline(std::cin, text)) {
        const QStringList w = QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
        if (w.isEmpty()) continue;
        if (w[0] == QLatin1String("quit")) break;
        // Asking what was written or refused leaves what the command before wrote.
        const bool asking = w[0] == QLatin1String("written") || w[0] == QLatin1String("refused");
        if (!asking) g_written.clear();
        const QString status = run(w);
        noteSaid();
        closeAll();
        if (list() && !root()->isShown(list())) openList();
        if (!asking) g_writtenBefore = g_written;
        answer(status);
    }
    g_app.reset();
    return 0;
}
