// A tablet left alone asks the server nothing: on each of its screens, for
// the test's idle span, no request goes out, and the home screen's idle
// movie (its one repeating timer, made to come every second here) sends none.

#include "ServerTerminal.h"

#include "NSCaipDBClass.h"
#include "NSScreen.h"
#include "ScriptedMoviePlayer.h"
#include "SoldOutRefresh.h"

#include <QElapsedTimer>

class IdleTerminal : public ServerTerminal {
protected:
    void SetUp() override {
        ScriptedMoviePlayer::install();
        ServerTerminal::SetUp();
    }
    void TearDown() override {
        ServerTerminal::TearDown();
        ScriptedMoviePlayer::uninstall();
    }
    // The requests sent while the screen shown is left alone for `ms`.
    QStringList leftAlone(int ms) {
        settle();
        EXPECT_TRUE(waitFor([] { return !SoldOutRefresh::isRunning(); })) << "the screen's own list, first";
        const qsizetype from = server.log().size();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QTest::qWait(20);
        return requestsSince(from);
    }
};

TEST_F(IdleTerminal, NothingGoesOutWhileTheTabletSitsIdle) {
    ASSERT_TRUE(waitFor([] { return !SoldOutRefresh::isRunning(); }));
    ASSERT_TRUE(home()->screen());
    home()->screen()->screenOver();
    home()->screen()->setTime(1);
    home()->screen()->screenBegin();
    const qsizetype from = server.log().size();
    for (int play = 0; play < 3; ++play) {
        ASSERT_TRUE(waitFor([&] { return home()->moviePlayer() != nullptr; }, 10000)) << play;
        ScriptedMoviePlayer::last()->finishPlaying();
        settle();
        ASSERT_TRUE(waitFor([&] { return home()->moviePlayer() == nullptr; }, 10000)) << play;
    }
    EXPECT_EQ(requestsSince(from), QStringList{}) << "the idle movie";
    home()->screen()->screenOver();

    constexpr int kIdleMs = 1500;
    EXPECT_EQ(leftAlone(kIdleMs), QStringList{}) << "the home screen";
    root()->begin();
    EXPECT_EQ(leftAlone(kIdleMs), QStringList{}) << "the menu";
    root()->showBigCaip(NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("101")));
    root()->showBigCaip();
    EXPECT_EQ(leftAlone(kIdleMs), QStringList{}) << "a dish's detail";
    root()->backToSelectCaip(false);
    root()->dishlist();
    EXPECT_EQ(leftAlone(kIdleMs), QStringList{}) << "the order list";
    root()->dishlistBackToSelectCaip();
    root()->backToWel();
    root()->showSearchViewController();
    EXPECT_EQ(leftAlone(kIdleMs), QStringList{}) << "the dish search";
}
