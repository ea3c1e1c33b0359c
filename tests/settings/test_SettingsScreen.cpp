/*
 * Drives the settings screen through the running terminal: rows shown per user, stored values in
 * the controls, menu and language switching, OK, the address save before a sync, the wipe,
 * clearing saved orders and the table dialog. A test sets NSServer's stored state, user and skin
 * file first, opens the screen, works its rows with clicks and keys, and then checks NSServer, the
 * files on disk and the recorded toasts. The settings, the user and the skin file are shared
 * state, so they have to be in place before open() builds the screen, and loops close it with
 * backToWel() before the next pass.
 */
#include "LanguageCheck.h"
#include "LanguageText.h"
#include "Languages.h"
#include "LayoutCheck.h"
#include "SettingsTest.h"

#include "CredentialStore.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "IdleTimer.h"
#include "UISelectViewController.h"

#include <QDir>

namespace {

struct ScreenRowsCase {
    const char* who;
    bool admin, skin, ordering;
    int connection, data, device;
};

TEST_F(SettingsTest, RowsDependOnSkinRoleAndOrdering) {
    const ScreenRowsCase cases[] = {
        {"waiter with a skin", false, true, true, 0, 3, 1},
        {"waiter without a skin", false, false, true, 5, 4, 1},
        {"administrator, ordering on", true, true, true, 5, 4, 4},
        {"administrator, ordering off", true, true, false, 5, 4, 1},
    };
    launch();
    for (const ScreenRowsCase& c : cases) {
        SCOPED_TRACE(c.who);
        // User, ordering flag and skin file are set anew on each pass, because the previous pass
        // left its own behind and the row counts depend on all three.
        c.admin ? asAdmin() : asWaiter();
        NSServer::setIsSend(c.ordering);
        if (c.skin) touch(skins(QStringLiteral("INTERFACE.XML")), "<skin/>");
        else removeSkin();
        UISetViewController* s = open();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->talbe()->numberOfRows(0), c.connection);
        EXPECT_EQ(s->talbe()->numberOfRows(1), c.data);
        EXPECT_EQ(s->talbe()->numberOfRows(2), c.device);
        TableViewCell* first = cell(1, 0);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->textLabel()->text(), langText("shez7"));
        EXPECT_EQ(cell(2, 0)->textLabel()->text(), langText("shez15"));
        // A section without rows has no heading either, so a waiter with a skin does not see a
        // title over nothing.
        EXPECT_EQ(s->titleForHeader(*s->talbe(), 0), c.connection ? langText("shez20") : QString());
        EXPECT_EQ(s->titleForHeader(*s->talbe(), 1), langText("shez21"));
        EXPECT_EQ(s->titleForHeader(*s->talbe(), 2), langText("shez22"));
        EXPECT_EQ(s->talbe()->rectForRow({1, 0}).height(), 50);
        // The screen is closed so that the next open() builds one for the new user instead of
        // meeting this one.
        s->backToWel();
        settle();
    }
}

