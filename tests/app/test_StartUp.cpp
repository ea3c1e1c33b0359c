/*
 * Starts the terminal on a data folder of its own and checks what the first screens do with it:
 * the folders and demo menu, the offer to download demo data, the tablet's identifier, the phone
 * listener and the choice between silent demo login and login panel. load() prepares the data and
 * launch() shows the root screen, so a test changes settings between the two. The settings and the
 * menu are static state in NSServer and outlive the delegate. A restart is therefore played by
 * dropping the delegate, resetting NSServer and loading again; whatever is still there afterwards
 * came from the folder.
 */
#include "AppTest.h"

#include "AlertView.h"
#include "DeviceInfo.h"

#include "DialogTags.h"
#include "LanguageText.h"
#include "LoginKinds.h"
#include "NSIphoneLoadServer.h"
#include "NSLangueManager.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "ServerProcess.h"
#include "SoundPlayer.h"
#include "UISelectCaipViewController.h"
#include "NSUserClass.h"
#include "UILoginViewController.h"
#include "UISetViewController.h"
#include "UIWelcomeViewController.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Gives the first open alert with this tag, or null when none is open, so the tests use it both to
// fetch an alert and to prove that none was shown.
AlertView* openAlert(int tag) {
    for (AlertView* a : AlertView::openAlerts())
        if (a->tag() == tag) return a;
    return nullptr;
}

} // namespace

TEST_F(AppTest, FirstStartOnAnEmptyFolderShowsTheWelcomeScreenAndOffersTheDemoData) {
    load();
    for (const char* sub : {"data", "caippic", "skins", "media"})
        EXPECT_TRUE(QFileInfo(docPath() + QLatin1Char('/') + QLatin1String(sub)).isDir()) << sub;
    EXPECT_TRUE(QFileInfo::exists(docPath() + QStringLiteral("/skins/1.JPG")));
    ASSERT_TRUE(NSServer::getCaipDB());
    EXPECT_FALSE(NSServer::getCaipDB()->m_CaipArray.isEmpty()) << "demo menu";
    EXPECT_TRUE(NSServer::getOutDesk()->isEmpty());
    EXPECT_EQ(NSServer::getInterfaceType(), 2);
    EXPECT_FALSE(delegate->ils().isRunning());

    // Emptied just before the launch, so the welcome sound found below was recorded by this
    // launch.
    SoundPlayer::clearRecorded();
    SwitchViewController* r = launch();
    EXPECT_EQ(NSServer::getRootController(), static_cast<ScreenHost*>(r));
    ASSERT_TRUE(r->welcomeViewController());
    EXPECT_TRUE(r->isShown(r->welcomeViewController()));
    EXPECT_TRUE(SoundPlayer::recorded().join(QLatin1Char(',')).contains(QStringLiteral("WELC")));
    AlertView* offer = openAlert(AlertTag::kDemoData);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->title(), QStringLiteral("提示"));
    EXPECT_EQ(offer->message(), QStringLiteral("您需要下载演示数据么？"));
    EXPECT_EQ(offer->buttonTitleAtIndex(0), QStringLiteral("否"));
    EXPECT_EQ(offer->buttonTitleAtIndex(1), QStringLiteral("是"));
    // Button 0 is 否: the offer is declined, and nothing is downloaded in this test.
    offer->pressButton(0);
    settle();
    EXPECT_EQ(s_width, r->width() > r->height() ? 1024 : 768);
}

