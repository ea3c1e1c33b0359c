/*
 * Drives AlertView through recording delegates and checks its button numbering, answers, lifetime
 * and layout. Each test makes a Host window first and parents the alert to it. show() calls
 * willPresentAlertView before the alert is visible, and a pressed button calls alertView with that
 * button's index. An alert deletes itself after answering, so a test must not use its pointer once
 * settle() has run the pending deletions.
 */
#include "AlertView.h"
#include "AlertViewDelegate.h"
#include "TestOutput.h"
#include "ViewProps.h"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stores answers as pairs of tag and index, so one owner can serve several alerts and a test can
// still tell which of them answered.
class Owner : public QObject, public AlertViewDelegate {
public:
    void willPresentAlertView(QWidget* alert) override {
        presented << ViewProps::tag(alert);
        // Read inside the callback, since the alert is visible by the time show() returns. The
        // member starts as true, so a callback that never ran cannot pass for one that ran before
        // showing.
        wasVisibleAtPresent = alert->isVisible();
        if (addField) {
            auto* a = static_cast<AlertView*>(alert);
            // The field area must already have its layout here. The alert owns the field through
            // its parent, so `field` dangles once the alert is deleted.
            field = new QLineEdit(a->fieldArea());
            a->fieldArea()->layout()->addWidget(field);
        }
    }
    void alertView(QWidget* alert, int index) override { answers << qMakePair(ViewProps::tag(alert), index); }

    QList<int> presented;
    QList<QPair<int, int>> answers;
    bool wasVisibleAtPresent = true;
    bool addField = false;
    QLineEdit* field = nullptr;
};

struct Host {
    QWidget window;
    explicit Host(QSize size = {1024, 748}) {
        window.resize(size);
        window.setStyleSheet(QStringLiteral("background: #dfe6ec;"));
        window.show();
    }
};

// Lets queued work finish, including work that queues more. Deferred deletions need the explicit
// call, because processEvents() leaves them pending when no event loop is running; without it a
// closed alert would still exist.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(AlertView, ButtonsAreIndexedCancelZeroThenInOrder) {
    Host host;
    Owner owner;
    auto* a = new AlertView(QStringLiteral("提示"), QStringLiteral("确定删除这道菜吗？"), &owner,
                            QStringLiteral("取消"), {QStringLiteral("删除"), QStringLiteral("全部删除")},
                            &host.window);
    // The list gives the order of display, not of numbering: the cancel button keeps index 0
    // though it comes last.
    EXPECT_EQ(a->buttonIndexes(), (QList<int>{1, 2, 0})) << "further buttons in order, cancel last";
    EXPECT_EQ(a->buttonTitleAtIndex(0), QStringLiteral("取消"));
    EXPECT_EQ(a->buttonTitleAtIndex(2), QStringLiteral("全部删除"));
    // With two further buttons the highest index is 2, so 3 is out of range and yields an empty
    // title.
    EXPECT_EQ(a->buttonTitleAtIndex(3), QString());
    EXPECT_EQ(a->cancelButtonIndex(), 0);
    a->dismiss();
}

TEST(AlertView, ShowReturnsAtOnceAndTheAnswerComesWithTheTag) {
    Host host;
    Owner owner;
    auto* a = new AlertView(QStringLiteral("提示"), QStringLiteral("您需要下载演示数据么？"), &owner,
                            QStringLiteral("否"), {QStringLiteral("是")}, &host.window);
    a->setTag(6);
    a->show();
    EXPECT_EQ(owner.presented, QList<int>{6});
    EXPECT_FALSE(owner.wasVisibleAtPresent) << "fields are added before the alert shows";
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->geometry(), host.window.rect());
    EXPECT_TRUE(owner.answers.isEmpty());
    ASSERT_EQ(AlertView::openAlerts(), QList<AlertView*>{a});

    // QPointer turns null when the alert is destroyed, which lets the test check the deletion
    // without touching a dead object.
    QPointer<AlertView> guard(a);
    QTest::mouseClick(a->buttonAtIndex(1), Qt::LeftButton);
    // This still uses `a`, so the alert has to outlive its own answer until the deferred deletion
    // in settle().
    QTest::mouseClick(a->buttonAtIndex(0), Qt::LeftButton); // the alert is closing: no second answer
    settle();
    EXPECT_EQ(owner.answers, (QList<QPair<int, int>>{{6, 1}}));
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    EXPECT_TRUE(guard.isNull()) << "the alert deletes itself after answering";
}

