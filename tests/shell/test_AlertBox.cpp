/*
 * Clicks through the alert box and the pop-up text view and compares what they report with what
 * was tapped. A box takes its delegate and buttons in updateWithTitle, gets a tag, and is then
 * shown; AlertBoxTest first registers a screen host built over the root view, and the tests expect
 * shown boxes to be children of that view. AlertOwner plays both partners: it records the tag and
 * button index of a box, and counts the taps a pop-up passes on. The last two tests use the plain
 * ShellTest fixture, because a pop-up is given the root view in its constructor.
 */
#include "AlertViewDelegate.h"
#include "QtScreenHost.h"
#include "ShellTest.h"
#include "UIMyAlertViewController.h"
#include "UIShowXOwner.h"
#include "UIShowXViewController.h"
#include "ViewProps.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Keeps a history instead of a last value, so an answer given twice shows as a second entry.
class AlertOwner : public QObject, public AlertViewDelegate, public UIShowXOwner {
public:
    void willPresentAlertView(QWidget* panel) override {
        // Counted before anything is added to the panel; the initial -1 tells "never asked" apart
        // from "asked with no buttons".
        buttonsAtPresent = int(panel->findChildren<QPushButton*>().size());
        if (addFields) {
            // As the table form does: its own labels and fields above the buttons.
            int y = 60;
            // Rows start 46 apart, 36 high with a gap of 10: 60, 106 and 152. The last one ends at
            // 188, above the further buttons of the screenshot box at 265 and 310.
            for (const QString& name : {QStringLiteral("服务员"), QStringLiteral("人数"), QStringLiteral("备注")}) {
                auto* l = new QLabel(name, panel);
                l->setGeometry(16, y, 70, 36);
                auto* f = new QLineEdit(panel);
                f->setGeometry(90, y, 194, 36);
                fields << f;
                y += 46;
            }
            // Index 0 is the oldest field in the list. The fields belong to the panel and go with
            // it, so the list has to be emptied between two boxes, or this would write to a
            // deleted field.
            fields[0]->setText(QStringLiteral("张三"));
            fields[1]->setText(QStringLiteral("4"));
        }
    }
    void alertView(QWidget* panel, int index) override { answers << qMakePair(ViewProps::tag(panel), index); }
    void clearShow() override { ++cleared; }

    int buttonsAtPresent = -1;
    bool addFields = false;
    QList<QLineEdit*> fields;
    QList<QPair<int, int>> answers;
    int cleared = 0;
};

class AlertBoxTest : public ShellTest {
protected:
    // The base class has to run first, since it creates the root view the host is built on.
    void SetUp() override {
        ShellTest::SetUp();
        qtHost = std::make_unique<QtScreenHost>(root.get());
        NSServer::setRootController(qtHost.get());
    }
    // Reverse order of SetUp: the host goes before the root view it was built over.
    void TearDown() override {
        qtHost.reset();
        ShellTest::TearDown();
    }
    // The box is created without a parent and the caller gets a plain pointer; tests that look at
    // it after closing hold a QPointer instead. The tag comes back with the answer and tells boxes
    // apart.
    UIMyAlertViewController* open(const QStringList& others, int tag = 7) {
        auto* box = new UIMyAlertViewController;
        box->updateWithTitle(QStringLiteral("提示"), QStringLiteral("是否打印账单？"), &owner,
                             QStringLiteral("取消"), others);
        box->setTag(tag);
        box->show();
        return box;
    }
    std::unique_ptr<QtScreenHost> qtHost;
    AlertOwner owner;
};

} // namespace

