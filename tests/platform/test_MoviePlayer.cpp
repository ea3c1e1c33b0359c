#include "DemoArt.h"
#include "MoviePlayer.h"
#include "PlatformTestUtil.h"
#include "ScriptedMoviePlayer.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each connection holds a bare pointer to this object and has no context object, so after watch()
// a Counts must stay where it is, and the player must send it nothing once it is gone.
struct Counts {
    int finished = 0, left = 0, failed = 0;
    QString message;
    void watch(MoviePlayer* p) {
        QObject::connect(p, &MoviePlayer::finished, [this] { ++finished; });
        QObject::connect(p, &MoviePlayer::leftFullScreen, [this] { ++left; });
        QObject::connect(p, &MoviePlayer::failed, [this](const QString& m) {
            ++failed;
            message = m;
        });
    }
};

// The window is 1024 by 748 and already shown when the constructor returns; positions expected in
// the tests are reckoned from that size.
struct Screen {
    QWidget window;
    Screen() {
        window.resize(1024, 748);
        window.show();
    }
};

using platformtest::waitFor;

// Gives the full path, or an empty string when the file could not be opened or committed.
// QSaveFile puts the file under its name only in commit(), which also fails after a failed write,
// so a path that comes back names a complete file.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return f.commit() ? path : QString();
}

} // namespace

TEST(MoviePlayer, RealPlayerPlaysTheDemoMovieToItsEndOnce) {
    QTemporaryDir dir;
    const QByteArray movie = DemoArt::welcomeMovie(320, 240, 32, 8);
    ASSERT_FALSE(movie.isEmpty());
    const QString path = writeFile(dir, QStringLiteral("WELCOME.AVI"), movie);
    ASSERT_FALSE(path.isEmpty());

    Screen screen;
    auto player = MoviePlayer::create();
    Counts counts;
    counts.watch(player.get());
    player->play(path, &screen.window, QRect(100, 80, 400, 400));
    // The view has to exist as soon as play() returns, with no turn of the event loop between.
    ASSERT_NE(player->view(), nullptr);
    EXPECT_EQ(player->view()->parentWidget(), &screen.window);
    EXPECT_EQ(player->view()->geometry(), QRect(100, 80, 400, 400));
    EXPECT_TRUE(player->view()->testAttribute(Qt::WA_TransparentForMouseEvents))
        << "in a rectangle the screen beneath takes the touches";
    EXPECT_TRUE(waitFor([&] { return !player->isLoading(); }, 20000)) << "the wheel goes with the first picture";

    // 32 frames at 8 a second: four seconds.
    ASSERT_TRUE(waitFor([&] { return counts.finished > 0; }, 60000)) << player->errorString().toStdString();
    // Time for a wrong second report to arrive; without it a count of 1 would show only that the
    // first one came.
    QTest::qWait(300);
    EXPECT_EQ(counts.finished, 1);
    EXPECT_EQ(counts.failed, 0) << counts.message.toStdString();
    player->stop();
    EXPECT_EQ(player->view(), nullptr);
}

// Full screen, the window shows the movie's picture with the close mark over
// it: nothing in the player's view is a window of its own, which would cover
// the mark and the turning wheel.
TEST(MoviePlayer, RealPlayerFullScreenShowsThePictureUnderTheCloseMark) {
    QTemporaryDir dir;
    const QString path =
        writeFile(dir, QStringLiteral("WELCOME.AVI"), DemoArt::welcomeMovie(320, 240, 32, 8));
    ASSERT_FALSE(path.isEmpty());
    Screen screen;
    auto player = MoviePlayer::create();
    player->playFullScreen(path, &screen.window);
    ASSERT_NE(player->view(), nullptr);
    // A child that paints into its top-level window has no window handle. One with a handle is a
    // native window, which the system stacks without regard to the order of the sibling widgets.
    for (const QWidget* w : player->view()->findChildren<QWidget*>())
        EXPECT_FALSE(w->windowHandle()) << w->metaObject()->className() << " is a window of its own";
    ASSERT_TRUE(waitFor([&] { return !player->isLoading(); }, 20000));
    const QPoint middle = screen.window.rect().center();
    // Sums the three channels, 765 at most: a dark grey of 20, 20, 20 gives 60 and still counts as
    // unlit.
    const auto lit = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) > 60; };
    // Grabs the window afresh at each try, so the picture need not be painted at the very moment
    // loading ends.
    EXPECT_TRUE(waitFor([&] { return lit(screen.window.grab().toImage().pixel(middle)); }, 5000))
        << "the picture is not drawn in the window";
    // The mark: a light cross in the top-right corner, over the picture's black border.
    const QImage seen = screen.window.grab().toImage();
    // In a window 1024 wide the probe lands on (994, 30).
    const QPoint mark(screen.window.width() - 8 - 22, 8 + 22);
    EXPECT_TRUE(lit(seen.pixel(mark))) << "no close mark over the picture";
    player->stop();
}

