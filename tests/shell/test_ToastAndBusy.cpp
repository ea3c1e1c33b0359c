/*
 * Exercises the toast, the busy indicator, alerts, sounds and the idle timer through one
 * QtScreenHost built over the test's root widget. The fixture registers that host with NSServer,
 * so a test can use its toast and wait logo directly or reach them through
 * NSServer::getRootController(), as code on a worker thread does. Timers and fades advance only
 * while the main loop runs: sleepMs() holds them still, while settle(), waitFor() and qWait() let
 * them move on. Expected coordinates depend on the orientation chosen with stand(), and the tests
 * begin in landscape.
 */
#include "ActivityIndicator.h"
#include "AlertView.h"
#include "Animator.h"
#include "IdleTimer.h"
#include "LanguageText.h"
#include "Languages.h"
#include "LayoutCheck.h"
#include "QtScreenHost.h"
#include "ShellTest.h"
#include "SoundPlayer.h"
#include "ToastPresenter.h"
#include "WaitLogo.h"

#include <QTimer>
#include <atomic>
#include <thread>

namespace {

class ToastTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        qtHost = std::make_unique<QtScreenHost>(root.get());
        // NSServer is handed a bare pointer; the fixture keeps ownership of the host.
        NSServer::setRootController(qtHost.get());
    }
    void TearDown() override {
        // The host goes before the base class tears down, since it was built on root.
        qtHost.reset();
        ShellTest::TearDown();
    }
    ToastPresenter& toast() { return qtHost->toast(); }
    // Null once a toast has gone, but still the old object while that toast fades out.
    UIMessageShowViewController* shown() { return toast().messageViewController(); }

    std::unique_ptr<QtScreenHost> qtHost;
};

// Blocks the calling thread without handling its events, so main-thread timers cannot fire during
// the sleep.
void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

TEST_F(ToastTest, ToastSitsAtTheTopMiddleAndAFurtherTextReplacesIt) {
    toast().showMessage(QStringLiteral("已发送"));
    ASSERT_NE(shown(), nullptr);
    // Centred across the screen: (1024 - 300) / 2 = 362 here, and (768 - 300) / 2 = 234 in
    // portrait below.
    EXPECT_EQ(shown()->geometry(), QRect(362, 10, 300, 100));
    EXPECT_EQ(shown()->parentWidget(), root.get());
    UIMessageShowViewController* first = shown();
    toast().showMessage(QStringLiteral("网络连接失败"));
    EXPECT_EQ(shown(), first) << "one toast";
    EXPECT_EQ(shown()->message(), QStringLiteral("网络连接失败"));
    EXPECT_EQ(root->findChildren<UIMessageShowViewController*>().size(), 1);

    // The landscape toast is closed and settled first, so the portrait text gets a new toast
    // instead of replacing the text of one already placed.
    stand(false);
    toast().clearShow();
    settle();
    toast().showMessage(QStringLiteral("竖屏"));
    EXPECT_EQ(shown()->geometry(), QRect(234, 10, 300, 100));
}

TEST_F(ToastTest, TwoTextsOneSecondApartShowOneToastThatLeavesOnTime) {
    QElapsedTimer clock;
    clock.start();
    toast().showMessage(QStringLiteral("第一条"));
    // The closing timer starts with the fade-in, not with the call, so the test waits for it to
    // become active before measuring.
    ASSERT_TRUE(waitFor([&] { return toast().timer().isActive(); }, 60000));
    // Slept, not waited on the main loop: the closing timer cannot fire in
    // between, however late a busy machine wakes the test.
    sleepMs(1000);
    ASSERT_TRUE(toast().timer().isActive());
    const int remaining = toast().timer().remainingTime();
    // At least 1000 ms of the stay have passed by now; asking for only 500 leaves room for timer
    // coarseness.
    EXPECT_LT(remaining, ToastPresenter::kStayMs - 500);
    toast().showMessage(QStringLiteral("第二条"));
    // Gives the second text the chance to touch the timer. Had it started a new stay, the
    // remaining time would jump back up towards kStayMs and the next check would fail.
    settle();
    // The closing timer runs on from the first toast's fade-in.
    EXPECT_LE(toast().timer().remainingTime(), remaining);
    sleepMs(1000);
    ASSERT_NE(shown(), nullptr) << "still shown 2 s after the first text";
    EXPECT_EQ(shown()->message(), QStringLiteral("第二条"));
    EXPECT_EQ(root->findChildren<UIMessageShowViewController*>().size(), 1);
    ASSERT_TRUE(waitFor([&] { return shown() == nullptr; }, 60000));
    // Five percent off 3000 ms is 2850, so 2800 leaves a little more slack. The clock was started
    // before the first text and therefore covers the whole stay.
    EXPECT_GE(clock.elapsed(), 2800); // a coarse timer may fire 5 % early
}