TEST_F(AlertBoxTest, OnlyTheCancelButtonAnswersZero) {
    UIMyAlertViewController* box = open({});
    EXPECT_EQ(box->parentWidget(), root.get());
    EXPECT_EQ(box->size(), QSize(1024, 748));
    EXPECT_EQ(box->v_view1()->findChildren<QPushButton*>().size(), 1);
    // The cancel button fills the bottom edge of the 400 high panel: 355 + 45 = 400.
    EXPECT_EQ(box->cancelButton()->geometry(), QRect(0, 355, 300, 45));
    EXPECT_EQ(box->lb_title()->text(), QStringLiteral("提示"));
    EXPECT_EQ(box->lb_message()->text(), QStringLiteral("是否打印账单？"));
    QTest::mouseClick(box->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(owner.answers, (QList<QPair<int, int>>{{7, 0}}));
}

TEST_F(AlertBoxTest, FurtherButtonsStackUpwardsAndAnswerTheirIndex) {
    QPointer<UIMyAlertViewController> box = open({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}, 8);
    const QList<QPushButton*> others = box->otherButtons();
    ASSERT_EQ(others.size(), 3);
    QList<int> ys;
    for (QPushButton* b : others) ys << b->geometry().y();
    // Each further button sits one button height of 45 above the one before, starting from cancel
    // at 355: 310, 265, 220.
    EXPECT_EQ(ys, (QList<int>{310, 265, 220}));
    EXPECT_EQ(others[2]->text(), QStringLiteral("三"));
    EXPECT_EQ(owner.buttonsAtPresent, 4) << "the owner is asked once every button exists";
    EXPECT_EQ(ViewProps::tag(box->v_view1()), 8);

    QTest::mouseClick(others[2], Qt::LeftButton);
    QTest::mouseClick(box->cancelButton(), Qt::LeftButton); // closing already: no second answer
    // The third further button answers 3, because 0 belongs to cancel and the further ones count
    // from 1.
    EXPECT_EQ(owner.answers, (QList<QPair<int, int>>{{8, 3}}));
    // settle() also delivers deferred deletions, so a box released that way is gone before the
    // QPointer is read.
    settle();
    EXPECT_TRUE(box.isNull()) << "closed and released after the answer";
    EXPECT_TRUE(UIMyAlertViewController::openBoxes().isEmpty());
}

TEST_F(AlertBoxTest, BoxLivesOnAfterTheOwnerDropsItAndTwoMayBeOpen) {
    open({QStringLiteral("是")}, 1);
    open({QStringLiteral("是")}, 2);
    settle();
    ASSERT_EQ(UIMyAlertViewController::openBoxes().size(), 2);
    // No events run between these two lines, so the answered box must leave the list at once for
    // first() to mean the second box. Closing that one with unShow counts as cancel, hence {2, 0}.
    UIMyAlertViewController::openBoxes().first()->otherButtons().first()->click();
    UIMyAlertViewController::openBoxes().first()->unShow();
    EXPECT_EQ(owner.answers, (QList<QPair<int, int>>{{1, 1}, {2, 0}}));
}

TEST_F(AlertBoxTest, BoxFollowsTheFlagOfTheOrientation) {
    stand(false);
    UIMyAlertViewController* box = open({QStringLiteral("是")});
    EXPECT_EQ(box->size(), QSize(768, 1004));
    // Centred in portrait: (768 - 300) / 2 = 234 and (1004 - 400) / 2 = 302.
    EXPECT_EQ(box->v_view1()->geometry(), QRect(234, 302, 300, 400));
    box->unShow();
}

TEST_F(AlertBoxTest, Screenshots) {
    owner.addFields = true;
    for (bool landscape : {true, false}) {
        stand(landscape);
        auto* box = new UIMyAlertViewController;
        // The empty message leaves the space below the title to the fields the owner adds.
        box->updateWithTitle(QStringLiteral("修改开台，桌台:[A12]"), QString(), &owner, QStringLiteral("取消"),
                             {QStringLiteral("确定"), QStringLiteral("服务员列表")});
        box->setTag(12);
        box->show();
        settle();
        testutil::expectCentred(box->v_view1(), root.get(), QSize(300, 400));
        shot(QStringLiteral("alertbox"), box, QRect(0, 0, s_width, s_height));
        box->unShow();
        settle();
        // The fields died with the box; the next pass must start from an empty list.
        owner.fields.clear();
    }
}

TEST_F(ShellTest, PopUpTextGoesToTheChosenVariant) {
    AlertOwner owner;
    UIShowXViewController pop(root.get());
    pop.setLastViewController(&owner);
    pop.setMessage(QStringLiteral("先给的文字"));
    EXPECT_EQ(pop.label2()->text(), QStringLiteral("先给的文字")) << "the lower variant until chosen";
    EXPECT_EQ(pop.view(), pop.view2());
    pop.setUpDowm(true);
    pop.setMessage(QStringLiteral("上方"));
    EXPECT_EQ(pop.label1()->text(), QStringLiteral("上方"));
    EXPECT_EQ(pop.view(), pop.view1());
    pop.show();
    QTest::mouseClick(&pop, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(owner.cleared, 1);
    // A press alone is not a tap: with the release outside the view, the count stays at 1.
    QTest::mousePress(&pop, Qt::LeftButton, {}, QPoint(100, 60));
    QTest::mouseRelease(&pop, Qt::LeftButton, {}, QPoint(500, 500)); // ends elsewhere
    EXPECT_EQ(owner.cleared, 1);
}

TEST_F(ShellTest, PopUpScreenshots) {
    for (bool landscape : {true, false}) {
        stand(landscape);
        UIShowXViewController upper(root.get()), lower(root.get());
        upper.setUpDowm(true);
        upper.setMessage(QStringLiteral("宫保鸡丁 ×2\n口味：微辣、少盐\n备注：不要花生"));
        upper.move(120, 150);
        lower.setUpDowm(false);
        lower.setMessage(QStringLiteral("清蒸鲈鱼 时价 ¥88\n做法：清蒸"));
        lower.move(120, 330);
        upper.show();
        lower.show();
        settle();
        // shot() checks one overlay, so the upper one is checked here. Both use their own size as
        // expected size, which leaves just the position under test.
        testutil::expectPlaced(&upper, root.get(), QRect(QPoint(120, 150), upper.size()));
        shot(QStringLiteral("popup"), &lower, QRect(QPoint(120, 330), lower.size()));
    }
}
