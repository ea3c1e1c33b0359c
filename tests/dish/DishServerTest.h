#pragma once
// The terminal synced from a real restaurant-server with the demo
// restaurant, waiter 1001 logged in and a table of the suite's own opened
// for two guests: each test opens the next of `tables`, once.

#include "AlertView.h"
#include "AppTest.h"
#include "NSDeskClass.h"
#include "NSUserClass.h"
#include "ServerSuite.h"

#include <initializer_list>
#include <vector>

class DishServerTest : public ServerSuite<AppTest> {
protected:
    // `tablet` names this tablet on the server (a test's own, so its logins
    // and counters start fresh).
    void start(const QString& tablet, std::initializer_list<const char*> tables) {
        ASSERT_TRUE(server && server->running());
        NSServer::setMacAdr(tablet + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_TRUE(loadSyncedFrom(server->port()));
        launch();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        stand(true);
        auto user = std::make_shared<NSUserClass>();
        user->m_strUserID = QStringLiteral("1001");
        user->m_strPassword = QStringLiteral("1234");
        ASSERT_EQ(NSServer().login(*user), 0);
        NSServer::setNowUser(user);
        const std::vector<const char*> list(tables);
        // Each suite (a server of its own) takes its tables from the first.
        if (tablet != s_suite) {
            s_suite = tablet;
            s_next = 0;
        }
        desk = std::make_shared<NSDeskClass>();
        desk->m_strDeskID = QString::fromLatin1(list[s_next++ % list.size()]);
        ASSERT_TRUE(NSServer().XDeskDetail(*desk));
        NSServer::setNowDesk(desk);
        desk->m_iClientNum = 2;
        ASSERT_TRUE(NSServer().OpenDesk(*desk));
    }

    DeskPtr desk;

private:
    static inline int s_next = 0;
    static inline QString s_suite;
};