TEST_F(ToastTest, TouchClosesAtOnceAndTheOldTimerSparesTheNextToast) {
    toast().showMessage(QStringLiteral("轻触关闭"));
    settle();
    ASSERT_NE(shown(), nullptr);
    // The point is in the toast's own coordinates: the middle of its 300 by 100 area.
    QTest::mouseClick(shown(), Qt::LeftButton, {}, QPoint(150, 50));
    settle();
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(root->findChildren<UIMessageShowViewController*>().isEmpty());
    EXPECT_TRUE(toast().timer().isActive()) << "the old closing timer is still pending";

    // Uses up a second of the old timer, leaving about 2000 ms. If the next toast inherited it,
    // the remaining time would fall below the kStayMs - 500 = 2500 expected further down.
    QTest::qWait(1000);
    QElapsedTimer clock;
    clock.start();
    toast().showMessage(QStringLiteral("新的提示"));
    settle();
    // The new toast's fade-in restarted the timer: it keeps its own 3 s.
    EXPECT_GT(toast().timer().remainingTime(), ToastPresenter::kStayMs - 500);
    ASSERT_TRUE(waitFor([&] { return shown() == nullptr; }, 60000));
    EXPECT_GE(clock.elapsed(), 2800); // a coarse timer may fire 5 % early

    toast().showMessage(QStringLiteral("再一条"));
    settle();
    toast().clearShow();
    toast().clearShow(); // a second close while fading out changes nothing
    settle();
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(ToastTest, TextGivenWhileFadingOutLeavesWithThatToast) {
    // Real fades are needed here, so that the toast is still on screen when the second text
    // arrives.
    Animator::setInstant(false);
    toast().showMessage(QStringLiteral("旧"));
    ASSERT_TRUE(waitFor([&] { return toast().timer().isActive(); }));
    toast().clearShow();
    UIMessageShowViewController* fading = shown();
    toast().showMessage(QStringLiteral("新"));
    // The text lands in the fading toast; no second one is made, and the wait below shows that the
    // fade-out still runs to its end.
    EXPECT_EQ(shown(), fading);
    EXPECT_EQ(fading->message(), QStringLiteral("新"));
    ASSERT_TRUE(waitFor([&] { return shown() == nullptr; }));
    Animator::setInstant(true);
    settle();
    EXPECT_TRUE(root->findChildren<UIMessageShowViewController*>().isEmpty());
}

TEST_F(ToastTest, LongTextShrinksToFit) {
    toast().showMessage(QStringLiteral("演示数据下载失败，请检查网络连接后重试。服务器没有回答，已经尝试两次。"
                                       "如果问题仍然存在，请联系管理员检查服务器地址和端口设置。"));
    const QLabel* label = shown()->messageLabel();
    // Measures the wrapped text in the label's final font and width. The height of 10000 is only a
    // generous limit, so the result is the height the text really needs.
    const QRect need = QFontMetrics(label->font())
                           .boundingRect(QRect(0, 0, label->width(), 10000), Qt::AlignCenter | Qt::TextWordWrap,
                                         label->text());
    EXPECT_LE(need.height(), label->height());
    // Fitting alone could also come from a larger label; a size below 20 shows that the font was
    // reduced.
    EXPECT_LT(label->font().pixelSize(), 20);
}

TEST_F(ToastTest, BusyIndicatorIsShownOnceAndPlacedAboveTheMiddle) {
    WaitLogo& busy = qtHost->waitLogo();
    busy.releaseWaitLogo(); // none shown: nothing happens
    EXPECT_EQ(busy.progressInd(), nullptr);
    busy.showWaitLogo();
    ActivityIndicator* ind = busy.progressInd();
    ASSERT_NE(ind, nullptr);
    busy.showWaitLogo();
    EXPECT_EQ(busy.progressInd(), ind);
    EXPECT_EQ(root->findChildren<ActivityIndicator*>().size(), 1);
    // Centred across like the toast: (1024 - 32) / 2 = 496, and (768 - 32) / 2 = 368 in portrait.
    EXPECT_EQ(ind->geometry(), QRect(496, 328, 32, 32));
    EXPECT_TRUE(ind->isAnimating());
    busy.releaseWaitLogo();
    settle();
    EXPECT_EQ(busy.progressInd(), nullptr);
    EXPECT_TRUE(root->findChildren<ActivityIndicator*>().isEmpty());

    stand(false);
    busy.showWaitLogo();
    EXPECT_EQ(busy.progressInd()->geometry(), QRect(368, 456, 32, 32));
    busy.releaseWaitLogo();
}

TEST_F(ToastTest, BusyIndicatorGoesAmongTheFirstHundredViews) {
    // More than a hundred siblings are needed to tell "at position 100" from "at the end". Qt
    // keeps child widgets in stacking order, so the views listed after the indicator lie above it.
    for (int i = 0; i < 120; ++i) (new QWidget(root.get()))->show();
    WaitLogo& busy = qtHost->waitLogo();
    busy.showWaitLogo();
    const QList<QWidget*> views = root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_EQ(views.indexOf(busy.progressInd()), 100);
}

TEST_F(ToastTest, ToastAndBusyIndicatorShowAndTurnWhileAnExchangeRuns) {
    // The main loop samples the screen while the worker waits inside the
    // exchange; the work ends once the wheel was seen turning (or gives up).
    QString toastSeen;
    // -1 means that no indicator has been sampled yet; the first sample then sets the starting
    // step.
    int firstSteps = -1, lastSteps = -1;
    // Written by the sampler on the main thread and read by the worker, hence atomic.
    std::atomic<bool> seenTurning{false};
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, root.get(), [&] {
        if (shown()) toastSeen = shown()->message();
        if (auto* ind = qtHost->waitLogo().progressInd()) {
            if (firstSteps < 0) firstSteps = ind->stepCount();
            lastSteps = ind->stepCount();
            // Counts as turning only after three further steps: a first sample of 4 needs 7 or
            // more. The toast's text must have been seen too.
            if (lastSteps > firstSteps + 2 && !toastSeen.isEmpty()) seenTurning = true;
        }
    });
    sampler.start(20);
    ScreenHost* host = NSServer::getRootController();
    // The callback uses the test's locals by reference and holds the exchange open until the
    // sampler reports success. The sampler can only do so if the main loop keeps running
    // meanwhile.
    host->runExchange([&] {
        host->showWaitLogo();
        host->showAyncStyle(QStringLiteral("网络连接失败"));
        QElapsedTimer t;
        t.start();
        while (!seenTurning && t.elapsed() < 60000) sleepMs(10);
        host->releaseWaitLogo();
    });
    sampler.stop();
    settle();
    EXPECT_TRUE(seenTurning) << "toast and turning wheel seen during the exchange";
    EXPECT_EQ(toastSeen, QStringLiteral("网络连接失败"));
    EXPECT_EQ(qtHost->waitLogo().progressInd(), nullptr);
    // style() still gives the text handed to showAyncStyle() after the exchange is over.
    EXPECT_EQ(qtHost->toast().style(), QStringLiteral("网络连接失败"));
}