TEST_F(AppTest, AcceptingTheDemoOfferDownloadsTheDemoRestaurant) {
    ServerProcess server;
    ASSERT_TRUE(server.start());
    load();
    // The demo configuration talks to the default host on the product port;
    // the test's server listens on a port of its own.
    NSServer::setDefaultHost(QStringLiteral("127.0.0.1"));
    NSServer::setPort(server.port());
    // Read before the download replaces the menu; the check at the end compares the new first dish
    // with it.
    const QString demoDish = NSServer::getCaipDB()->m_CaipArray.first()->m_strName3;
    SwitchViewController* r = launch();
    // A QPointer turns null when its widget is destroyed, which is how the test later sees that
    // the welcome screen was replaced and not just refreshed.
    QPointer<UIWelcomeViewController> first = r->welcomeViewController();
    AlertView* offer = openAlert(AlertTag::kDemoData);
    ASSERT_TRUE(offer);
    offer->pressButton(1);

    const QString marker = docPath() + QStringLiteral("/data/CSH.dat");
    // The marker's appearance is taken as the end of the download, which gets up to 60000 ms
    // because a whole restaurant is fetched.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(marker); }, 60000));
    settle();
    // The marker's content is its own full path in UTF-8.
    EXPECT_EQ(testutil::readFile(marker), marker.toUtf8());
    EXPECT_FALSE(first) << "a new welcome screen shows the downloaded skin";
    ASSERT_TRUE(r->welcomeViewController());
    EXPECT_TRUE(r->isShown(r->welcomeViewController()));
    EXPECT_TRUE(QFileInfo::exists(docPath() + QStringLiteral("/skins/LOGO.PNG")));
    // The menu database holds the restaurant's dishes, not the demo menu.
    const auto db = NSServer::getCaipDB();
    ASSERT_GT(db->m_CaipArray.size(), 10);
    EXPECT_NE(db->m_CaipArray.first()->m_strName3, demoDish);
    EXPECT_TRUE(db->GetCaipFromID(QStringLiteral("101")));
    EXPECT_FALSE(openAlert(AlertTag::kDemoData));
    server.stop();
}

// A tablet without a hardware address still names itself: its device
// identifier, kept with its data, goes out with every request, so its
// logins are its own and not those of every such tablet ("null").
TEST_F(AppTest, ATabletWithoutAHardwareAddressSendsItsDeviceIdentifier) {
    // A failed ASSERT returns from the test at once; the destructor still clears the faked
    // interface list then, so it can't leak into the next test.
    struct Restore {
        ~Restore() { DeviceInfo::setInterfaceLister({}); }
    } restore;
    // The only interface is lo with six zero bytes, which leaves no usable hardware address: the
    // result is the text "null", not an empty string.
    DeviceInfo::setInterfaceLister([] {
        return QList<DeviceInfo::NetworkInterface>{{QStringLiteral("lo"), QByteArray(6, '\0'), true}};
    });
    ASSERT_EQ(DeviceInfo::hardwareAddress(), QStringLiteral("null"));
    ServerProcess server;
    ASSERT_TRUE(server.start({QStringLiteral("--verbose")}));
    NSServer::setMacAdr(QString()); // as a process starts
    load();
    const QString id = NSServer::getMacAdr();
    EXPECT_NE(id, QStringLiteral("null"));
    EXPECT_EQ(id, NSServer::getDeviceId());
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    NSServer::setPort(server.port());
    auto user = std::make_shared<NSUserClass>();
    user->m_strUserID = QStringLiteral("1001");
    user->m_strPassword = QStringLiteral("1234");
    ASSERT_EQ(NSServer().login(*user), 0);
    // The log names the sender before the request, as in " <id>: login"; a request sent without an
    // identifier would show up as " null: ".
    EXPECT_TRUE(server.log().contains(QStringLiteral(" %1: login").arg(id))) << qPrintable(server.log().right(400));
    EXPECT_FALSE(server.log().contains(QStringLiteral(" null: "))) << "no request without the identifier";

    // The next start keeps it.
    delegate.reset();
    settle();
    NSServer::resetState();
    // Cleared once more, so that the same identifier after load() can only have come from what the
    // first start kept.
    NSServer::setMacAdr(QString());
    load();
    EXPECT_EQ(NSServer::getMacAdr(), id);
    server.stop();
}

