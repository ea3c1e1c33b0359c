/*
 * Checks swipe recognition by sending synthetic drags to a view that carries four recognisers, one
 * per direction, and a push button. Pad connects their signals to counters, and the tests compare
 * those counters after the drags. The tests cover the four directions and drags that must be
 * refused, a drag that begins on the button, and the thresholds, the enabled switch and a hidden
 * view.
 */
#include "PlatformTestUtil.h"
#include "SwipeRecognizer.h"
#include "TouchView.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace {

// A touch view with a recogniser for each direction and a button inside.
struct Pad {
    QWidget top;
    TouchView* view;
    QPushButton* button;
    std::map<SwipeRecognizer::Direction, int> swipes;
    int began = 0, ended = 0, buttonPressed = 0, buttonReleased = 0;
    Pad() {
        top.resize(400, 400);
        view = new TouchView(&top);
        view->setGeometry(0, 0, 400, 400);
        button = new QPushButton(QStringLiteral("inside"), view);
        button->setGeometry(250, 250, 100, 100);
        for (auto d : {SwipeRecognizer::Left, SwipeRecognizer::Right, SwipeRecognizer::Up, SwipeRecognizer::Down}) {
            // Left is created first; the threshold test takes the view's first recogniser and
            // asserts that it is the Left one.
            auto* r = new SwipeRecognizer(view, d);
            QObject::connect(r, &SwipeRecognizer::swiped, [this, d] { ++swipes[d]; });
        }
        QObject::connect(view, &TouchView::touchBegan, [this] { ++began; });
        QObject::connect(view, &TouchView::touchEnded, [this] { ++ended; });
        QObject::connect(button, &QPushButton::pressed, [this] { ++buttonPressed; });
        QObject::connect(button, &QPushButton::released, [this] { ++buttonReleased; });
        top.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
    }
    int total() const {
        int n = 0;
        for (const auto& [d, c] : swipes) n += c;
        return n;
    }
};

} // namespace

TEST(Swipe, EachDirectionFiresFromAMouseDragAndShortOrSlantedDragsDoNot) {
    using D = SwipeRecognizer::Direction;
    struct Case {
        const char* what;
        QPoint from, to;
        int expected; // -1: no swipe
    };
    const Case cases[] = {
        {"left", {300, 150}, {200, 160}, D::Left},
        {"right", {100, 150}, {200, 140}, D::Right},
        {"up", {150, 300}, {160, 200}, D::Up},
        {"down", {150, 100}, {140, 200}, D::Down},
        {"short left", {300, 150}, {270, 150}, -1},
        {"short down", {150, 100}, {150, 140}, -1},
        {"slanted", {100, 100}, {200, 200}, -1},
    };
    for (const Case& c : cases) {
        Pad pad;
        platformtest::drag(pad.view, c.from, c.to);
        if (c.expected < 0) {
            EXPECT_EQ(pad.total(), 0) << c.what;
        } else {
            EXPECT_EQ(pad.total(), 1) << c.what;
            EXPECT_EQ(pad.swipes[D(c.expected)], 1) << c.what;
        }
        // The view's own touches arrive whatever the recognisers make of them.
        EXPECT_EQ(pad.began, 1) << c.what;
        EXPECT_EQ(pad.ended, 1) << c.what;
    }
}

TEST(Swipe, ADragStartingOnAButtonSwipesAndTheButtonStillGetsItsPress) {
    Pad pad;
    // The points are in the button's own coordinates. It is 100 wide, so going from x 80 to -20
    // moves 100 to the left and ends beyond its left edge.
    platformtest::drag(pad.button, {80, 50}, {-20, 55});
    EXPECT_EQ(pad.swipes[SwipeRecognizer::Left], 1);
    EXPECT_EQ(pad.buttonPressed, 1);
    EXPECT_EQ(pad.buttonReleased, 1);
    EXPECT_EQ(pad.began, 0); // the button took the touch
}

TEST(Swipe, ThresholdsAndSwitchingOff) {
    Pad pad;
    auto* r = pad.view->findChildren<SwipeRecognizer*>().first();
    ASSERT_EQ(r->direction(), SwipeRecognizer::Left);
    r->setMinimumDistance(25);
    r->setMaximumDeviation(20);
    // 26 to the left against a minimum of 25, and 15 across against a maximum of 20: a swipe. The
    // next drag goes 21 across, so the count stays at 1.
    platformtest::drag(pad.view, {200, 100}, {174, 115});
    EXPECT_EQ(pad.swipes[SwipeRecognizer::Left], 1);
    platformtest::drag(pad.view, {200, 100}, {174, 121}); // too far across
    EXPECT_EQ(pad.swipes[SwipeRecognizer::Left], 1);
    r->setEnabled(false);
    // 200 straight to the left is well within both limits, so the switch alone must hold the count
    // at 1.
    platformtest::drag(pad.view, {300, 100}, {100, 100});
    EXPECT_EQ(pad.swipes[SwipeRecognizer::Left], 1);
    pad.view->hide();
    // Enabled again once the view is hidden, so the last drag tests the hiding and not the switch.
    r->setEnabled(true);
    platformtest::drag(&pad.top, {300, 100}, {100, 100});
    EXPECT_EQ(pad.swipes[SwipeRecognizer::Left], 1); // a hidden view swipes nothing
}
