/*
 * Pins down how the rotation rules answer and what a turn does. Static switches on NSServer decide
 * whether and where the screen may turn, so the tests set them before asking. A pass for a
 * portrait or landscape orientation writes s_width, s_height and the landscape flag, sizes the
 * root view and reports the orientation to the callback given at construction. Window resizes lead
 * to the same pass once firstAutorotate has run.
 */
#include "ShellTest.h"

namespace IO = InterfaceOrientation;

namespace {

// Brace order in the case tables follows these fields. The four are written together because the
// switches are static, and a row would otherwise inherit values from the row before.
struct Switches {
    bool mustShu, mustHeng, canHeng, canR;
    void apply() const {
        NSServer::setMustShu(mustShu);
        NSServer::setMustHeng(mustHeng);
        NSServer::setCanHeng(canHeng);
        NSServer::setCanR(canR);
    }
};

} // namespace

TEST_F(ShellTest, MayTurnNow) {
    struct Case {
        Switches s;
        bool answer;
        int mask;
    };
    // In these rows the mask follows the two must switches: canR false turns the answer to false
    // while the mask stays MaskAll. A must switch gives a yes even with canHeng and canR both
    // false.
    const Case cases[] = {
        {{false, false, true, true}, true, IO::MaskAll},
        {{false, false, true, false}, false, IO::MaskAll},
        {{false, false, false, true}, false, IO::MaskAll},
        {{true, false, false, false}, true, IO::MaskAllPortrait},
        {{false, true, false, false}, true, IO::MaskAllLandscape},
    };
    for (const Case& c : cases) {
        c.s.apply();
        EXPECT_EQ(OrientationController::shouldAutorotate(), c.answer)
            << c.s.mustShu << c.s.mustHeng << c.s.canHeng << c.s.canR;
        EXPECT_EQ(OrientationController::supportedInterfaceOrientations(), c.mask);
    }
}

TEST_F(ShellTest, MayTurnToAnOrientation) {
    struct Case {
        Switches s;
        int asked;
        bool answer;
    };
    // canR false refuses even Portrait, while canHeng false refuses the landscape row and still
    // lets Portrait through. A must switch wins over canHeng.
    const Case cases[] = {
        {{false, false, false, true}, IO::LandscapeLeft, false},
        {{false, false, false, true}, IO::Portrait, true},
        {{false, false, true, true}, IO::LandscapeRight, true},
        {{false, false, true, false}, IO::Portrait, false},
        {{true, false, true, true}, IO::LandscapeRight, false},
        {{true, false, true, true}, IO::PortraitUpsideDown, true},
        {{false, true, true, true}, IO::Portrait, false},
        {{false, true, true, true}, IO::LandscapeLeft, true},
    };
    for (const Case& c : cases) {
        c.s.apply();
        int told = 0;
        OrientationController rules(root.get(), [&](int o) { told = o; });
        EXPECT_EQ(rules.shouldAutorotateToInterfaceOrientation(c.asked), c.answer) << c.asked;
        // A YES runs the pass for the orientation the window stands in (landscape).
        EXPECT_EQ(told, c.answer ? int(IO::LandscapeRight) : 0) << c.asked;
    }
}

TEST_F(ShellTest, OrientationPassSetsSizesAndFlagAndTellsTheHeldScreens) {
    QList<int> told;
    QWidget window;
    // The window stays landscape throughout, so the portrait result of 768 by 1004 must come from
    // the orientation passed in, not from the window.
    window.resize(1024, 748);
    auto* rootView = new QWidget(&window);
    OrientationController rules(rootView, [&](int o) { told << o; });

    rules.willAnimateRotationToInterfaceOrientation(IO::Portrait, 0.3);
    EXPECT_EQ(s_width, 768);
    EXPECT_EQ(s_height, 1004);
    EXPECT_FALSE(NSServer::getIsHengB());
    EXPECT_EQ(rootView->geometry(), QRect(0, 0, 768, 1004));

    rules.willAnimateRotationToInterfaceOrientation(IO::LandscapeLeft, 0);
    EXPECT_EQ(s_width, 1024);
    EXPECT_EQ(s_height, 748);
    EXPECT_TRUE(NSServer::getIsHengB());
    EXPECT_EQ(rootView->geometry(), QRect(0, 0, 1024, 748));

    // These name no side to turn to, so sizes and flag stay as the landscape pass left them, yet
    // the callback still hears each one.
    for (int other : {int(IO::FaceUp), int(IO::FaceDown), int(IO::Unknown)}) {
        rules.willAnimateRotationToInterfaceOrientation(other, 0);
        EXPECT_EQ(s_width, 1024);
        EXPECT_EQ(s_height, 748);
        EXPECT_TRUE(NSServer::getIsHengB());
        EXPECT_EQ(rootView->geometry(), QRect(0, 0, 1024, 748));
    }
    EXPECT_EQ(told, (QList<int>{IO::Portrait, IO::LandscapeLeft, IO::FaceUp, IO::FaceDown, IO::Unknown}));
}

TEST_F(ShellTest, ResizingTheWindowTurnsTheScreens) {
    NSServer::setCanHeng(true);
    s_width = s_height = 0;
    QList<int> told;
    OrientationController rules(root.get(), [&](int o) { told << o; });
    root->resize(1024, 748);
    settle();
    EXPECT_TRUE(told.isEmpty()) << "nothing turns before the first pass";
    rules.firstAutorotate();
    EXPECT_EQ(told, QList<int>{IO::LandscapeRight});

    // Taller than wide means portrait, but the stored width becomes the fixed 768, not the
    // window's 800.
    root->resize(800, 1100);
    settle();
    EXPECT_EQ(told.last(), int(IO::Portrait));
    EXPECT_EQ(s_width, 768);
    EXPECT_FALSE(NSServer::getIsHengB());

    // An open panel holds the turn back; it follows once the panel closes.
    NSServer::setCanR(false);
    root->resize(1280, 800);
    settle();
    EXPECT_EQ(told.size(), 2);
    EXPECT_FALSE(NSServer::getIsHengB());
    NSServer::setCanR(true);
    // No further resize is sent: the held turn has to come by itself after canR is back.
    ASSERT_TRUE(waitFor([&] { return told.size() == 3; }));
    EXPECT_EQ(told.last(), int(IO::LandscapeRight));
    EXPECT_TRUE(NSServer::getIsHengB());
    EXPECT_EQ(s_height, 748);

    // A skin that forces portrait keeps it whatever the window does.
    NSServer::setMustShu(true);
    root->resize(768, 1004);
    settle();
    EXPECT_FALSE(NSServer::getIsHengB());
    root->resize(1024, 748);
    settle();
    EXPECT_FALSE(NSServer::getIsHengB());
    // Two resizes add one report: the turn to portrait. The landscape one is refused.
    EXPECT_EQ(told.size(), 4);
}