TEST_F(SettingsTest, ControlsShowTheStoredSettingsAgainAfterAReloadOrAScroll) {
    NSServer::setIP(QStringLiteral("10.0.0.5"));
    NSServer::setIP2(QStringLiteral("10.0.0.6"));
    NSServer::setOutTime(30);
    NSServer::setCanHeng(true);
    NSServer::setIsShowTitleMoney(false);
    NSServer::setSetUserName(QStringLiteral("007"));
    NSServer::setSetUserPassword(QStringLiteral("1234"));
    NSServer::setSetDeskName(QStringLiteral("A1"));
    NSServer::setIsSend(true);
    asAdmin();
    UISetViewController* s = open();
    // Scrolling a row into view builds its controls, so the accessors are asked after cell() and
    // checked for null before use.
    ASSERT_TRUE(cell(0, 0));
    ASSERT_TRUE(s->tf_ip1());
    EXPECT_EQ(s->tf_ip1()->text(), QStringLiteral("10.0.0.5"));
    // The right edge is 500 + 170 = 670, the same as the switch's 576 + 94 and the menu control's
    // 450 + 220. A change to one width needs its left edge moved too, or the column no longer
    // lines up.
    EXPECT_EQ(s->tf_ip1()->geometry(), QRect(500, 9, 170, 31));
    EXPECT_EQ(s->tf_ip1()->clearButton(), TextField::ClearButton::WhileEditing);
    EXPECT_EQ(s->tf_ip1()->border(), TextField::Border::RoundedRect);
    EXPECT_EQ(s->tf_ip2()->text(), QStringLiteral("10.0.0.6"));
    EXPECT_EQ(s->tf_outtime()->text(), QStringLiteral("30"));
    EXPECT_EQ(s->tf_outtime()->geometry(), QRect(500, 9, 170, 31));
    EXPECT_EQ(s->tf_outtime()->keyboard(), TextField::Keyboard::NumberPad);
    // The switches sit further down, so their row is brought into view before they are read.
    ASSERT_TRUE(cell(0, 4));
    EXPECT_TRUE(s->isHeng()->isOn());
    EXPECT_EQ(s->isHeng()->geometry(), QRect(576, 11, 94, 27));
    EXPECT_FALSE(s->isShowTitleMoney()->isOn());
    ASSERT_TRUE(cell(2, 2));
    EXPECT_EQ(s->tf_userName()->text(), QStringLiteral("007"));
    EXPECT_EQ(s->tf_userName()->geometry(), QRect(300, 9, 170, 31));
    EXPECT_TRUE(s->tf_userPassword()->isSecureTextEntry());
    EXPECT_EQ(s->tf_userPassword()->clearButton(), TextField::ClearButton::Never);
    EXPECT_EQ(s->tf_deskName()->text(), QStringLiteral("A1"));

    // Typed, not saved: a reload shows the stored value.
    ASSERT_TRUE(cell(0, 0));
    type(s->tf_ip1(), QStringLiteral("9.9.9.9"));
    // Typing alone stores nothing, and the reload fills the row from NSServer again. The field is
    // fetched anew afterwards, since a pointer kept from before may belong to a control that is
    // gone.
    s->talbe()->reloadData();
    settle();
    ASSERT_TRUE(cell(0, 0));
    EXPECT_EQ(s->tf_ip1()->text(), QStringLiteral("10.0.0.5"));
    // Scrolled out and back likewise.
    type(s->tf_ip1(), QStringLiteral("9.9.9.9"));
    // The last row of the table pushes the first one out of view. The null cell on the next line
    // proves that the row really was given up, without which the check after it would show
    // nothing.
    ASSERT_TRUE(cell(2, 3));
    EXPECT_FALSE(s->talbe()->cellForRow({0, 0}));
    ASSERT_TRUE(cell(0, 0));
    EXPECT_EQ(s->tf_ip1()->text(), QStringLiteral("10.0.0.5"));
    // The typed address never reached the settings, so the old text in the field is not merely a
    // stale display.
    EXPECT_EQ(NSServer::getIp(), QStringLiteral("10.0.0.5"));
}

// Every row, heading and control of the screen fits in both languages and
// orientations, the whole table scrolled through.
TEST_F(SettingsTest, EveryTextFitsInBothLanguagesAndOrientations) {
    asAdmin();
    NSServer::setIsSend(true);
    // Two menus are supplied so that the menu row has a control with titles to measure.
    NSServer::getCaipDB()->m_AllCaip = {QStringLiteral("1,全日菜单"), QStringLiteral("2,午市菜单")};
    for (const QString& language : testlang::all()) {
        testlang::use(language);
        for (bool landscape : {true, false}) {
            UISetViewController* s = open(landscape);
            ASSERT_TRUE(s);
            const QString where = testlang::name(language) +
                                  (landscape ? QStringLiteral(" landscape") : QStringLiteral(" portrait"));
            // Rows out of view have no cell to measure, so the layout is checked at two offsets, 0
            // and the full content height.
            for (int y : {0, s->talbe()->contentHeight()}) {
                s->talbe()->setContentOffset({0, y});
                settle();
                langcheck::expectTidy(s, where + QStringLiteral(" at ") + QString::number(y));
            }
            // Back to the top, so that the picture does not depend on where the last check left
            // the table.
            s->talbe()->setContentOffset({0, 0});
            settle();
            screenshot(QStringLiteral("layout-") + testlang::name(language));
            s->backToWel();
            settle();
        }
    }
}

