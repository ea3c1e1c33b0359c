/*
 * Drives a scroll view and a zooming picture view with made-up mouse, wheel and touch input, then
 * compares their signals, offsets and geometry with worked-out numbers. Tests that send input show
 * the view first through showAndWait, since the events go to a native window or to what is on
 * screen; offsets, fitting and zoom set from code must hold without showing. Recorder keeps the
 * order of a scroll view's reports. drag() plays the finger and returns the longest gap between
 * its events, which the flick test needs to tell a real flick from one the machine slowed down.
 */
#include "ImageView.h"
#include "PlatformTestUtil.h"
#include "ScrollView.h"
#include "ZoomView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using platformtest::waitFor;

// Returns void because ASSERT_TRUE requires it. A failure leaves only this helper, so the calling
// test carries on with the failure recorded.
void showAndWait(QWidget* w) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
}

// Everything a scroll view reports, in order.
struct Recorder {
    QStringList events;
    // Counted apart from events, since the number of scroll steps varies with timing while the
    // list of events can be compared whole.
    int scrolls = 0;
    explicit Recorder(ScrollView* v) {
        QObject::connect(v, &ScrollView::dragBegan, [this] { events << QStringLiteral("dragBegan"); });
        QObject::connect(v, &ScrollView::dragEnded, [this](bool decelerate) {
            events << (decelerate ? QStringLiteral("dragEnded(decelerate)") : QStringLiteral("dragEnded(rest)"));
        });
        QObject::connect(v, &ScrollView::decelerationEnded, [this] { events << QStringLiteral("decelerationEnded"); });
        QObject::connect(v, &ScrollView::scrolled, [this] { ++scrolls; });
    }
};

// A finger (the mouse) drawn from `from` to `to` in `steps` moves,
// `msPerStep` apart, then lifted after `holdMs` at rest. Answers the most
// time that may have passed between two of these events as the scroller
// saw them (it reads its own clock when it takes each one).
qint64 drag(QWidget* view, QPoint from, QPoint to, int steps, int msPerStep, int holdMs = 0) {
    QWindow* w = view->window()->windowHandle();
    // The events are sent to the native window, and Qt finds the widget beneath the point as it
    // does for a real mouse. Points given in the view's coordinates therefore need the view's
    // place in the window added.
    const QPoint origin = view->mapTo(view->window(), QPoint(0, 0));
    QElapsedTimer clock;
    clock.start();
    qint64 longest = 0, lastBegan = 0;
    // Measures from just before the previous event was sent to just after this one was handled,
    // which can only overstate the gap the scroller saw. If a move begins at 10 ms and the next
    // has been handled by 24 ms, the gap counts as 14.
    auto sent = [&](qint64 began) {
        longest = std::max(longest, clock.elapsed() - lastBegan);
        lastBegan = began;
    };
    QTest::mousePress(w, Qt::LeftButton, {}, origin + from);
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(msPerStep);
        const qint64 began = clock.elapsed();
        // Each point is worked out from the start, so rounding does not add up and the last move
        // lands exactly on `to`. From y 260 to 40 in 8 steps, the second move stands at 260 - 55 =
        // 205.
        QTest::mouseMove(w, origin + from + (to - from) * i / steps);
        sent(began);
    }
    // The hold falls between the last move and the release, so it is part of the time returned.
    if (holdMs > 0) QTest::qWait(holdMs);
    const qint64 began = clock.elapsed();
    QTest::mouseRelease(w, Qt::LeftButton, {}, origin + to);
    sent(began);
    return longest;
}

// A picture with features that show the zoom: sky, sun, hills and a frame.
QPixmap testPicture(QSize size) {
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(90, 150, 220));
    sky.setColorAt(1, QColor(200, 225, 250));
    p.fillRect(pm.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 205, 60));
    p.drawEllipse(QPointF(size.width() * 0.75, size.height() * 0.28), size.height() * 0.12, size.height() * 0.12);
    p.setBrush(QColor(70, 140, 80));
    p.drawEllipse(QRectF(-size.width() * 0.2, size.height() * 0.6, size.width() * 0.8, size.height() * 0.8));
    p.setBrush(QColor(50, 115, 65));
    p.drawEllipse(QRectF(size.width() * 0.35, size.height() * 0.68, size.width() * 0.9, size.height() * 0.8));
    p.setPen(QPen(Qt::white, 6));
    p.setBrush(Qt::NoBrush);
    // The 6 pixel pen is centred on the rectangle's edge; moving that edge in by 3 keeps the full
    // width of the frame inside the picture.
    p.drawRect(QRectF(pm.rect()).adjusted(3, 3, -3, -3));
    return pm;
}

} // namespace

