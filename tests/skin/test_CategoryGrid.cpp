// Category-grid buttons on the root's home screen: the picker they ask the
// root for, and the form change when a category is picked in it.

#include "SkinTest.h"

#include "AlertView.h"
#include "OrvexPadForIpadAppDelegate.h"
#include "ScreenSize.h"
#include "SwitchViewController.h"
#include "UICplb2ViewController.h"

namespace {

class CategoryGrid : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        s_width = s_height = 0;
        NSServer::setWifiCheck([] { return false; });
        writeSkin(QStringLiteral("INTERFACE.XML"), doc(QStringLiteral(
            "<FormCnt>4</FormCnt>"
            "<Form1><Button1><Func>CateGrid</Func><Rect>0,100,150,600</Rect></Button1>"
            "<Button2><Func>CateGrid</Func><Rect>600,100,700,600</Rect></Button2></Form1>"
            "<Form2 noState='1'><CategoryId>2</CategoryId><CaipImage1 rect='200,100,300,180'/>"
            "<Button1><Func>CateGrid</Func><Rect>10,10,20,20</Rect></Button1></Form2>"
            "<Form3 noState='1'><CategoryId>1</CategoryId><CaipImage1 rect='200,100,300,180'/></Form3>"
            "<Form4 noState='1'><CategoryId>1</CategoryId><CaipImage1 rect='200,100,300,180'/></Form4>")));
        delegate = std::make_unique<OrvexPadForIpadAppDelegate>(
            docPath(), OrvexPadForIpadAppDelegate::ListenerAt{QStringLiteral("127.0.0.1"), 0});
        NSServer::setCaipDB(makeMenu());
        delegate->didFinishLaunching();
        root()->orientation().firstAutorotate();
        settle();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
    }
    void TearDown() override {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        delegate.reset();
        settle();
        s_width = s_height = 0;
        SkinTest::TearDown();
    }
    SwitchViewController* root() const { return delegate->switchViewController(); }
    UIWelcomeViewController* home() const { return root()->welcomeViewController(); }

    std::unique_ptr<OrvexPadForIpadAppDelegate> delegate;
};

} // namespace

TEST_F(CategoryGrid, TwoGridButtonsGiveOnePickerFramedByTheFirst) {
    ASSERT_TRUE(home());
    VirtualForm* form1 = home()->nowForm();
    ASSERT_TRUE(form1);
    UICplb2ViewController* picker = root()->cplb2ViewController();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->geometry(), QRect(0, 100, 150, 500));
    EXPECT_EQ(picker->delegate(), form1);
    settle();
    int pickers = 0;
    // The stand-in picker has no meta-object of its own.
    for (QWidget* child : home()->findChildren<QWidget*>()) pickers += dynamic_cast<UICplb2ViewController*>(child) ? 1 : 0;
    EXPECT_EQ(pickers, 1);
    // Releasing a grid button does nothing of its own.
    form1->onButtonUp(QPointF(75, 300), home());

    // A category shared by two forms goes to the lower number; the picker
    // stays with the next form that has a grid button.
    form1->selectCplbOk(QStringLiteral("2"), QStringLiteral("海鲜"));
    ASSERT_TRUE(home()->nowForm());
    EXPECT_EQ(home()->nowForm()->formName(), QStringLiteral("Form2"));
    EXPECT_EQ(root()->cplb2ViewController(), picker) << "kept, with its frame";
    EXPECT_EQ(picker->geometry(), QRect(0, 100, 150, 500));

    form1->selectCplbOk(QStringLiteral("2"), QString());
    EXPECT_EQ(home()->nowForm()->formName(), QStringLiteral("Form2")) << "the category shown";
    form1->selectCplbOk(QStringLiteral("nope"), QString());
    EXPECT_EQ(home()->nowForm()->formName(), QStringLiteral("Form2"));

    form1->selectCplbOk(QStringLiteral("1"), QString());
    EXPECT_EQ(home()->nowForm()->formName(), QStringLiteral("Form3"));
    settle();
    EXPECT_FALSE(root()->cplb2ViewController()) << "a form without a grid button removes the picker";
}
