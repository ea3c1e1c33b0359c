// Which tablets are demo ones: the home screen's settings gate, the root's
// login and the settings screen's OK read the company number alike, by its
// leading number.

#include "SettingsTest.h"

#include "LoginKinds.h"
#include "UILoginViewController.h"
#include "UIWelcomeViewController.h"

TEST_F(SettingsTest, TheGateTheLoginAndOkAgreeOnWhichCompanyNumbersAreDemo) {
    struct Case {
        const char* company;
        bool demo;
    } cases[] = {{"1", true}, {"0", true}, {"", true}, {"12A", false}, {"5.0", false}};
    launch();
    if (AlertView* offer = alert(AlertTag::kDemoData)) offer->pressButton(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        // Without a skin the root's login may take the demo user and every
        // user sees the connection rows.
        removeSkin();
        NSServer::setIP(QString());
        NSServer::setIP2(QString());
        asWaiter();
        NSServer::setJtNO(QString::fromLatin1(c.company));

        // The home screen's settings gate: straight in, or a login first.
        root()->welcomeViewController()->set();
        settle();
        EXPECT_EQ(root()->loginViewController() != nullptr, !c.demo);
        UISetViewController* s = root()->setViewController();
        EXPECT_EQ(s != nullptr, c.demo);
        if (root()->loginViewController()) root()->loginBack();
        settle();

        // A waiter's OK on the settings screen stores the connection only on a demo tablet.
        if (!s) s = open();
        ASSERT_TRUE(s);
        ASSERT_TRUE(cell(0, 1));
        type(s->tf_ip2(), QStringLiteral("10.0.0.8"));
        QTest::mouseClick(s->okButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(NSServer::getIp2(), c.demo ? QStringLiteral("10.0.0.8") : QString());

        // The root's login: the demo user without a panel, or the panel.
        root()->login(root()->welcomeViewController(), LoginKind::kSettings);
        settle();
        EXPECT_EQ(root()->loginViewController() != nullptr, !c.demo);
        EXPECT_EQ(NSServer::getNowUser()->m_strUserID == QStringLiteral("User"), c.demo);
        if (root()->loginViewController()) root()->loginBack();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        settle();
    }
}
