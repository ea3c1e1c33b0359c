// The sync, the update and the wipe against the real restaurant server on
// a loopback port of the test's.

#include "LanguageText.h"
#include "SettingsTest.h"

#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSLangueManager.h"
#include "ServerProcess.h"
#include "ToastPresenter.h"

namespace {

TEST_F(SettingsTest, SyncUpdateAndWipeAgainstTheRestaurantServer) {
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    // The demo configuration talks to the default host; this server listens
    // on a port of its own.
    NSServer::setDefaultHost(QStringLiteral("127.0.0.1"));
    NSServer::setPort(server.port());
    const QString demoDish = NSServer::getCaipDB()->m_CaipArray.first()->m_strName3;
    asAdmin();
    UISetViewController* s = open();

    // Sync: progress toasts, then the success alert, which alone tells the
    // success; the menu row holds the restaurant's menus.
    tap(1, 0);
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }, 60000)) << toasts().join(u'|').toStdString();
    EXPECT_TRUE(toasts().contains(langText("shez29"))) << toasts().join(u'|').toStdString();
    EXPECT_FALSE(toasts().contains(langText("shez30"))) << "told once" << toasts().join(u'|').toStdString();
    AlertView* done = alert();
    EXPECT_EQ(done->title(), langText("shez27"));
    EXPECT_EQ(done->message(), langText("shez31"));
    EXPECT_EQ(done->buttonIndexes(), QList<int>{0});
    EXPECT_EQ(done->buttonTitleAtIndex(0), langText("onok"));
    // The sync is over: its last progress toast leaves as the alert comes
    // and never lies over it.
    const ToastPresenter& toast = root()->toast();
    EXPECT_TRUE(!toast.messageViewController() || toast.fadingOut()) << "a progress toast stays over the alert";
    ASSERT_TRUE(waitFor([&] { return !toast.messageViewController(); }));
    EXPECT_EQ(alert(), done);
    screenshot(QStringLiteral("sync-alert"));
    stand(false);
    screenshot(QStringLiteral("sync-alert"));
    stand(true);
    done->pressButton(0);
    settle();
    ASSERT_TRUE(cell(1, 1));
    ASSERT_TRUE(s->sc_caipuid());
    EXPECT_EQ(s->sc_caipuid()->titles(), QStringList({QStringLiteral("全日菜单"), QStringLiteral("午市菜单")}));
    EXPECT_NE(NSServer::getCaipDB()->m_CaipArray.first()->m_strName3, demoDish);
    // Today's sold-out dishes came with the data: the menu marks them at once.
    EXPECT_TRUE(NSServer::getCaipDB()->IsCaipSellOut(QStringLiteral("205")));

    // Update: the demo skin arrives and the override file goes.
    touch(skins(QStringLiteral("INTERFACEX.XML")), "<skin/>");
    tap(1, 2);
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }, 60000)) << toasts().join(u'|').toStdString();
    EXPECT_TRUE(toasts().contains(langText("shez24")));
    EXPECT_FALSE(toasts().contains(langText("shez25"))) << "told once, by the alert";
    EXPECT_EQ(alert()->title(), langText("shez27"));
    EXPECT_EQ(alert()->message(), langText("shez25"));
    EXPECT_TRUE(!root()->toast().messageViewController() || root()->toast().fadingOut());
    alert()->pressButton(0);
    settle();
    EXPECT_FALSE(QFileInfo::exists(skins(QStringLiteral("INTERFACEX.XML"))));
    EXPECT_TRUE(QFileInfo::exists(skins(QStringLiteral("LOGO.PNG"))));

    // The wipe brings the built-in demo menu back.
    tap(1, 3);
    ASSERT_TRUE(alert(SettingsConstants::kAlertWipe));
    alert(SettingsConstants::kAlertWipe)->pressButton(1);
    settle();
    EXPECT_EQ(NSServer::getCaipDB()->m_CaipArray.first()->m_strName3, demoDish);
    EXPECT_FALSE(NSServer::getCaipDB()->IsCaipSellOut(QStringLiteral("205")))
        << "a wiped terminal knows no restaurant";
    EXPECT_TRUE(QDir(NSServer::getSkinsPath()).isEmpty());

    // With the server gone: the failure toasts; the sync still reloads the
    // table, the update keeps the override file.
    ASSERT_EQ(server.stop(), 0);
    ASSERT_TRUE(cell(0, 0));
    QPointer<TextField> shown = s->tf_ip1();
    tap(1, 0);
    EXPECT_EQ(toasts().last(), langText("shez32"));
    EXPECT_FALSE(alert());
    EXPECT_TRUE(s->tf_ip1() && s->tf_ip1() != shown.data()) << "the table was built again";

    touch(skins(QStringLiteral("INTERFACEX.XML")), "<skin/>");
    tap(1, 2);
    EXPECT_EQ(toasts().last(), langText("shez28"));
    EXPECT_FALSE(alert());
    EXPECT_TRUE(QFileInfo::exists(skins(QStringLiteral("INTERFACEX.XML"))));
}

} // namespace