TEST(AlertView, SeveralOpenAtOnceAnswerIndependently) {
    Host host;
    Owner owner;
    auto* first = new AlertView(QStringLiteral("一"), QString(), &owner, QStringLiteral("好"), {}, &host.window);
    auto* second = new AlertView(QStringLiteral("二"), QString(), &owner, QStringLiteral("取消"),
                                 {QStringLiteral("甲"), QStringLiteral("乙")}, &host.window);
    first->setTag(1);
    second->setTag(2);
    first->show();
    second->show();
    ASSERT_EQ(AlertView::openAlerts().size(), 2);
    // The later alert is answered first, to show that closing does not depend on the order of
    // opening. Its removal leaves the first alert in the list, which the next line then answers,
    // giving {2, 2} before {1, 0}.
    AlertView::openAlerts().last()->pressButton(2);
    AlertView::openAlerts().first()->pressButton(0);
    settle();
    EXPECT_EQ(owner.answers, (QList<QPair<int, int>>{{2, 2}, {1, 0}}));
}

TEST(AlertView, PressingAMissingButtonChangesNothing) {
    Host host;
    Owner owner;
    auto* a = new AlertView(QStringLiteral("提示"), QString(), &owner, QString(), {QStringLiteral("好")},
                            &host.window);
    a->show();
    // The empty cancel title gives no button at index 0, yet the only button keeps index 1 and
    // does not move down to 0.
    a->pressButton(0); // no cancel button
    a->pressButton(5);
    EXPECT_TRUE(owner.answers.isEmpty());
    EXPECT_EQ(AlertView::openAlerts().size(), 1);
    a->pressButton(1);
    // Checked before settle(), so the answer has to arrive within pressButton() itself.
    EXPECT_EQ(owner.answers.size(), 1);
    settle();
}

TEST(AlertView, OwnerGoneBeforeTheAnswerIsNotCalled) {
    Host host;
    // On the heap so that it can be destroyed while the alert is open. The press must then skip
    // the delegate call and still close the alert.
    auto* owner = new Owner;
    auto* a = new AlertView(QStringLiteral("提示"), QString(), owner, QStringLiteral("好"), {}, &host.window);
    a->show();
    delete owner;
    a->pressButton(0);
    settle();
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());
}

