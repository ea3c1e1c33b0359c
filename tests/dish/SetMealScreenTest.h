#pragma once
// The set-meal screens' start: the terminal launched and standing in
// landscape, the set-meal test menu loaded, an empty table taking the lines.

#include "AlertView.h"
#include "AppTest.h"
#include "NSDeskClass.h"
#include "SetMealMenu.h"

class SetMealScreenTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        closeAlerts();
        stand(true);
        db = setmealtest::makeMenu();
        NSServer::setCaipDB(db);
        desk = std::make_shared<NSDeskClass>();
        NSServer::setNowDesk(desk);
    }
    void TearDown() override {
        closeAlerts();
        AppTest::TearDown();
    }
    static void closeAlerts() {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        settle();
    }
    static void tap(QWidget* w) {
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible()) << qPrintable(w->objectName());
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }

    std::shared_ptr<NSCaipDBClass> db;
    DeskPtr desk;
};
