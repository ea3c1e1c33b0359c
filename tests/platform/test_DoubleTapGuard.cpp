// A double tap's second tap lands only on the control its first tap touched:
// when the first tap answers an alert and another opens in its place, or
// uncovers a control beneath, the second tap does nothing.
#include "AlertView.h"
#include "DoubleTapGuard.h"
#include "TouchView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void tapSettle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A screen with a button where the alerts' single button lies.
struct TapScreen {
    QWidget window;
    QPushButton* beneath;
    int beneathClicks = 0;
    TapScreen() {
        DoubleTapGuard::install();
        window.resize(1024, 748);
        beneath = new QPushButton(QStringLiteral("beneath"), &window);
        beneath->setGeometry(0, 0, 1024, 748);
        QObject::connect(beneath, &QPushButton::clicked, [this] { ++beneathClicks; });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The guard goes with the screen: it would judge the next test's taps
    // by the taps here (QTest's clock runs on from one test to the next).
    ~TapScreen() {
        const QObjectList children = qApp->children();
        for (QObject* c : children)
            if (dynamic_cast<DoubleTapGuard*>(c)) delete c;
    }
    AlertView* notice(const QString& message) {
        auto* a =
            new AlertView(QStringLiteral("提示"), message, nullptr, QStringLiteral("确定"), {}, &window);
        a->show();
        return a;
    }
    // A double tap at the middle of a control, as the window receives it.
    void doubleTap(const QWidget* control) {
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {},
                           control->mapTo(&window, control->rect().center()));
        tapSettle();
    }
};

} // namespace

TEST(DoubleTapGuard, TheSecondTapReachesOnlyTheControlTheFirstTouched) {
    enum class After { AnotherAlert, Nothing };
    struct Case {
        const char* what;
        After after;
        bool secondAlertStays;
    } const cases[] = {
        // The answer opens a notice whose button lies where the finger is.
        {"an alert in its place", After::AnotherAlert, true},
        // The answer uncovers the screen's button.
        {"the screen beneath", After::Nothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TapScreen s;
        AlertView* first = s.notice(QStringLiteral("确定要送出全部 3 道菜吗？"));
        QPointer<AlertView> second;
        int firstAnswers = 0;
        QObject::connect(first, &AlertView::clicked, [&](int) {
            ++firstAnswers;
            if (c.after == After::AnotherAlert)
                second = s.notice(QStringLiteral("确定要送出全部 3 道菜吗？"));
        });
        s.doubleTap(first->buttonAtIndex(0));
        EXPECT_EQ(firstAnswers, 1);
        EXPECT_EQ(s.beneathClicks, 0) << "the second tap ticked what lay beneath";
        if (c.secondAlertStays) {
            ASSERT_TRUE(second);
            EXPECT_TRUE(AlertView::openAlerts().contains(second.data()))
                << "the second tap answered the new alert";
            // It stays until it is read, and one tap then answers it.
            QTest::mouseClick(
                s.window.windowHandle(), Qt::LeftButton, {},
                second->buttonAtIndex(0)->mapTo(&s.window, second->buttonAtIndex(0)->rect().center()));
            tapSettle();
            EXPECT_TRUE(AlertView::openAlerts().isEmpty());
        }
        // The next tap, a moment later, is a tap again.
        QTest::mouseClick(s.window.windowHandle(), Qt::LeftButton, {}, QPoint(512, 374));
        tapSettle();
        EXPECT_EQ(s.beneathClicks, 1);
    }
}

TEST(DoubleTapGuard, ADoubleTapOnOneControlReachesItTwice) {
    TapScreen s;
    int clicks = 0;
    auto* key = new QPushButton(QStringLiteral("1"), &s.window);
    key->setGeometry(100, 100, 80, 80);
    key->show();
    QObject::connect(key, &QPushButton::clicked, [&] { ++clicks; });
    s.doubleTap(key);
    EXPECT_EQ(clicks, 2);

    auto* picture = new TouchView(&s.window);
    picture->setGeometry(300, 100, 200, 200);
    picture->show();
    QList<int> taps;
    QObject::connect(picture, &TouchView::touchEnded, [&](QPointF, int n) { taps << n; });
    s.doubleTap(picture);
    EXPECT_EQ(taps, (QList<int>{1, 2}));
    EXPECT_EQ(s.beneathClicks, 0);
}