TEST(ScrollView, FlickReportsDragThenGlide) {
    ScrollView v;
    v.resize(300, 300);
    v.setContentSize(QSize(300, 6000));
    Recorder r(&v);
    showAndWait(&v);
    // The scroller rightly takes a flick whose events came far apart for a
    // slow drag: a flick the machine held up between two events is made again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt > 0) {
            // The slow attempt may still be gliding, and a glide would overwrite the offset set
            // next. The recorder is cleared after the offset is reset, so that the reset's own
            // scroll is not counted.
            ASSERT_TRUE(waitFor([&] { return !v.isDragging() && !v.isDecelerating(); }, 60000));
            v.setContentOffset(QPoint(0, 0));
            r.events.clear();
            r.scrolls = 0;
        }
        // Moves are meant to be 10 ms apart, and an attempt counts when no gap reached 30 ms. If
        // none of the 20 does, the last one is judged as it is.
        if (drag(&v, QPoint(150, 260), QPoint(150, 40), 8, 10) < 30) break;
    }
    ASSERT_TRUE(waitFor([&] { return r.events.contains(QStringLiteral("decelerationEnded")); }, 60000))
        << r.events.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(r.events, (QStringList{QStringLiteral("dragBegan"), QStringLiteral("dragEnded(decelerate)"),
                                     QStringLiteral("decelerationEnded")}));
    // The finger travels 260 - 40 = 220 pixels, so anything beyond that came from the glide.
    EXPECT_GT(v.contentOffset().y(), 220) << "glides on past the finger's way";
    EXPECT_GT(r.scrolls, 2);
    EXPECT_FALSE(v.isDragging());
    EXPECT_FALSE(v.isDecelerating());
}

TEST(ScrollView, DragLiftedAtRestDoesNotGlide) {
    ScrollView v;
    v.resize(300, 300);
    v.setContentSize(QSize(300, 6000));
    Recorder r(&v);
    showAndWait(&v);
    // The finger rests for 400 ms before it is lifted, so no speed is left to glide with, although
    // it moved 100 pixels.
    drag(&v, QPoint(150, 200), QPoint(150, 100), 10, 30, 400);
    QTest::qWait(300);
    EXPECT_EQ(r.events, (QStringList{QStringLiteral("dragBegan"), QStringLiteral("dragEnded(rest)")}));
}

TEST(ScrollView, OffsetStaysInTheRangeInsetsIncluded) {
    ScrollView v;
    v.resize(300, 300);
    v.setContentSize(QSize(600, 1000));
    v.setContentInsets(QMargins(10, 20, 0, 30));
    showAndWait(&v);
    Recorder r(&v);
    struct Case {
        QPoint asked, expected;
    };
    // The smallest offset is minus the left and top insets, (-10, -20). The largest x is 600 + 0 -
    // 300 = 300, as the right inset is 0.
    const Case cases[] = {
        {{0, 0}, {0, 0}},          {{100, 250}, {100, 250}}, {{-500, -500}, {-10, -20}},
        {{5000, 5000}, {300, 730}}, // 1000 + 30 bottom inset - 300 high
    };
    for (const Case& c : cases) {
        v.setContentOffset(c.asked);
        EXPECT_EQ(v.contentOffset(), c.expected) << c.asked.x() << "," << c.asked.y();
    }
    EXPECT_GT(r.scrolls, 0) << "offsets set from code report the scroll too";
    // The offset is still (300, 730) from the last case, yet the geometry shows only the left and
    // top insets: scrolling does not alter the content view's place in its parent.
    EXPECT_EQ(v.contentView()->geometry(), QRect(10, 20, 600, 1000));
    v.setContentOffset(QPoint(0, 100), true); // instant in tests
    EXPECT_EQ(v.contentOffset(), QPoint(0, 100));
}

