#pragma once
// The order list screen on its own over a stand-in root: ordering, waiter
// mode and the header total on, the test menu installed; the screen opened,
// turned and read by row as a waiter sees it.

#include "AlertView.h"
#include "Animator.h"
#include "CommandTestData.h"
#include "LanguageText.h"
#include "NSLangueManager.h"
#include "ShellTest.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "UIDishLViewController.h"

#include <QTest>
#include <memory>

namespace orderlist {
// A text of the language in use, as the screen shows it.
inline QString words(const char* key) {
    return langText(key);
}
} // namespace orderlist

class OrderListOnShell : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Animator::setInstant(true);
        NSServer::setIsSend(true);
        NSServer::setIsWaiterUser(true);
        NSServer::setIsShowTitleMoney(true);
        db = cmdtest::installMenu();
    }
    void TearDown() override {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        screen.reset();
        ShellTest::TearDown();
    }

    // Waiter 1001 (张敏) on table A01 of bill B1 with four guests, known
    // to the terminal only.
    void localTable() {
        cmdtest::logIn("1001");
        NSServer::getNowUser()->m_strUserName = QString::fromUtf8("张敏");
        desk = cmdtest::table("A01", "B1", 4);
        desk->m_strDeskName = QStringLiteral("A01");
        NSServer::setNowDesk(desk);
    }

    // The screen (or a subclass of it) over the whole root view.
    template <class Screen = UIDishLViewController> Screen* open() {
        auto s = std::make_unique<Screen>(root.get());
        Screen* raw = s.get();
        screen = std::move(s);
        screen->setGeometry(0, 0, s_width, s_height);
        screen->show();
        QTest::qWait(20);
        return raw;
    }
    void turn(bool landscape) {
        stand(landscape);
        screen->shouldAutorotateToInterfaceOrientation(landscape ? 3 : 1);
        QTest::qWait(20);
    }
    TableViewCell* row(int r) { return screen->m_dishTable->cellForRow(IndexPath{0, r}); }
    static AlertView* lastAlert() {
        return AlertView::openAlerts().isEmpty() ? nullptr : AlertView::openAlerts().last();
    }

    std::shared_ptr<NSCaipDBClass> db;
    DeskPtr desk;
    std::unique_ptr<UIDishLViewController> screen;
};