TEST_F(SettingsTest, TheMenuControlSwitchesTheMenuAtOnceAndKeepsItAfterBack) {
    auto db = NSServer::getCaipDB();
    db->m_AllCaip = {QStringLiteral("1,全日菜单"), QStringLiteral("2,午市菜单")};
    // The stored list pairs id and title, so id "2" selects the second segment, index 1.
    db->selectCaipuID = QStringLiteral("2");
    UISetViewController* s = open();
    ASSERT_TRUE(cell(1, 1));
    SegmentedControl* menu = s->sc_caipuid();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->titles(), QStringList({QStringLiteral("全日菜单"), QStringLiteral("午市菜单")}));
    EXPECT_EQ(menu->selectedIndex(), 1);
    EXPECT_EQ(menu->geometry(), QRect(450, 9, 220, 31));
    // Removed before the click, so that its existence afterwards proves that the click itself
    // wrote the choice, without OK.
    QFile::remove(data(QStringLiteral("now.dat")));

    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->segmentRect(0).center());
    EXPECT_EQ(db->selectCaipuID, QStringLiteral("1"));
    ASSERT_TRUE(QFileInfo::exists(data(QStringLiteral("now.dat"))));
    s->backToWel();
    settle();
    EXPECT_FALSE(root()->setViewController());
    // A second database object on the same folder has to read the choice from disk; the shared one
    // would still hold it in memory.
    NSCaipDBClass fresh(NSServer::dataFolder());
    fresh.loadNowCaipuID();
    EXPECT_EQ(fresh.selectCaipuID, QStringLiteral("1"));
}

TEST_F(SettingsTest, TheLanguageSwitchesAtOnceAndTheScreenSpeaksIt) {
    asAdmin();
    UISetViewController* s = open();
    SegmentedControl* lang = s->sc_language();
    ASSERT_TRUE(lang);
    EXPECT_EQ(lang->selectedIndex(), 0) << "the language in use is chosen";
    // Unsaved text is put in first, to show that the language switch relabels the rows without
    // reloading them: a reload would bring back the stored address.
    type(s->tf_ip1(), QStringLiteral("9.9.9.9"));
    QTest::mouseClick(lang, Qt::LeftButton, {}, lang->segmentRect(1).center());
    EXPECT_EQ(NSServer::getLangueManager()->nowLanguage(), QStringLiteral("ENGLISH.TXT"));
    EXPECT_EQ(langText("onback"), QStringLiteral("Back"));
    EXPECT_TRUE(ini().contains(QStringLiteral("<language>ENGLISH.TXT</language>")));
    // The screen's own words change at once; what was typed stays.
    EXPECT_EQ(s->backButton()->text(), QStringLiteral("Back"));
    EXPECT_EQ(cell(0, 0)->textLabel()->text(), langText("shez1"));
    auto* heading = qobject_cast<QLabel*>(s->talbe()->headerView(0));
    ASSERT_TRUE(heading);
    // Compared by its end, which leaves room for text placed before the title.
    EXPECT_TRUE(heading->text().endsWith(langText("shez20")));
    EXPECT_EQ(s->tf_ip1()->text(), QStringLiteral("9.9.9.9"));
    EXPECT_EQ(lang->selectedIndex(), 1);

    // Built again, it speaks English.
    s->backToWel();
    settle();
    for (bool landscape : {true, false}) {
        NSServer::setIsSend(true);
        s = open(landscape);
        EXPECT_EQ(s->sc_language()->selectedIndex(), 1);
        EXPECT_EQ(s->backButton()->text(), QStringLiteral("Back"));
        EXPECT_EQ(cell(1, 0)->textLabel()->text(), QStringLiteral("Sync data"));
        ASSERT_TRUE(cell(1, 1));
        ASSERT_TRUE(s->sc_caipuid());
        // This test supplies no menus, so the row exists but its control has no segments and must
        // stay hidden.
        EXPECT_EQ(s->sc_caipuid()->count(), 0);
        EXPECT_FALSE(s->sc_caipuid()->isVisible()) << "no menus, no empty control";
        s->talbe()->setContentOffset({0, 0});
        settle();
        screenshot(QStringLiteral("admin-english"));
        s->backToWel();
        settle();
    }
    // And back to Chinese from segment 0.
    s = open();
    // The way back is tested from a screen built in English, so segment 0 has to mean Chinese
    // whatever language the screen was built in.
    QTest::mouseClick(s->sc_language(), Qt::LeftButton, {}, s->sc_language()->segmentRect(0).center());
    EXPECT_EQ(NSServer::getLangueManager()->nowLanguage(), QStringLiteral("CHINESE.TXT"));
    EXPECT_TRUE(ini().contains(QStringLiteral("<language>CHINESE.TXT</language>")));
}