TEST(ScrollView, OffsetSetBeforeShowingHolds) {
    ScrollView v;
    v.resize(300, 300);
    v.setContentSize(QSize(300, 1000));
    // At most 1000 - 300 = 700 is allowed, so 400 must be kept as it is, although the view has
    // never been laid out on a screen.
    v.setContentOffset(QPoint(0, 400));
    EXPECT_EQ(v.contentOffset(), QPoint(0, 400));
}

TEST(ScrollView, RowOfButtonsLaysOutAndReplacesItself) {
    ScrollView v;
    v.resize(400, 60);
    showAndWait(&v);
    // A QPointer turns null when its button is deleted, which is how the end of this test sees
    // which buttons are gone.
    QList<QPointer<QPushButton>> first;
    QList<QWidget*> items;
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(QString::number(i));
        first << b;
        items << b;
    }
    // 130 is the distance from one button's start to the next, and 60 the content's size across
    // the row: five buttons make 5 × 130 = 650 wide, and the fourth starts at 3 × 130 = 390 with
    // its own size of 105 by 50.
    v.setRow(items, Qt::Horizontal, 130, QSize(105, 50), 60);
    EXPECT_EQ(v.contentSize(), QSize(650, 60));
    EXPECT_EQ(first[3]->geometry(), QRect(390, 0, 105, 50));
    EXPECT_EQ(first[3]->parentWidget(), v.contentView());

    // The button pressed builds a new row without itself: it goes only later.
    int clicked = -1;
    for (int i = 0; i < 5; ++i)
        QObject::connect(first[i], &QPushButton::clicked, [&, i] {
            clicked = i;
            // Button 1 is still sending its clicked signal while this replaces the row, so
            // deleting it on the spot would pull it away beneath its own call. Button 0 is in both
            // rows and must survive the change.
            v.setRow({first[0].data()}, Qt::Vertical, 70, QSize(105, 50), 120);
        });
    QTest::mouseClick(first[1], Qt::LeftButton);
    EXPECT_EQ(clicked, 1) << "a tap on a button in the content reaches it";
    EXPECT_EQ(v.contentSize(), QSize(120, 70));
    EXPECT_EQ(v.rowItems(), QList<QWidget*>{first[0].data()});
    // Delivers the postponed deletions now; they would otherwise wait for control to return to an
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first[0]);
    EXPECT_FALSE(first[1]);
    EXPECT_FALSE(first[4]);
}

