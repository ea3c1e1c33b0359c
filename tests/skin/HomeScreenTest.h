#pragma once
// The root's home screen over a skin of plain forms, with a scripted movie
// player and a small menu: category 12 with one sub-category holding the
// dish 1001.

#include "SkinTest.h"

#include "AlertView.h"
#include "OrvexPadForIpadAppDelegate.h"
#include "ScreenSize.h"
#include "ScriptedMoviePlayer.h"
#include "SwitchViewController.h"
#include "VirtualButton.h"

class HomeScreenTest : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        ScriptedMoviePlayer::install();
        s_width = s_height = 0;
        NSServer::setWifiCheck([] { return false; });
        ASSERT_TRUE(testutil::writeFile(NSServer::getMediaPath() + QStringLiteral("/INTRO.MP4"), QByteArray("movie")));
        start();
    }
    // Five plain forms, Form3 shown first, each with an order-list button.
    virtual QString skinBody() const {
        QString forms = QStringLiteral("<FormCnt>5</FormCnt><MainForm>Form3</MainForm>");
        for (int i = 1; i <= 5; ++i)
            forms += QStringLiteral("<Form%1><Button1><Func>CheckList</Func><Rect>10,10,60,60</Rect></Button1></Form%1>").arg(i);
        return forms;
    }
    virtual QString firstForm() const { return QStringLiteral("Form3"); }

    void TearDown() override {
        finish();
        ScriptedMoviePlayer::uninstall();
        s_width = s_height = 0;
        SkinTest::TearDown();
    }

    // The skin of skinBody() is stored first when `skinned`.
    void start(bool skinned = true) {
        // Where the terminal will look: the state may point elsewhere between runs.
        if (skinned) {
            ASSERT_TRUE(testutil::writeFile(docPath() + QStringLiteral("/skins/INTERFACE.XML"),
                                            SkinDescription::encipher(doc(skinBody()))));
        }
        delegate = std::make_unique<OrvexPadForIpadAppDelegate>(
            docPath(), OrvexPadForIpadAppDelegate::ListenerAt{QStringLiteral("127.0.0.1"), 0});
        auto db = makeMenu();
        // Category 12 with one sub-category holding dish 1001.
        auto node = [](const QString& id) {
            auto record = std::make_shared<NSCplbClass>();
            record->m_strUid = id;
            record->m_strCtname = QStringLiteral("热菜") + id;
            return std::make_shared<NSCplbTreeClass>(record);
        };
        const auto c12 = node(QStringLiteral("12"));
        const auto c121 = node(QStringLiteral("121"));
        c12->subCplbTrees << c121;
        auto dish = std::make_shared<NSCaipClass>();
        dish->m_strID = QStringLiteral("1001");
        dish->m_strName = QStringLiteral("干炒牛河");
        dish->m_strPrice = QStringLiteral("32");
        dish->m_strCategory = QStringLiteral("121");
        c121->caips << dish;
        db->m_CaipArray << dish;
        db->rootCplbTrees << c12;
        NSServer::setCaipDB(db);
        delegate->didFinishLaunching();
        root()->orientation().firstAutorotate();
        settle();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        ASSERT_TRUE(home());
        if (!skinned) return;
        ASSERT_TRUE(home()->nowForm());
        ASSERT_EQ(home()->nowForm()->formName(), firstForm());
    }
    void finish() {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        delegate.reset();
        settle();
    }

    SwitchViewController* root() const { return delegate->switchViewController(); }
    UIWelcomeViewController* home() const { return root()->welcomeViewController(); }

    // Releases a button with this function on the form shown.
    void press(const QString& func) {
        VirtualButton button;
        button.setFunc(func);
        home()->nowForm()->onFunc(&button, home());
        settle();
    }

    static void addLine(const QString& id, int state) {
        auto line = std::make_shared<NSDishClass>();
        line->setM_strCaipID(id);
        line->m_iState = state;
        line->m_fQuantity = 1.0f;
        NSServer::getNowDesk()->m_DishList << line;
    }

    std::unique_ptr<OrvexPadForIpadAppDelegate> delegate;
};