// ---- OK ----------------------------------------------------------------------------------

struct OkCase {
    const char* who;
    bool admin, demo, skin, ordering;
    bool storesConnection, storesPreset;
};

TEST_F(SettingsTest, OkStoresWhatTheUserMay) {
    // Two things must hold for the connection to be stored: the rows are shown, and the user is an
    // administrator or the tablet a demo one. The first waiter fails on the rows, which the skin
    // hides, the third on the company number. The preset user and desk need an administrator with
    // ordering on, since their rows are missing otherwise.
    const OkCase cases[] = {
        {"waiter, demo, skin", false, true, true, true, false, false},
        {"waiter, demo, no skin", false, true, false, true, true, false},
        {"waiter outside the demo, no skin", false, false, false, true, false, false},
        {"administrator", true, false, true, true, true, true},
        {"administrator, ordering off", true, false, true, false, true, false},
    };
    launch();
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.who);
        // "1" counts as a demo company number and "5" does not.
        NSServer::setJtNO(c.demo ? QStringLiteral("1") : QStringLiteral("5"));
        // The stored values are put back on each pass, because an OK in the pass before may have
        // replaced them. Without that, a case that must store nothing could find the new values
        // already there.
        NSServer::setIP(QStringLiteral(""));
        NSServer::setIP2(QStringLiteral("10.0.0.2"));
        NSServer::setOutTime(30);
        NSServer::setCanHeng(false);
        NSServer::setIsShowTitleMoney(false);
        NSServer::setSetUserName(QStringLiteral("007"));
        NSServer::setSetUserPassword(QStringLiteral("1234"));
        NSServer::setSetDeskName(QStringLiteral("A1"));
        NSServer::setisCaiph(false);
        NSServer::setInterfaceType(0);
        NSServer::setIsSend(c.ordering);
        // The file gets the starting values too, so an address left by an earlier case cannot
        // satisfy or spoil the checks on its text.
        NSServer::writeINI();
        c.admin ? asAdmin() : asWaiter();
        if (c.skin) touch(skins(QStringLiteral("INTERFACE.XML")), "<skin/>");
        else removeSkin();
        // Text typed into a row is lost when the row scrolls out of view. Portrait gives the
        // taller table, and the connection rows have to stay in view while the rows further down
        // are filled in, up to the click on OK.
        UISetViewController* s = open(false);
        if (s->talbe()->numberOfRows(0) > 0) {
            ASSERT_TRUE(cell(0, 0));
            type(s->tf_ip1(), QStringLiteral("10.0.0.7"));
            type(s->tf_ip2(), QStringLiteral("10.0.0.8"));
            type(s->tf_outtime(), QStringLiteral("45"));
            ASSERT_TRUE(cell(0, 4));
            // Both switches start off, so one click turns them on, and the expected value is
            // simply whether the connection is stored.
            QTest::mouseClick(s->isHeng(), Qt::LeftButton);
            QTest::mouseClick(s->isShowTitleMoney(), Qt::LeftButton);
        }
        // More than one row here means that the preset rows are present; a waiter, or an
        // administrator without ordering, has just the first.
        if (s->talbe()->numberOfRows(2) > 1) {
            ASSERT_TRUE(cell(2, 2));
            type(s->tf_userName(), QStringLiteral("008"));
            type(s->tf_userPassword(), QStringLiteral("5678"));
            type(s->tf_deskName(), QStringLiteral("B2"));
        }
        QTest::mouseClick(s->okButton(), Qt::LeftButton);
        settle();
        // OK closes the screen even when the user may store nothing, so the closing is no sign
        // that values were saved.
        EXPECT_FALSE(root()->setViewController());

        EXPECT_EQ(NSServer::getIp(), c.storesConnection ? QStringLiteral("10.0.0.7") : QStringLiteral(""));
        EXPECT_EQ(NSServer::getIp2(), c.storesConnection ? QStringLiteral("10.0.0.8") : QStringLiteral("10.0.0.2"));
        EXPECT_EQ(NSServer::getOutTime(), c.storesConnection ? 45 : 30);
        EXPECT_EQ(NSServer::getCanHeng(), c.storesConnection);
        EXPECT_EQ(NSServer::getIsShowTitleMoney(), c.storesConnection);
        EXPECT_EQ(NSServer::getSetUserName(), c.storesPreset ? QStringLiteral("008") : QStringLiteral("007"));
        EXPECT_EQ(NSServer::getSetUserPassword(), c.storesPreset ? QStringLiteral("5678") : QStringLiteral("1234"));
        EXPECT_EQ(NSServer::getSetDeskName(), c.storesPreset ? QStringLiteral("B2") : QStringLiteral("A1"));
        const QString file = ini();
        // Set to false and 0 above, these two stand as 1 and 2 in the file after OK in all five
        // cases, so they do not depend on the user's rights.
        EXPECT_TRUE(file.contains(QStringLiteral("<iscaiph>1</iscaiph>")));
        EXPECT_TRUE(file.contains(QStringLiteral("<InterType>2</InterType>")));
        EXPECT_TRUE(file.contains(c.storesConnection ? QStringLiteral("<ip>10.0.0.7</ip>") : QStringLiteral("<ip></ip>")));
        // The password lives in the credential store, never in the file.
        EXPECT_FALSE(file.contains(QStringLiteral("5678")));
        // Neither the old nor the new password may show up, whichever of them this case leaves in
        // force.
        EXPECT_FALSE(file.contains(QStringLiteral("1234")));
        EXPECT_EQ(NSServer::getCredentialStore()->readSecret(QString::fromLatin1(NSServer::kUserPasswordSecret)),
                  NSServer::getSetUserPassword());
    }
}

