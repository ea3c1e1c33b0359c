// The vertical category picker on the root's home screen: its rows, its
// band, and the forms it changes to when a category comes to rest or is
// tapped.

#include "SkinTest.h"

#include "AlertView.h"
#include "Animator.h"
#include "OrvexPadForIpadAppDelegate.h"
#include "ScreenSize.h"
#include "SwitchViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "UICplb2ViewController.h"
#include "VynValueSelectorView.h"

#include <QLabel>
#include <QTest>

namespace {

class CategoryPicker : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        s_width = s_height = 0;
        NSServer::setWifiCheck([] { return false; });
        // A grid 600 high on every form; forms of the categories 2, 3 and
        // (twice) 1.
        const QString grid = QStringLiteral("<Button1><Func>CateGrid</Func><Rect>0,100,70,700</Rect></Button1>");
        auto tiles = [&](int n, const char* category) {
            return QStringLiteral("<Form%1 noState='1'><CategoryId>%2</CategoryId><CaipImage1 rect='200,100,300,180'/>%3</Form%1>")
                .arg(n)
                .arg(QString::fromLatin1(category), grid);
        };
        writeSkin(QStringLiteral("INTERFACE.XML"),
                  doc(QStringLiteral("<FormCnt>5</FormCnt><Form1>%1</Form1>").arg(grid) + tiles(2, "2") + tiles(3, "3") +
                      tiles(4, "1") + tiles(5, "1")));
    }
    void start(int extraCategories = 0) {
        delegate = std::make_unique<OrvexPadForIpadAppDelegate>(
            docPath(), OrvexPadForIpadAppDelegate::ListenerAt{QStringLiteral("127.0.0.1"), 0});
        auto db = makeMenu();
        for (int i = 0; i < extraCategories; ++i) {
            auto record = std::make_shared<NSCplbClass>();
            record->m_strUid = QString::number(10 + i);
            record->m_strCtname = QStringLiteral("时令小炒");
            db->rootCplbTrees << std::make_shared<NSCplbTreeClass>(record);
        }
        NSServer::setCaipDB(db);
        delegate->didFinishLaunching();
        root()->orientation().firstAutorotate();
        settle();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        ASSERT_TRUE(home() && home()->nowForm());
        ASSERT_TRUE(picker());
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
    UICplb2ViewController* picker() const { return root()->cplb2ViewController(); }
    VynValueSelectorView* selector() const { return picker()->selectorVertical(); }
    QString shown() const { return home()->nowForm() ? home()->nowForm()->formName() : QString(); }
    // The category row filling the band; -1 when none does.
    int inBand() const {
        const int top = selector()->offset() + selector()->selectionRect().y();
        return top % 112 == 0 ? selector()->layout().valueOfRow(top / 112) : -1;
    }
    // Waits out the half second before the form hears of a pick.
    static void waitForPick() { QTest::qWait(UICplb2ViewController::kReportDelayMs + 150); }
    // A pick due: its form, however late a loaded machine runs the timer.
    bool pickShows(const QString& form) {
        return testutil::waitFor([&] { return shown() == form; }, UICplb2ViewController::kReportDelayMs + 60000);
    }

    std::unique_ptr<OrvexPadForIpadAppDelegate> delegate;
};

} // namespace

TEST_F(CategoryPicker, RowsBandAndNamesWrittenTopToBottom) {
    start();
    EXPECT_EQ(picker()->geometry(), QRect(0, 100, 70, 600));
    EXPECT_EQ(selector()->geometry(), QRect(0, 0, 70, 600));
    EXPECT_EQ(selector()->selectionRect(), QRect(0, 244, 70, 112));
    TableView* list = selector()->contentTableView();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->numberOfRows(0), 4) << "448 points are shown once";
    EXPECT_FALSE(selector()->layout().isEndless());

    selector()->scrollToUseRow(0);
    EXPECT_EQ(inBand(), 0);
    TableViewCell* cell = list->cellForRow(IndexPath{0, 0});
    ASSERT_TRUE(cell);
    auto* name = cell->findChild<QLabel*>(QStringLiteral("cplbName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("招\n牌\n菜"));
    EXPECT_EQ(name->geometry(), QRect(17, 0, 20, 112));
    EXPECT_EQ(name->parentWidget()->geometry(), QRect(0, 0, 55, 112));
    selector()->scrollToUseRow(3);
    EXPECT_EQ(inBand(), 3);
    const int offset = selector()->offset();
    picker()->scrollToSelect(QStringLiteral("nope"));
    EXPECT_EQ(selector()->offset(), offset) << "an unknown id leaves a list shown once where it is";
}

TEST_F(CategoryPicker, EightCategoriesMakeAnEndlessList) {
    start(4);
    EXPECT_TRUE(selector()->layout().isEndless());
    EXPECT_EQ(selector()->contentTableView()->numberOfRows(0), 16);
    // An unknown id turns to the first row of the second copy.
    picker()->scrollToSelect(QStringLiteral("nope"));
    EXPECT_EQ(inBand(), 0);
}

TEST_F(CategoryPicker, ARestOrATapChangesToTheCategorysFormHalfASecondLater) {
    start();
    ASSERT_EQ(shown(), QStringLiteral("Form1"));

    // Released at rest with rows 1 and 2 covering the band 60 / 52: category 2.
    selector()->setOffset(2 * 112 - 60 - 244);
    selector()->scrollToTheSelectedCell();
    EXPECT_EQ(inBand(), 1);
    EXPECT_EQ(shown(), QStringLiteral("Form1")) << "not at once";
    EXPECT_TRUE(pickShows(QStringLiteral("Form2")));
    EXPECT_EQ(inBand(), 1);

    // A tap on the first category: the form of the lower number.
    TableViewCell* first = selector()->contentTableView()->cellForRow(IndexPath{0, 0});
    ASSERT_TRUE(first);
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(30, 50));
    EXPECT_EQ(inBand(), 0);
    EXPECT_EQ(shown(), QStringLiteral("Form2"));
    EXPECT_TRUE(pickShows(QStringLiteral("Form4")));

    // The form shown turns the picker to its own category and tells nobody.
    home()->nowForm()->goForm(home()->forms().value(QStringLiteral("Form3")).get(), true, home());
    settle();
    EXPECT_EQ(inBand(), 2);
    EXPECT_FALSE(selector()->canSc()) << "a silent turn";
    waitForPick();
    EXPECT_EQ(shown(), QStringLiteral("Form3"));

    // Picking the category shown does nothing; a pick whose picker is gone
    // by then is dropped.
    picker()->didSelectRowAtIndex(*selector(), 2);
    waitForPick();
    EXPECT_EQ(shown(), QStringLiteral("Form3"));
    picker()->didSelectRowAtIndex(*selector(), 1);
    root()->unShowCplb2();
    settle();
    waitForPick();
    EXPECT_EQ(shown(), QStringLiteral("Form3"));
}