TEST_F(AppTest, ADataFolderKeepsItsTerminalIdentifierThroughNewInterfacesAndAWipe) {
    using DeviceInfo::NetworkInterface;
    struct Restore {
        ~Restore() { DeviceInfo::setInterfaceLister({}); }
    } restore;
    // The bytes appear in the identifier as upper-case hex pairs joined by colons: 0a bb cc dd ee
    // ff becomes 0A:BB:CC:DD:EE:FF.
    const QByteArray wired("\x02\x11\x22\x33\x44\x55", 6), vpn("\x0a\xbb\xcc\xdd\xee\xff", 6);
    auto interfaces = [](QList<NetworkInterface> list) {
        // The lister captures the list by value, because it is called long after this helper has
        // returned.
        DeviceInfo::setInterfaceLister([list] { return list; });
    };
    interfaces({{QStringLiteral("lo"), QByteArray(6, '\0'), true}, {QStringLiteral("eth0"), wired, false}});
    ServerProcess server;
    ASSERT_TRUE(server.start());
    // Plays a process restart on the same folder. The order matters: the old delegate goes first,
    // then the static state and the identifier, and the server's address and port are set only
    // after load(), since the reset comes before it.
    auto start = [&] {
        delegate.reset();
        settle();
        NSServer::resetState();
        NSServer::setMacAdr(QString()); // as a process starts
        load();
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(server.port());
    };
    // value(0) gives a null pointer for an empty menu, so the name is then empty instead of the
    // access failing.
    auto firstDish = [] { return NSServer::getCaipDB()->m_CaipArray.value(0) ? NSServer::getCaipDB()->m_CaipArray.value(0)->m_strName : QString(); };

    start();
    EXPECT_EQ(NSServer::getMacAdr(), QStringLiteral("02:11:22:33:44:55"));
    const QString demoDish = firstDish();
    ASSERT_TRUE(NSServer().ayncCaip());
    const QString restaurantDish = firstDish();
    // Later checks tell the two menus apart by this name alone, so they would prove nothing if
    // both began with the same dish.
    ASSERT_NE(restaurantDish, demoDish);

    // A VPN adapter now comes first: the data synced under the first
    // identifier is still the tablet's own.
    interfaces({{QStringLiteral("tun0"), vpn, false}, {QStringLiteral("eth0"), wired, false}});
    // Confirms that the hardware address really changed; otherwise the unchanged identifier after
    // the next start would say nothing.
    ASSERT_EQ(DeviceInfo::hardwareAddress(), QStringLiteral("0A:BB:CC:DD:EE:FF"));
    start();
    EXPECT_EQ(NSServer::getMacAdr(), QStringLiteral("02:11:22:33:44:55"));
    EXPECT_EQ(firstDish(), restaurantDish);
    EXPECT_TRUE(NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("101")));

    // The data wipe takes the restaurant's data and keeps the identifier.
    NSServer::wipeData();
    EXPECT_FALSE(QFileInfo::exists(docPath() + QStringLiteral("/data/caipu.dat")));
    EXPECT_TRUE(QFileInfo::exists(docPath() + QStringLiteral("/data/terminal.id")));
    // The demo menu is back in memory right after the wipe, without a restart.
    EXPECT_EQ(firstDish(), demoDish);
    start();
    EXPECT_EQ(NSServer::getMacAdr(), QStringLiteral("02:11:22:33:44:55"));
    ASSERT_TRUE(NSServer().ayncCaip());
    // A start after the new sync shows that the dishes were saved and can be read back under the
    // kept identifier.
    start();
    EXPECT_EQ(firstDish(), restaurantDish);
    server.stop();
}