// ---- address save before a sync -----------------------------------------------------------

TEST_F(SettingsTest, TheAddressSaveStoresOnlyWhatOkWould) {
    launch();
    {
        SCOPED_TRACE("waiter, demo, skin: nothing to store");
        asWaiter();
        touch(skins(QStringLiteral("INTERFACE.XML")), "<skin/>");
        UISetViewController* s = open();
        // With the skin in place the waiter has no connection rows, hence no field, and the save
        // before the sync has to cope with its absence.
        EXPECT_FALSE(s->tf_ip1());
        tap(1, 0);
        EXPECT_EQ(NSServer::getIp(), QStringLiteral(""));
        // The file may not exist at this point, so that is asked before its text is searched.
        EXPECT_FALSE(QFileInfo::exists(data(QStringLiteral("Orvex.ini"))) &&
                     ini().contains(QStringLiteral("<ip>1")));
        s->backToWel();
        settle();
    }
    {
        SCOPED_TRACE("waiter outside the demo, no skin: typed address not stored");
        asWaiter();
        removeSkin();
        // This company number stays set for the administrator's block below, which therefore also
        // runs outside the demo.
        NSServer::setJtNO(QStringLiteral("5"));
        UISetViewController* s = open();
        ASSERT_TRUE(cell(0, 0));
        type(s->tf_ip1(), QStringLiteral("10.9.9.9"));
        tap(1, 0);
        EXPECT_EQ(NSServer::getIp(), QStringLiteral(""));
        EXPECT_FALSE(ini().contains(QStringLiteral("10.9.9.9")));
        // The sync is still tried although the address was not stored. Nothing listens on the
        // test's port, so it ends in the failure toast.
        EXPECT_TRUE(toasts().contains(langText("shez32")));
        s->backToWel();
        settle();
    }
    {
        SCOPED_TRACE("administrator: typed addresses stored and written before the sync");
        asAdmin();
        UISetViewController* s = open();
        ASSERT_TRUE(cell(0, 0));
        type(s->tf_ip1(), QStringLiteral("127.0.0.1"));
        type(s->tf_ip2(), QStringLiteral("127.0.0.2"));
        type(s->tf_outtime(), QStringLiteral("99"));
        // The sync row saves both addresses before it connects, so they are kept even though this
        // sync fails for want of a server.
        tap(1, 0);
        EXPECT_EQ(NSServer::getIp(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(NSServer::getIp2(), QStringLiteral("127.0.0.2"));
        EXPECT_NE(NSServer::getOutTime(), 99) << "the time-out waits for OK";
        EXPECT_TRUE(ini().contains(QStringLiteral("<ip>127.0.0.1</ip><ip2>127.0.0.2</ip2>")));
        // The idle timer is held for the sync and released again after it failed; without the
        // release the tablet would never go to sleep. open() makes a new recorder, so just this
        // sync's two calls are in the list.
        EXPECT_EQ(idleHolds(), QList<bool>({true, false}));
        EXPECT_FALSE(IdleTimer::isDisabled());
    }
}

// ---- wipe ------------------------------------------------------------------------------

TEST_F(SettingsTest, TheWipeAsksFirstAndKeepsOnlyTheSettingsAndTheIdentity) {
    // Remembered before the wipe, so that the end of the test can tell a kept identity from a
    // newly made one.
    const QString id = NSServer::getDeviceId();
    ASSERT_TRUE(QFileInfo::exists(data(QStringLiteral("device.id"))));
    // Puts Orvex.ini on disk, since the settings file is among those that must still be there
    // after the wipe.
    NSServer::writeINI();
    for (const char* name : {"now.dat", "OUTDESK.ATD", "7.ATD", "caipu.dat"}) touch(data(QLatin1String(name)));
    // A folder with a file inside checks that the wipe also removes what lies below the data
    // folder's top level.
    QDir().mkpath(data(QStringLiteral("sub")));
    touch(data(QStringLiteral("sub/deep.dat")));
    touch(skins(QStringLiteral("LOGO.PNG")));
    touch(docPath() + QStringLiteral("/caippic/1.jpg"));
    QDir().mkpath(NSServer::getMediaPath());
    touch(NSServer::getMediaPath() + QStringLiteral("/m.mp4"));
    // Taken after all files are laid out; a cancelled wipe must leave exactly this list.
    const QStringList before = QDir(data(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    asAdmin();
    for (bool landscape : {true, false}) {
        UISetViewController* s = open(landscape);
        tap(1, 3);
        AlertView* a = alert(SettingsConstants::kAlertWipe);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->title(), langText("isok"));
        EXPECT_EQ(a->message(), langText("shez19"));
        EXPECT_EQ(a->buttonTitleAtIndex(0), langText("cancel"));
        EXPECT_EQ(a->buttonTitleAtIndex(1), langText("onok"));
        screenshot(QStringLiteral("wipe-confirmation"));
        // Button 0 is cancel and button 1 confirms. Swapped indexes would erase the terminal on
        // cancel, which the comparison below would show.
        a->pressButton(0);
        settle();
        EXPECT_EQ(QDir(data(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        EXPECT_TRUE(QFileInfo::exists(skins(QStringLiteral("LOGO.PNG"))));
        s->backToWel();
        settle();
    }

    open();
    tap(1, 3);
    ASSERT_TRUE(alert(SettingsConstants::kAlertWipe));
    alert(SettingsConstants::kAlertWipe)->pressButton(1);
    settle();
    // The rebuilt menu database writes its (empty) current menu anew.
    EXPECT_EQ(QDir(data(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
              QStringList({QStringLiteral("Orvex.ini"), QStringLiteral("device.id"), QStringLiteral("now.dat"),
                           QStringLiteral("terminal.id")}));
    EXPECT_TRUE(testutil::readFile(data(QStringLiteral("now.dat"))).isEmpty());
    EXPECT_EQ(QString::fromLatin1(testutil::readFile(data(QStringLiteral("device.id")))).trimmed(), id);
    // Skins, dish pictures and media are emptied along with the data, but the folders are looked
    // at separately because the listing above covers just the data folder.
    for (const QString& folder : {NSServer::getSkinsPath(), NSServer::getCaippicPath(), NSServer::getMediaPath()})
        EXPECT_TRUE(QDir(folder).isEmpty()) << folder.toStdString();
}

// ---- saved orders -----------------------------------------------------------------------

TEST_F(SettingsTest, ClearingSavedOrdersLeavesANewEmptyOfflineTable) {
    DeskPtr offline = NSServer::getNowDesk();
    // The table in use at the start has an empty id, which marks it as an offline one, and its
    // dishes go to OUTDESK.ATD when saved.
    ASSERT_EQ(offline->m_strDeskID, QStringLiteral(""));
    auto line = std::make_shared<NSDishClass>();
    line->m_strCaipName = QStringLiteral("宫保鸡丁");
    offline->m_DishList.append(line);
    NSServer::saveSelectDish();
    ASSERT_TRUE(QFileInfo::exists(data(QStringLiteral("OUTDESK.ATD"))));
    // The names cover a saved order with a further ending and one named by a number, while
    // keep.dat shows that other data files are spared.
    touch(data(QStringLiteral("X.ATD.OLD")));
    touch(data(QStringLiteral("12.ATD")));
    touch(data(QStringLiteral("keep.dat")));

    asWaiter();
    open();
    tap(2, 0);
    EXPECT_FALSE(alert()) << "no question is asked";
    for (const char* name : {"OUTDESK.ATD", "X.ATD.OLD", "12.ATD"})
        EXPECT_FALSE(QFileInfo::exists(data(QLatin1String(name)))) << name;
    EXPECT_TRUE(QFileInfo::exists(data(QStringLiteral("keep.dat"))));
    DeskPtr now = NSServer::getNowDesk();
    // The table in use must be a new object, not the old one with its list cleared, so code that
    // keeps the old pointer no longer sees the current table.
    EXPECT_NE(now, offline);
    EXPECT_EQ(now->m_strDeskID, QStringLiteral(""));
    EXPECT_TRUE(now->m_DishList.isEmpty());
}

// ---- the root's table dialog ---------------------------------------------------------------

TEST_F(SettingsTest, TheTableChoiceOpensTheDialogAndAnyTapThenOnlyClosesIt) {
    asAdmin();
    // The table choice is the fourth row of its section and is shown to an administrator just
    // while ordering is on.
    NSServer::setIsSend(true);
    UISetViewController* s = open();
    tap(2, 3);
    ASSERT_TRUE(root()->selectViewController());
    EXPECT_EQ(root()->selectViewController()->m_tag(), SelectTag::kOpenDesk);
    // This lands on the wipe row on purpose: if the tap went through to the table, the wipe
    // question would open, and the check below would see it.
    tap(1, 3);
    // The dialog may take a moment to leave, so its end is waited for instead of checked at once.
    ASSERT_TRUE(waitFor([&] { return !root()->selectViewController(); }));
    EXPECT_FALSE(alert(SettingsConstants::kAlertWipe)) << "the tap only closed the dialog";
    EXPECT_TRUE(root()->setViewController() == s);

    // A touch on the screen itself likewise.
    root()->chooseDesk(true);
    ASSERT_TRUE(root()->selectViewController());
    // Ten pixels above the lower edge and half way across, the click is sent to the screen itself
    // and not to a row.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() / 2, s->height() - 10));
    ASSERT_TRUE(waitFor([&] { return !root()->selectViewController(); }));
}

// ---- screenshots ------------------------------------------------------------------------

TEST_F(SettingsTest, ScreenshotsOfTheAdministratorsAndAWaitersSettings) {
    NSServer::setIP(QStringLiteral("192.168.1.20"));
    NSServer::setOutTime(30);
    NSServer::setSetUserName(QStringLiteral("007"));
    NSServer::setSetUserPassword(QStringLiteral("1234"));
    NSServer::setSetDeskName(QStringLiteral("A08"));
    NSServer::getCaipDB()->m_AllCaip = {QStringLiteral("1,全日菜单"), QStringLiteral("2,午市菜单")};
    NSServer::getCaipDB()->selectCaipuID = QStringLiteral("1");
    NSServer::setIsSend(true);
    launch();
    // A waiter on a tablet with its skin: no connection rows, no wipe.
    touch(skins(QStringLiteral("INTERFACE.XML")), "<skin/>");
    // The skin file stays in place for both users: the administrator keeps the connection rows in
    // spite of it, and the waiter loses them, which the row count below confirms before the
    // picture is taken.
    for (bool landscape : {true, false}) {
        asAdmin();
        UISetViewController* s = open(landscape);
        EXPECT_EQ(s->size(), landscape ? QSize(1024, 748) : QSize(768, 1004));
        EXPECT_TRUE(s->computerID()->text().contains(QStringLiteral("1310281026")));
        screenshot(QStringLiteral("admin"));
        s->backToWel();
        settle();
        asWaiter();
        s = open(landscape);
        EXPECT_EQ(s->talbe()->numberOfRows(0), 0);
        screenshot(QStringLiteral("waiter"));
        s->backToWel();
        settle();
    }
}

} // namespace