TEST(ZoomView, PictureIsFittedIntoTheBox) {
    struct Case {
        const char* what;
        QSize picture;
        QRect box, expected;
    };
    // Sizes and margins are cut down to whole pixels. A picture of 800 by 200 in a width of 670
    // becomes 167.5 high, so 167, with (503 - 167) / 2 = 168 above it; one of 100 by 400 becomes
    // 125.75 wide, so 125, with 272.5 cut to 272 at its left.
    const Case cases[] = {
        {"wider: full width, centred vertically", {800, 200}, {0, 0, 670, 503}, {0, 168, 670, 167}},
        {"taller: full height, centred across", {100, 400}, {0, 0, 670, 503}, {272, 0, 125, 503}},
        {"smaller: enlarged", {67, 50}, {0, 0, 670, 503}, {0, 1, 670, 500}},
        {"no picture: the whole box", {0, 0}, {0, 0, 670, 503}, {0, 0, 670, 503}},
        {"box origin kept", {100, 100}, {10, 20, 200, 100}, {60, 20, 100, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(ZoomView::aspectFit(c.picture, c.box), c.expected) << c.what;
}

TEST(ZoomView, ZoomNeverLeavesOneToTen) {
    ZoomView v;
    v.resize(400, 300);
    v.setBoxSize(QSize(400, 300));
    v.setImage(testPicture(QSize(400, 300)));
    showAndWait(&v);

    struct Case {
        qreal asked, expected;
    };
    // The cases run in order on one view. NaN is ignored and leaves the zoom as it was, so its
    // expected 10 comes from the case before it, and the closing 1.0 gives the wheel checks below
    // their starting point.
    for (const Case& c : {Case{0.5, 1.0}, Case{3.0, 3.0}, Case{25.0, 10.0}, Case{-1.0, 1.0}, Case{10.0, 10.0},
                          Case{std::nan(""), 10.0}, Case{1.0, 1.0}}) {
        v.setZoomScale(c.asked);
        EXPECT_DOUBLE_EQ(v.zoomScale(), c.expected) << "code asked " << c.asked;
    }

    QWindow* w = v.windowHandle();
    auto wheel = [&](int notches, Qt::KeyboardModifiers mods) {
        for (int i = 0; i < std::abs(notches); ++i) {
            // One event for each notch, 120 being Qt's delta for one step of an ordinary wheel; a
            // positive delta zooms in.
            QWheelEvent e(QPointF(100, 100), v.mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                          Qt::NoButton, mods, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(v.viewport(), &e);
        }
        Q_UNUSED(w);
    };
    wheel(1, Qt::ControlModifier);
    EXPECT_NEAR(v.zoomScale(), 1.2, 1e-9);
    // One notch led from 1 to 1.2. Adding 0.2 each time would reach only 7.2 after 31 notches, so
    // the limit of 10 is met only if the steps grow with the zoom.
    wheel(30, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(v.zoomScale(), 10.0);
    // The content is the box times the zoom: 400 × 10 by 300 × 10.
    EXPECT_EQ(v.contentSize(), QSize(4000, 3000));
    wheel(-40, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(v.zoomScale(), 1.0);
    wheel(3, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(v.zoomScale(), 1.0) << "a wheel without Ctrl scrolls";
}

TEST(ZoomView, PinchZoomsWithinOneToTen) {
    ZoomView v;
    v.resize(400, 300);
    v.setBoxSize(QSize(400, 300));
    v.setImage(testPicture(QSize(400, 300)));
    showAndWait(&v);
    const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
    QWindow* w = v.windowHandle();
    // Two fingers spread apart from `gap` to `gap` × `factor`.
    auto pinch = [&](qreal factor) {
        const QPoint c(200, 150);
        // This is each finger's distance from the centre, so they start 80 pixels apart. At a
        // factor of 4 they end at x 40 and 360, still inside the 400 wide view; a factor above 5
        // would take them out of it.
        const int gap = 40;
        // The sequence sends its event when the temporary dies at the end of the statement, so
        // both fingers go down in one event.
        QTest::touchEvent(w, screen.get()).press(0, c - QPoint(gap, 0)).press(1, c + QPoint(gap, 0));
        for (int i = 1; i <= 10; ++i) {
            // With a factor of 2, step 5 of 10 puts each finger 40 × 1.5 = 60 pixels from the
            // centre.
            const int d = int(gap * (1.0 + (factor - 1.0) * i / 10.0));
            QTest::touchEvent(w, screen.get()).move(0, c - QPoint(d, 0)).move(1, c + QPoint(d, 0));
            QTest::qWait(5);
        }
        const int d = int(gap * factor);
        QTest::touchEvent(w, screen.get()).release(0, c - QPoint(d, 0)).release(1, c + QPoint(d, 0));
        QTest::qWait(20);
    };
    pinch(2.0);
    // The pinch counts from the fingers' gap when the gesture is recognised,
    // a step after they went down.
    EXPECT_GT(v.zoomScale(), 1.6);
    EXPECT_LE(v.zoomScale(), 2.0);
    // Pinches build on the zoom already reached. From at most 2, one pinch by 4 gives no more than
    // 8, so a second is needed to meet the upper limit; on the way back one pinch by 0.2 brings 10
    // no lower than 2.
    pinch(4.0);
    pinch(4.0);
    EXPECT_DOUBLE_EQ(v.zoomScale(), 10.0);
    pinch(0.2);
    pinch(0.2);
    EXPECT_DOUBLE_EQ(v.zoomScale(), 1.0);
}

TEST(ZoomView, NewFrameRefitsAndKeepsTheZoom) {
    QWidget host;
    host.resize(1024, 748);
    ZoomView v(&host);
    v.setGeometry(0, 0, 700, 520);
    // The box is smaller than the view, and the picture is fitted to the box: 400 by 200 becomes
    // 670 by 335, with (503 - 335) / 2 = 84 above it.
    v.setBoxSize(QSize(670, 503));
    v.setImage(testPicture(QSize(400, 200)));
    EXPECT_EQ(v.imageView()->geometry(), QRect(0, 84, 670, 335));
    showAndWait(&host);
    v.setZoomScale(3.0);
    // Connected only after the zoom was set to 3, so the list holds just what setFrame() causes.
    QList<qreal> zooms;
    QObject::connect(&v, &ZoomView::zoomed, [&](qreal z) { zooms << z; });

    v.setFrame(QRect(0, 0, 1024, 748));
    EXPECT_DOUBLE_EQ(v.zoomScale(), 3.0);
    EXPECT_EQ(v.boxSize(), QSize(1024, 748));
    EXPECT_EQ(v.contentSize(), QSize(3072, 2244));
    // The new box fits the picture at 1024 by 512 with 118 above it, and the zoom multiplies
    // position and size alike.
    EXPECT_EQ(v.imageView()->geometry(), QRect(0, 118 * 3, 1024 * 3, 512 * 3));
    EXPECT_TRUE(zooms.isEmpty()) << "the frame changes, the zoom does not";
    v.setZoomScale(1.0);
    EXPECT_EQ(v.imageView()->geometry(), QRect(0, 118, 1024, 512));
}

TEST(ZoomView, ZoomFromCodeKeepsTheMiddleAlsoBeforeShowing) {
    ZoomView v;
    v.setFrame(QRect(0, 0, 400, 300));
    v.setImage(testPicture(QSize(400, 300)));
    v.setZoomScale(3.0);
    // The middle of the picture, (200, 150) at zoom 1, lies at (600, 450) at zoom 3. Taking off
    // half the view leaves (400, 300); at zoom 2 the same sum gives (200, 150).
    EXPECT_EQ(v.contentOffset(), QPoint(400, 300));
    showAndWait(&v);
    EXPECT_EQ(v.contentOffset(), QPoint(400, 300));
    v.setZoomScale(2.0);
    EXPECT_EQ(v.contentOffset(), QPoint(200, 150));
}

TEST(ZoomView, TapIsReportedWithItsCountAndDragIsNot) {
    ZoomView v;
    v.resize(400, 300);
    v.setBoxSize(QSize(400, 300));
    v.setImage(testPicture(QSize(400, 300)));
    // Zoomed in so that the content exceeds the view and the drag at the end has somewhere to pan.
    v.setZoomScale(4.0);
    showAndWait(&v);
    QList<int> taps;
    QObject::connect(&v, &ZoomView::tapped, [&](QPointF, int n) { taps << n; });
    QTest::mouseClick(v.windowHandle(), Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseDClick(v.windowHandle(), Qt::LeftButton, {}, QPoint(200, 150));
    // The single click gives the first 1. The double click gives 1 for its first tap and then 2,
    // so whoever acts on a single tap hears of it before the double one.
    EXPECT_EQ(taps, (QList<int>{1, 1, 2}));
    taps.clear();
    const QPoint before = v.contentOffset();
    drag(&v, QPoint(300, 200), QPoint(100, 100), 10, 30, 300);
    EXPECT_TRUE(taps.isEmpty());
    EXPECT_NE(v.contentOffset(), before) << "a zoomed picture pans";
}

TEST(ZoomView, ScreenshotsOfAZoomedPicture) {
    for (const QSize size : {QSize(1024, 748), QSize(768, 1004)}) {
        QWidget window;
        window.resize(size);
        window.setStyleSheet(QStringLiteral("background: #202428;"));
        const QSize box = size.width() > size.height() ? QSize(670, 503) : QSize(721, 542);
        ZoomView v(&window);
        // Centres the box across the window: (1024 - 670) / 2 = 177 from the left in landscape, 23
        // in portrait.
        v.setFrame(QRect(QPoint((size.width() - box.width()) / 2, 60), box));
        v.setImage(testPicture(QSize(800, 500)));
        v.setZoomScale(2.0);
        showAndWait(&window);
        const bool landscape = size.width() > size.height();
        const QString path = (testutil::screenshotDir() + QStringLiteral("/platform-zoom-%1.png"))
                                 .arg(landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        EXPECT_TRUE(window.grab().save(path));
    }
}
