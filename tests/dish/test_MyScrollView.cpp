// The zoomable dish picture: its box by orientation, the fitted picture,
// zooming by taps within the limits, and frame changes that keep the zoom.

#include "DishTest.h"
#include "ImageView.h"
#include "MyScrollView.h"

class ZoomablePicture : public DishTest {
protected:
    // A picture of the given size in the picture folder; the view made over it.
    std::unique_ptr<MyScrollView> make(const QRect& frame, QSize picture) {
        // Each call overwrites the same file, so the picture must be written before the view that
        // loads it is made.
        writePicture(QStringLiteral("P.BMP"), picture);
        // The unique_ptr owns the view although it has a parent: a Qt child deleted first takes
        // itself off its parent, so it is not deleted twice.
        auto v = std::make_unique<MyScrollView>(frame, QStringLiteral("P.BMP"), root());
        v->show();
        return v;
    }
    static QRect fitted(const MyScrollView& v) { return v.imageView()->geometry(); }
};

TEST_F(ZoomablePicture, TheBoxIsTheOrientationsWhateverTheFrame) {
    for (bool landscape : {true, false}) {
        // Set before the view is made. The frame of 300 x 200 fits neither box, which shows that
        // the content size follows the orientation alone.
        NSServer::setIsHengB(landscape);
        auto v = make(QRect(0, 0, 300, 200), QSize(400, 300));
        EXPECT_EQ(v->contentSize(), landscape ? QSize(670, 503) : QSize(721, 542));
        EXPECT_FLOAT_EQ(float(v->zoomScale()), 1.0f);
    }
}

TEST_F(ZoomablePicture, ThePictureIsFittedAndCentred) {
    NSServer::setIsHengB(true);
    struct Case {
        QSize picture;
        QRect expected;
    } const cases[] = {
        {{1340, 503}, {0, 126, 670, 251}}, // wider: full width, centred vertically
        {{335, 503}, {167, 0, 335, 503}},  // taller: full height, centred horizontally
        {{67, 50}, {0, 1, 670, 500}},      // smaller: enlarged to fit
    };
    for (const Case& c : cases) {
        auto v = make(QRect(0, 0, 670, 503), c.picture);
        EXPECT_EQ(v->image().size(), c.picture);
        // 1340 x 503 is halved to 670 x 251, leaving (503 - 251) / 2 = 126 above. 335 x 503
        // already has the full height and leaves (670 - 335) / 2 = 167 at the left. 67 x 50 grows
        // tenfold to 670 x 500, leaving 1 above.
        EXPECT_EQ(fitted(*v), c.expected) << c.picture.width() << "x" << c.picture.height();
    }
}

TEST_F(ZoomablePicture, NoPictureCoversTheBoxAndStillZooms) {
    NSServer::setIsHengB(true);
    writeFile(QStringLiteral("BAD.BMP"), QByteArray(3000, 'x'));
    // One file is missing, the other exists but holds no picture; both must end in the same state.
    for (const QString& name : {QStringLiteral("NONE.BMP"), QStringLiteral("BAD.BMP")}) {
        MyScrollView v(QRect(0, 0, 670, 503), name, root());
        v.show();
        EXPECT_TRUE(v.image().isNull()) << qPrintable(name);
        EXPECT_EQ(fitted(v), QRect(0, 0, 670, 503));
        taps(v.viewport(), QPoint(100, 100), 1);
        EXPECT_FLOAT_EQ(float(v.zoomScale()), 1.2f);
    }
}

TEST_F(ZoomablePicture, TapsZoomByOnePointTwoUpToTen) {
    NSServer::setIsHengB(true);
    struct Case {
        int taps;
        float zoom;
    } const cases[] = {{1, 1.2f}, {2, 1.2f}, {3, 1.44f}};
    // The second tap of a double tap does not zoom, so two taps still give 1.2; the third counts
    // again and gives 1.2 x 1.2 = 1.44.
    for (const Case& c : cases) {
        auto v = make(QRect(0, 0, 670, 503), QSize(400, 300));
        taps(v->viewport(), QPoint(300, 200), c.taps);
        EXPECT_NEAR(v->zoomScale(), c.zoom, 1e-5) << c.taps << " taps";
    }
    auto v = make(QRect(0, 0, 670, 503), QSize(400, 300));
    v->setZoomScale(10.0);
    // Another step would make it 12, so the zoom must stop at the limit.
    taps(v->viewport(), QPoint(300, 200), 1);
    EXPECT_FLOAT_EQ(float(v->zoomScale()), 10.0f);
}

TEST_F(ZoomablePicture, AFrameChangeRefitsAndKeepsTheZoom) {
    NSServer::setIsHengB(true);
    auto v = make(QRect(0, 0, 670, 503), QSize(400, 300));
    taps(v->viewport(), QPoint(300, 200), 1);
    v->setFrame(QRect(0, 0, 1024, 748));
    EXPECT_NEAR(v->zoomScale(), 1.2, 1e-5);
    EXPECT_NEAR(v->contentSize().width(), 1024 * 1.2, 1);
    EXPECT_NEAR(v->contentSize().height(), 748 * 1.2, 1);
    // 400 x 300 in a box of 1024 x 748 is limited by the height: 748 x 4 / 3 is about 997. All
    // sizes are then multiplied by the kept zoom of 1.2, and the tolerance of 1 takes up the
    // rounding.
    EXPECT_NEAR(fitted(*v).width(), 997 * 1.2, 1) << "4:3 in the new box";
    EXPECT_NEAR(fitted(*v).height(), 748 * 1.2, 1);
}