TEST_F(ToastTest, AlertAndSoundFromAnotherThread) {
    const QString wav = NSServer::getSkinsPath() + QStringLiteral("/SEND.WAV");
    // The length is explicit because the header contains zero bytes: 4 + 4 + 8 = 16. Read as a C
    // string it would end after five characters.
    QByteArray bytes("RIFF\x24\0\0\0WAVEfmt ", 16);
    testutil::writeFile(wav, bytes + QByteArray(40, '\0'));
    bool played = false;
    // The main thread sits in join() meanwhile, so neither call may wait for the main loop; the
    // alert is looked for only after settle(). Joining also makes the plain bool readable
    // afterwards.
    std::thread t([&] {
        NSServer::getRootController()->showAlert(QStringLiteral("提示"), QStringLiteral("服务器错误"),
                                                 QStringLiteral("确定"));
        played = NSServer().playSound(QStringLiteral("SEND"));
    });
    t.join();
    EXPECT_TRUE(played);
    settle();
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(AlertView::openAlerts().first()->message(), QStringLiteral("服务器错误"));
    EXPECT_EQ(AlertView::openAlerts().first()->parentWidget(), root.get());
    EXPECT_EQ(SoundPlayer::recorded().last(), wav);
    AlertView::openAlerts().first()->pressButton(0);
    settle();
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());

    qtHost->setIdleTimerDisabled(true);
    EXPECT_TRUE(IdleTimer::isDisabled());
    qtHost->setIdleTimerDisabled(false);
    EXPECT_FALSE(IdleTimer::isDisabled());
}

TEST_F(ToastTest, Screenshots) {
    for (bool landscape : {true, false}) {
        stand(landscape);
        toast().showMessage(QStringLiteral("网络连接失败"));
        qtHost->waitLogo().showWaitLogo();
        settle();
        testutil::expectPlaced(qtHost->waitLogo().progressInd(), root.get(), aboveMiddle(QSize(32, 32)));
        shot(QStringLiteral("toast-busy"), shown(), QRect((s_width - 300) / 2, 10, 300, 100));
        // Both are removed before the next round, so each orientation places a new toast and a new
        // indicator.
        toast().clearShow();
        qtHost->waitLogo().releaseWaitLogo();
        settle();
    }
    // The longest notice the quick controls give (a set's dish is taken off
    // in the order list only), whole in each language.
    for (const QString& lang : testlang::all()) {
        testlang::use(lang);
        for (bool landscape : {true, false}) {
            stand(landscape);
            // Looked up after testlang::use(), so the notice comes in the language of this round.
            toast().showMessage(langText("selectcaip6"));
            settle();
            layoutcheck::expectTidy(shown(), QStringLiteral("the set's dish notice"));
            shot(QStringLiteral("toast-set-dish-") + testlang::name(lang), shown(),
                 QRect((s_width - 300) / 2, 10, 300, 100));
            toast().clearShow();
            settle();
        }
    }
}