TEST_F(AppTest, NoDemoOfferWithTheMarkerOrAServer) {
    QDir().mkpath(docPath() + QStringLiteral("/data"));
    QFile marker(docPath() + QStringLiteral("/data/CSH.dat"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    // The marker stays empty: its existence is enough to hold back the offer.
    marker.close();
    launch();
    EXPECT_FALSE(openAlert(AlertTag::kDemoData));
    delegate.reset();
    settle();

    NSServer::resetState();
    NSServer::setWifiCheck([] { return false; });
    // With the marker gone, the server address set below is the one thing left that can hold back
    // the offer.
    QFile::remove(docPath() + QStringLiteral("/data/CSH.dat"));
    load();
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    delegate->didFinishLaunching();
    EXPECT_FALSE(openAlert(AlertTag::kDemoData));
}

TEST_F(AppTest, APrimaryAddressInTheSettingsStartsThePhoneListenerBeforeTheRoot) {
    load();
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    // The address has to reach the settings file, because resetState() follows and the new
    // delegate can learn it only from there.
    NSServer::writeINI();
    delegate.reset();
    NSServer::resetState();
    // Port 0 lets the system pick a free port, hence the check for a port above 0. The delegate is
    // only constructed, not launched, so the listener already runs while there is no root.
    delegate = std::make_unique<OrvexPadForIpadAppDelegate>(
        docPath(), OrvexPadForIpadAppDelegate::ListenerAt{QStringLiteral("127.0.0.1"), 0});
    EXPECT_FALSE(root());
    ASSERT_TRUE(delegate->ils().isRunning());
    EXPECT_GT(delegate->ils().listeningPort(), 0);
}

TEST_F(AppTest, ASettingsFileWithAnotherInterfaceTypeStartsWithTwo) {
    load();
    // The value 5 is set and saved, yet the next start comes up with 2, the same type as a first
    // start on an empty folder.
    NSServer::setInterfaceType(5);
    NSServer::writeINI();
    delegate.reset();
    NSServer::resetState();
    load();
    EXPECT_EQ(NSServer::getInterfaceType(), 2);
}

TEST_F(AppTest, WelcomeScreenAndSettingsInBothOrientations) {
    SwitchViewController* r = launch();
    for (AlertView* a : AlertView::openAlerts()) a->dismiss();
    for (bool landscape : {true, false}) {
        stand(landscape);
        EXPECT_EQ(NSServer::getIsHengB(), landscape);
        ASSERT_TRUE(r->welcomeViewController());
        shot(QStringLiteral("welcome"), r->welcomeViewController(), fullArea());
    }
}

TEST_F(AppTest, TheDemoConfigurationLogsInWithoutThePanel) {
    ServerProcess server;
    ASSERT_TRUE(server.start());
    load();
    NSServer::setDefaultHost(QStringLiteral("127.0.0.1"));
    NSServer::setPort(server.port());
    SwitchViewController* r = launch();
    for (AlertView* a : AlertView::openAlerts()) a->dismiss();
    UIWelcomeViewController* welcome = r->welcomeViewController();
    // Set to true beforehand, so that finding it false after the login proves the welcome screen
    // was told.
    NSServer::setIsWaiterUser(true);
    r->login(welcome, LoginKind::kChooseDesk);
    EXPECT_FALSE(r->loginViewController());
    EXPECT_EQ(NSServer::getNowUser()->m_strUserID, QStringLiteral("User"));
    EXPECT_EQ(NSServer::getNowUser()->m_strUserDesc, QStringLiteral("*测试"));
    EXPECT_EQ(NSServer::getJtNO(), QStringLiteral("0"));
    EXPECT_FALSE(NSServer::isWaiterUser()) << "the home screen heard of the login";
    server.stop();
}

// Without a panel to stay open, a demo login the server does not answer
// says so; the caller is not answered.
TEST_F(AppTest, TheDemoLoginWithoutAnAnswerSaysSo) {
    ServerProcess server;
    ASSERT_TRUE(server.start());
    // The port must be read while the server runs; once it has stopped, this is a port where
    // nothing answers.
    const int port = server.port();
    server.stop();
    load();
    NSServer::setPort(port);
    SwitchViewController* r = launch();
    for (AlertView* a : AlertView::openAlerts()) a->dismiss();
    NSServer::setIsWaiterUser(true);
    r->login(r->welcomeViewController(), LoginKind::kChooseDesk);
    settle();
    EXPECT_FALSE(r->loginViewController());
    QStringList messages;
    for (AlertView* a : AlertView::openAlerts()) messages << a->message();
    // Comparing the whole list also demands that this is the only open alert, so a failure told
    // twice would not pass.
    EXPECT_EQ(messages, QStringList{langText("login5") + QStringLiteral(" (ID:-1)")});
    EXPECT_TRUE(NSServer::isWaiterUser()) << "the home screen heard of no login";
}

TEST_F(AppTest, AnyOfSkinCompanyOrServerAddressBringsTheLoginPanel) {
    // Each setup changes one thing from the demo configuration, and each alone must bring the
    // panel: a skin file, a company number other than the demo's "0", or a server address.
    const std::function<void()> setups[] = {
        [this] { testutil::writeFile(docPath() + QStringLiteral("/skins/INTERFACE.XML"), "<form/>"); },
        [] { NSServer::setJtNO(QStringLiteral("2")); },
        [] { NSServer::setIP(QStringLiteral("127.0.0.1")); },
    };
    for (const auto& setup : setups) {
        load();
        // Runs after load() and before launch(), so the root starts with the change in place.
        setup();
        SwitchViewController* r = launch();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        r->login(r->welcomeViewController(), LoginKind::kChooseDesk);
        EXPECT_TRUE(r->loginViewController());
        EXPECT_NE(NSServer::getNowUser()->m_strUserID, QStringLiteral("User"));
        delegate.reset();
        settle();
        NSServer::resetState();
        NSServer::setMacAdr(QStringLiteral("null"));
        NSServer::setWifiCheck([] { return false; });
        // The skin file lies on disk, where resetState() doesn't reach; left there, it would bring
        // the panel in the following cases and hide whether their own setting does.
        QFile::remove(docPath() + QStringLiteral("/skins/INTERFACE.XML"));
    }
}
