#pragma once
// The whole terminal against the real restaurant-server on a free loopback
// port: synced, launched and standing in landscape in waiter mode, with the
// order list one call away and the root's table dialog, keypads, panels and
// login panel driven as a person would.

#include "AlertView.h"
#include "Animator.h"
#include "AppTest.h"
#include "NSATreeClass.h"
#include "NSDeskClass.h"
#include "NSUserClass.h"
#include "SelectDialogDriver.h"
#include "ServerProcess.h"
#include "ServerSteps.h"
#include "SwitchViewController.h"
#include "UIDishLViewController.h"
#include "UILoginViewController.h"
#include "UIMyAlertViewController.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>

class OrderListTerminal : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Animator::setInstant(true);
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(loadSyncedFrom(server.port()));
        launch();
        dismissAll();
        stand(true);
        NSServer::setIsWaiterUser(true);
    }
    void TearDown() override {
        dismissAll();
        AppTest::TearDown();
        server.stop();
    }

    // The order list over the current table, as the menu's button opens it.
    void openList() {
        root()->begin();
        root()->dishlist();
        settle();
        ASSERT_TRUE(list());
    }
    UIDishLViewController* list() const { return root() ? root()->listViewController() : nullptr; }
    // A table the terminal knows by id only (no request), made current.
    static DeskPtr localTable(const QString& id) {
        auto desk = std::make_shared<NSDeskClass>();
        desk->m_strDeskID = desk->m_strDeskName = id;
        NSServer::setNowDesk(desk);
        return desk;
    }
    // A server table, opened with the guests given (0: left free), made current.
    DeskPtr serverTable(const QString& id, int guests) {
        const DeskPtr desk = serversteps::openTable(id, guests);
        if (list()) list()->reloadData();
        return desk;
    }
    // A new offline table, made current.
    DeskPtr offlineTable() {
        auto desk = std::make_shared<NSDeskClass>();
        NSServer::getOutDesk()->append(desk);
        NSServer::setNowDesk(desk);
        if (list()) list()->reloadData();
        return desk;
    }

    // Waiter `id` logged in on the server, shown under `name`.
    static void serverLogIn(const char* id, const std::optional<QString>& name = QStringLiteral("张敏")) {
        serversteps::logIn(id, name);
    }
    // Types into the open login panel and presses its OK.
    void loginAs(const QString& name, const QString& password) {
        UILoginViewController* panel = root()->loginViewController();
        ASSERT_TRUE(panel);
        panel->userId()->setText(name);
        panel->userPassword()->setText(password);
        QTest::mouseClick(panel->m_btnOK(), Qt::LeftButton);
        settle();
    }

    // Closes every alert, panel and dialog still open.
    void dismissAll() {
        for (AlertView* a : AlertView::openAlerts())
            a->dismiss();
        for (UIMyAlertViewController* b : UIMyAlertViewController::openBoxes())
            b->unShow();
        if (root() && root()->selectViewController()) root()->SelectDlgCancel();
        if (root() && list()) {
            if (list()->selectViewController()) list()->SelectDlgCancel();
            if (list()->numViewController()) list()->NumDlgCancel();
        }
        settle();
    }
    static AlertView* lastAlert() {
        return AlertView::openAlerts().isEmpty() ? nullptr : AlertView::openAlerts().last();
    }
    static AlertView* alertTagged(int tag) {
        for (AlertView* a : AlertView::openAlerts())
            if (a->tag() == tag) return a;
        return nullptr;
    }
    // The panel opened last (opening, printing).
    static UIMyAlertViewController* box() {
        const auto boxes = UIMyAlertViewController::openBoxes();
        return boxes.isEmpty() ? nullptr : boxes.last();
    }
    static void press(UIMyAlertViewController* b, int index) {
        ASSERT_TRUE(b);
        if (index == 0)
            b->cancelButton()->click();
        else
            b->otherButtons().at(index - 1)->click();
        settle();
    }

    static void tap(QWidget* view, const QRectF& where) {
        QTest::mouseClick(view, Qt::LeftButton, {}, where.center().toPoint());
        settle();
    }
    // Taps down to entry k of a selection dialog: its room first, paging on
    // where the entry is not on the page shown.
    static void pick(UISelectViewController* d, int k) { ASSERT_EQ(testutil::tapDownTo(d, k, tap), 0); }
    static void ok(UISelectViewController* d) { tap(d, d->m_btOK()->location()); }
    static int entryOf(const std::shared_ptr<NSATreeClass>& tree, const QString& code) {
        for (int i = 1; i < tree->m_length; ++i)
            if (tree->m_code[i] == code && tree->GetChildNumber(i) == 0) return i;
        return -1;
    }
    // Picks the table (or entry) `code` in a selection dialog and confirms it.
    static void choose(UISelectViewController* d, const QString& code) {
        ASSERT_TRUE(d);
        const int k = entryOf(d->m_tree(), code);
        ASSERT_GT(k, 0) << qPrintable(code);
        pick(d, k);
        ok(d);
    }

    ServerProcess server;
};