// The first path was never written, the second holds 4096 bytes that are no movie. Both must give
// one error and one end, so a caller that waits only for finished goes on after a failure too.
TEST(MoviePlayer, MissingOrUndecodableFileReportsAnErrorThenFinished) {
    QTemporaryDir dir;
    const QString garbage = writeFile(dir, QStringLiteral("BROKEN.MP4"), QByteArray(4096, 'x'));
    for (const QString& path : {dir.filePath(QStringLiteral("NONE.MP4")), garbage}) {
        SCOPED_TRACE(path.toStdString());
        Screen screen;
        auto player = MoviePlayer::create();
        Counts counts;
        counts.watch(player.get());
        player->playFullScreen(path, &screen.window);
        EXPECT_EQ(counts.failed, 0) << "reported from the main loop, not inside play()";
        ASSERT_TRUE(waitFor([&] { return counts.finished > 0; }, 60000));
        QTest::qWait(100);
        EXPECT_EQ(counts.failed, 1);
        EXPECT_EQ(counts.finished, 1);
        EXPECT_FALSE(player->errorString().isEmpty());
        player->stop();
    }
}

TEST(MoviePlayer, FullScreenCoversTheWindowAndLeavingIsReportedOnce) {
    ScriptedMoviePlayer::install();
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("A.MP4"), "movie");
    Screen screen;
    // The player is handed this inner widget, yet its view must fill the whole window: full screen
    // is reckoned from the window the widget sits in.
    auto* inner = new QWidget(&screen.window);
    inner->setGeometry(200, 100, 300, 300);
    auto player = MoviePlayer::create();
    ASSERT_EQ(ScriptedMoviePlayer::last(), player.get());
    Counts counts;
    counts.watch(player.get());
    player->playFullScreen(path, inner);
    ASSERT_NE(player->view(), nullptr);
    EXPECT_TRUE(player->isFullScreen());
    EXPECT_EQ(player->view()->geometry(), screen.window.rect());
    // The black frame and the wheel are up before the backend starts, and
    // the wheel goes with the first picture.
    EXPECT_EQ(ScriptedMoviePlayer::last()->shownAtStart(), QList<bool>{true});
    EXPECT_TRUE(player->isLoading());
    auto* wheel = player->view()->findChild<QWidget*>(QStringLiteral("movieLoading"));
    ASSERT_TRUE(wheel);
    EXPECT_TRUE(wheel->isVisible());
    EXPECT_EQ(wheel->geometry().center(), player->view()->rect().center());
    ScriptedMoviePlayer::last()->showPicture();
    EXPECT_FALSE(player->isLoading());
    EXPECT_FALSE(wheel->isVisible());
    screen.window.resize(768, 1004);
    EXPECT_EQ(player->view()->geometry(), QRect(0, 0, 768, 1004)) << "full screen follows the window";

    // The user double-taps the picture, then presses Escape: one report.
    QTest::mouseDClick(player->view(), Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_FALSE(player->isFullScreen());
    // Going back to full screen lets Escape leave it a second time. There is no wait between the
    // two leavings, and together they may add only one to the count.
    player->setFullScreen(true);
    QTest::keyClick(player->view(), Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_EQ(counts.left, 1);
    EXPECT_EQ(counts.finished, 0);
    EXPECT_TRUE(player->isPlaying()) << "leaving full screen does not stop the movie";

    ScriptedMoviePlayer::last()->finishPlaying();
    // A backend that announces its end twice must still yield a single finished.
    ScriptedMoviePlayer::last()->finishPlaying();
    QTest::qWait(50);
    EXPECT_EQ(counts.finished, 1);
    player->stop();
    ScriptedMoviePlayer::uninstall();
}

TEST(MoviePlayer, StopReportsNothingAndANewPlayDropsTheOldReports) {
    ScriptedMoviePlayer::install();
    QTemporaryDir dir;
    const QString a = writeFile(dir, QStringLiteral("A.MP4"), "a");
    const QString b = writeFile(dir, QStringLiteral("B.MP4"), "b");
    Screen screen;
    auto player = MoviePlayer::create();
    // The player owns this object, as both pointers name the same one; it is good only while
    // player lives.
    auto* scripted = ScriptedMoviePlayer::last();
    Counts counts;
    counts.watch(player.get());
    player->play(a, &screen.window, QRect(0, 0, 200, 100));
    scripted->finishPlaying(); // queued; the next play() comes first
    player->play(b, &screen.window, QRect(0, 0, 200, 100));
    QTest::qWait(50);
    // The queued end belonged to the first movie. Counted now, it would make a caller believe the
    // second one was over.
    EXPECT_EQ(counts.finished, 0);
    EXPECT_EQ(scripted->played(), (QStringList{a, b}));
    // stop() is called while in full screen on purpose: it takes the view away without a
    // leftFullScreen or a finished, since the caller asked for the end itself.
    player->setFullScreen(true);
    player->stop();
    QTest::qWait(50);
    EXPECT_EQ(counts.finished, 0);
    EXPECT_EQ(counts.left, 0);
    EXPECT_EQ(player->view(), nullptr);
    ScriptedMoviePlayer::uninstall();
}