TEST(AlertView, TouchesOnTheDimmedScreenDoNotReachTheScreen) {
    Host host;
    auto* beneath = new QPushButton(QStringLiteral("beneath"), &host.window);
    beneath->setGeometry(0, 0, 200, 60);
    beneath->show();
    int clicks = 0;
    QObject::connect(beneath, &QPushButton::clicked, [&] { ++clicks; });
    auto* a = new AlertView(QStringLiteral("提示"), QString(), nullptr, QStringLiteral("好"), {}, &host.window);
    a->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    // Sent to the window, not to a widget, so that Qt itself picks the receiver under the point.
    // (100, 30) is the middle of the 200 by 60 button; a click sent straight to `beneath` would
    // bypass the alert.
    QTest::mouseClick(host.window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_EQ(clicks, 0);
    a->pressButton(0);
    settle();
}

// An owner that, like a long menu's, makes the panel taller and moves every
// button down to leave room above them.
class Mover : public AlertViewDelegate {
public:
    // Raises the top edge by `up` and lowers the bottom edge by `taller - up`, so the height grows
    // by `taller`. With 60 and 120 both edges move 60 and the centre stays. The buttons then move
    // down within the panel by the whole growth. The frames are recorded before they are changed,
    // so tests can compute the expected ones.
    void willPresentAlertView(QWidget* alert) override {
        auto* a = static_cast<AlertView*>(alert);
        QWidget* panel = a->panel();
        seenPanel = panel->geometry();
        panel->setGeometry(panel->geometry().adjusted(0, -up, 0, -up + taller));
        for (QPushButton* b : panel->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            seenButtons << b->geometry();
            b->move(b->pos() + QPoint(0, taller));
        }
    }
    void alertView(QWidget*, int index) override { answers << index; }
    int up = 0, taller = 0;
    QRect seenPanel;
    QList<QRect> seenButtons;
    QList<int> answers;
};

// Gives twelve titles; the cancel button, passed separately, makes thirteen.
QStringList thirteen() {
    QStringList out;
    for (const char* t : {"恢复删除的菜 (3)", "复制", "粘贴", "离线桌台", "清台", "打印", "并台", "叫服务员", "转台",
                          "宾客模式", "全单口味", "导入预订"})
        out << QString::fromUtf8(t);
    return out;
}

TEST(AlertView, ThirteenButtonsFitTheScreenInBothOrientations) {
    for (const QSize size : {QSize(1024, 748), QSize(768, 1004)}) {
        Host host(size);
        auto* a = new AlertView(QStringLiteral("其他功能"), QString(), nullptr, QStringLiteral("取消"), thirteen(),
                                &host.window);
        a->setTag(8);
        a->show();
        settle();
        ASSERT_EQ(a->buttonIndexes().size(), 13);
        const QRect panel = a->panel()->geometry();
        EXPECT_TRUE(host.window.rect().contains(panel)) << "the panel lies inside the screen";
        // Starts as an invalid rectangle, so the first button is compared with nothing. The
        // comparison relies on buttonIndexes() running from top to bottom.
        QRect previous;
        for (int index : a->buttonIndexes()) {
            QPushButton* b = a->buttonAtIndex(index);
            EXPECT_EQ(b->parentWidget(), a->panel());
            EXPECT_TRUE(a->panel()->rect().contains(b->geometry())) << index;
            EXPECT_GE(b->height(), 34);
            if (previous.isValid()) {
                EXPECT_GE(b->y(), previous.bottom()) << "no button covers another";
            }
            previous = b->geometry();
        }
        const bool landscape = size.width() > size.height();
        EXPECT_TRUE(host.window.grab().save(
            (testutil::screenshotDir() + QStringLiteral("/platform-alert13-%1.png"))
                .arg(landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"))));
        // Index 12 is the last of the twelve further buttons, as cancel takes 0.
        a->pressButton(12);
        settle();
    }
}

TEST(AlertView, FramesTheOwnerSetsBeforePresentingStay) {
    Host host;
    Mover owner;
    owner.up = 60;
    owner.taller = 120;
    auto* a = new AlertView(QStringLiteral("提示"), QStringLiteral("请选择"), &owner, QStringLiteral("取消"),
                            {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}, &host.window);
    a->show();
    settle();
    ASSERT_EQ(owner.seenButtons.size(), 4);
    EXPECT_FALSE(owner.seenPanel.isEmpty()) << "the owner sees the frames the alert would have";
    // The expected frame follows from `up` 60 and `taller` 120: top -60, bottom -60 + 120 = 60. It
    // is compared after settle(), so a layout pass that runs later must not undo the owner's
    // frames.
    EXPECT_EQ(a->panel()->geometry(), owner.seenPanel.adjusted(0, -60, 0, 60));
    int i = 0;
    // Walks the children with the same search the owner used, so position i means the same button
    // in both lists.
    for (QPushButton* b : a->panel()->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_EQ(b->geometry(), owner.seenButtons[i++].translated(0, 120));

    // The screen turns: the panel keeps its size and its place to the centre.
    const QPoint offset = a->panel()->geometry().center() - host.window.rect().center();
    host.window.resize(768, 1004);
    settle();
    EXPECT_EQ(a->panel()->size(), owner.seenPanel.adjusted(0, -60, 0, 60).size());
    // Compares the offsets from the centre before and after the turn; two pixels are allowed
    // because centres are whole numbers and halves get rounded.
    EXPECT_LE((a->panel()->geometry().center() - host.window.rect().center() - offset).manhattanLength(), 2);
    QTest::mouseClick(a->buttonAtIndex(2), Qt::LeftButton);
    EXPECT_EQ(owner.answers, QList<int>{2});
    settle();
}

TEST(AlertView, APanelTheOwnerMakesReachOutIsMovedBackInside) {
    Host host;
    Mover owner;
    // Moves the top edge up by 180 and the bottom edge down by 180 on a panel that already holds
    // thirteen buttons. Only the top edge is checked afterwards.
    owner.up = 180;
    owner.taller = 360;
    auto* a = new AlertView(QStringLiteral("其他功能"), QString(), &owner, QStringLiteral("取消"), thirteen(),
                            &host.window);
    a->show();
    settle();
    EXPECT_GE(a->panel()->y(), 0);
    a->dismiss();
    settle();
}

TEST(AlertView, Screenshots) {
    for (const QSize size : {QSize(1024, 748), QSize(768, 1004)}) {
        Host host(size);
        Owner owner;
        owner.addField = true;
        auto* a = new AlertView(QStringLiteral("演示数据"), QStringLiteral("您需要下载演示数据么？下载需要一两分钟。"),
                                &owner, QStringLiteral("否"), {QStringLiteral("是")}, &host.window);
        a->show();
        // The field is made in willPresentAlertView, so a null here means that show() did not call
        // the owner.
        ASSERT_NE(owner.field, nullptr);
        owner.field->setText(QStringLiteral("桌台 A12"));
        const bool landscape = size.width() > size.height();
        const QString path = (testutil::screenshotDir() + QStringLiteral("/platform-alert-%1.png"))
                                 .arg(landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        EXPECT_TRUE(host.window.grab().save(path));
        a->dismiss();
        settle();
    }
}
