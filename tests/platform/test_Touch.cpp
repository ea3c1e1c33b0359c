/*
 * Checks which of two overlapping views gets a click, depending on alpha and on whether the upper
 * one accepts interaction, and how taps are counted. Stack shows a button fully covered by a
 * TouchView and counts what reaches each, so a click must raise exactly one of the two counters.
 * TapCounter is tested alone with made-up times and then through a real double click on a view.
 */
#include "TapCounter.h"
#include "TouchView.h"
#include "ViewProps.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A button under a covering view: which of them a click reaches.
struct Stack {
    QWidget top;
    QPushButton* button;
    TouchView* cover;
    int clicks = 0;
    int coverTouches = 0;
    Stack() {
        top.resize(200, 200);
        button = new QPushButton(QStringLiteral("beneath"), &top);
        button->setGeometry(0, 0, 200, 200);
        // Created after the button, so it is stacked above it and is asked first.
        cover = new TouchView(&top);
        cover->setGeometry(0, 0, 200, 200);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(cover, &TouchView::touchEnded, [this] { ++coverTouches; });
        top.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
    }
    void click() { QTest::mouseClick(top.windowHandle(), Qt::LeftButton, {}, QPoint(100, 100)); }
};

} // namespace

TEST(Touch, WhichViewTakesTheTouch) {
    struct Case {
        const char* what;
        qreal alpha;
        bool interaction;
        bool coverTakes;
    };
    // The limit lies at alpha 0.01, which still takes touches, while 0.009 lets them through.
    const Case cases[] = {
        {"opaque cover", 1.0, true, true},
        {"half transparent cover", 0.5, true, true},
        {"alpha exactly 0.01", 0.01, true, true},
        {"alpha below 0.01", 0.009, true, false},
        {"alpha 0", 0.0, true, false},
        {"cover taking no touches", 1.0, false, false},
    };
    for (const Case& c : cases) {
        // A new stack for each case starts both counters at zero.
        Stack s;
        ViewProps::setAlpha(s.cover, c.alpha);
        ViewProps::setUserInteractionEnabled(s.cover, c.interaction);
        s.click();
        EXPECT_EQ(s.coverTouches, c.coverTakes ? 1 : 0) << c.what;
        EXPECT_EQ(s.clicks, c.coverTakes ? 0 : 1) << c.what;
    }
}

TEST(Touch, TouchesReturnWhenTheViewTakesThemAgain) {
    Stack s;
    ViewProps::setUserInteractionEnabled(s.cover, false);
    ViewProps::setUserInteractionEnabled(s.cover, true);
    ViewProps::setAlpha(s.cover, 0.0);
    ViewProps::setAlpha(s.cover, 1.0);
    s.click();
    EXPECT_EQ(s.coverTouches, 1);
    EXPECT_EQ(s.clicks, 0);
}

TEST(Touch, TagIsKeptOnTheView) {
    QWidget w;
    EXPECT_EQ(ViewProps::tag(&w), 0);
    ViewProps::setTag(&w, 765003);
    EXPECT_EQ(ViewProps::tag(&w), 765003);
}

TEST(Touch, TapCounterCountsQuickTapsAtOnePlace) {
    TapCounter t;
    t.setInterval(300);
    EXPECT_EQ(t.press({10, 10}, 1000), 1);
    EXPECT_EQ(t.press({12, 11}, 1200), 2);
    EXPECT_EQ(t.press({12, 11}, 1400), 3);
    // The gaps before this press were 200, within the interval of 300; this one is 400, so
    // counting starts again at 1. The next press comes in time but is 88 to the right.
    EXPECT_EQ(t.press({12, 11}, 1800), 1) << "too late";
    EXPECT_EQ(t.press({100, 100}, 1900), 1) << "too far";
}

TEST(Touch, DoubleClickReachesTheViewAsSecondTap) {
    TouchView v;
    v.resize(100, 100);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    QList<int> began, ended;
    QObject::connect(&v, &TouchView::touchBegan, [&](QPointF, int n) { began << n; });
    QObject::connect(&v, &TouchView::touchEnded, [&](QPointF, int n) { ended << n; });
    // Qt sends two presses and two releases for this; the second press must count as tap 2 and not
    // get lost as a separate double-click event.
    QTest::mouseDClick(v.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(began, (QList<int>{1, 2}));
    EXPECT_EQ(ended, (QList<int>{1, 2}));
}
