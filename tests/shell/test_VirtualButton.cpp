/*
 * Checks how VirtualButton tests points, swaps its images, draws its label, and copies and
 * destroys itself. The fixture stores two skin files, each of a single colour, and puts buttons on
 * a 400 by 300 view. A test presses and releases through onButtonDown() and onButtonUp() with
 * points in that view's coordinates, then reads one pixel to learn which image is showing.
 * QPointer guards tell which widgets a button deletes and which it leaves behind.
 */
#include "FitLabel.h"
#include "ImageView.h"
#include "PlatformFont.h"
#include "ShellTest.h"
#include "VirtualButton.h"

#include <QLabel>

namespace {

class ButtonTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        view = new QWidget(root.get());
        view->setGeometry(0, 0, 400, 300);
        view->show();
        // Stored under capital names, while the tests ask for them in lower case.
        up = skinImage(QStringLiteral("BTN.PNG"), Qt::darkGreen);
        down = skinImage(QStringLiteral("BTN_D.PNG"), Qt::darkRed);
    }
    // A skin file of one colour; answers that colour's pixel.
    QRgb skinImage(const QString& name, Qt::GlobalColor color) {
        QPixmap pix(10, 10);
        pix.fill(color);
        EXPECT_TRUE(pix.save(NSServer::getSkinsPath() + QStringLiteral("/") + name));
        return QColor(color).rgb();
    }
    // Gives 0 when there is no image view or no image. The skin colours are opaque, so their
    // pixels have alpha 255 and cannot be mistaken for 0.
    static QRgb shows(const VirtualButton& b) {
        if (!b.imageView() || !b.imageView()->hasImage()) return 0;
        return b.imageView()->image().toImage().pixel(0, 0);
    }
    std::unique_ptr<VirtualButton> skinned(const QString& upName, const QString& downName) {
        auto b = std::make_unique<VirtualButton>();
        // Set before create(), so that the normal image is already looked up among the skin files
        // and not among the resources.
        b->setIsResImage(false);
        b->create(view, QRectF(10, 20, 100, 50), upName, downName);
        return b;
    }
    QWidget* view = nullptr;
    QRgb up = 0, down = 0;
};

} // namespace

TEST_F(ButtonTest, PointsOnTheBorderAreOutside) {
    auto b = skinned(QStringLiteral("btn.png"), QStringLiteral("btn_d.png"));
    struct Case {
        QPointF p;
        bool inside;
    };
    // The button covers x from 10 to 110 and y from 20 to 70, and the border lines themselves do
    // not count: (10, 40) misses while (10.01, 40) hits.
    const Case cases[] = {
        {{10, 40}, false},   {{110, 40}, false},    {{50, 20}, false},     {{50, 70}, false},
        {{10, 70}, false},   {{9, 40}, false},      {{10.01, 40}, true},   {{109.9, 69.9}, true},
        {{11, 21}, true},    {{60, 45}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b->onButtonDown(c.p, view), c.inside) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(shows(*b), c.inside ? down : up) << "a press outside changes no image";
        // Brings the normal image back, so that the next case starts from it; the check for points
        // outside relies on that.
        b->showButtonUp(view);
        EXPECT_EQ(b->onButtonUp(c.p, view), c.inside);
    }
}

TEST_F(ButtonTest, PressAndReleaseSwapTheImages) {
    auto b = skinned(QStringLiteral("btn.png"), QStringLiteral("btn_d.png"));
    EXPECT_EQ(b->imageView()->parentWidget(), view);
    EXPECT_EQ(b->imageView()->geometry(), QRect(10, 20, 100, 50));
    EXPECT_EQ(shows(*b), up) << "lower-case names are looked up in capitals";
    EXPECT_TRUE(b->onButtonDown({50, 40}, view));
    EXPECT_EQ(shows(*b), down);
    // The false answer comes with an unchanged image, so the pressed look lasts until a release
    // inside or a call of showButtonUp().
    EXPECT_FALSE(b->onButtonUp({300, 200}, view));
    EXPECT_EQ(shows(*b), down) << "released elsewhere: still pressed";
    EXPECT_TRUE(b->onButtonUp({50, 40}, view));
    EXPECT_EQ(shows(*b), up);
    EXPECT_EQ(b->supView(), view);
}

// Three kinds of absent pressed image end differently: an empty name and a missing resource blank
// the button, a missing skin file leaves the normal image. In each case the press itself still
// counts as a hit.
TEST_F(ButtonTest, MissingPressedImages) {
    auto noPressed = skinned(QStringLiteral("btn.png"), QString());
    EXPECT_TRUE(noPressed->onButtonDown({50, 40}, view));
    EXPECT_EQ(shows(*noPressed), 0u) << "an empty pressed name shows nothing";
    EXPECT_TRUE(noPressed->onButtonUp({50, 40}, view));
    EXPECT_EQ(shows(*noPressed), up);

    auto missingSkin = skinned(QStringLiteral("btn.png"), QStringLiteral("gone.png"));
    EXPECT_TRUE(missingSkin->onButtonDown({50, 40}, view));
    EXPECT_EQ(shows(*missingSkin), up) << "a missing skin file keeps the image";

    auto missingResource = skinned(QStringLiteral("btn.png"), QStringLiteral("no-such-resource.png"));
    // Switched only after create(), so the normal image came from the skin and just the pressed
    // one is sought among the resources.
    missingResource->setIsResImage(true);
    EXPECT_TRUE(missingResource->onButtonDown({50, 40}, view));
    EXPECT_EQ(shows(*missingResource), 0u) << "a missing resource blanks the button";
}

TEST_F(ButtonTest, SkinNamesThatAreNoPlainFileNameAreNotLookedUp) {
    // The file really exists one folder above the skins. Following the path would show blue, so
    // the unchanged normal image proves that the name was turned down.
    skinImage(QStringLiteral("../OUTSIDE.PNG"), Qt::blue);
    auto b = skinned(QStringLiteral("btn.png"), QStringLiteral("../outside.png"));
    EXPECT_TRUE(b->onButtonDown({50, 40}, view));
    EXPECT_EQ(shows(*b), up);
}

TEST_F(ButtonTest, StoredLabelIsDrawnOnlyWhenAskedFor) {
    auto b = skinned(QStringLiteral("btn.png"), QString());
    // Without a view the text, colour and font are only kept; the later call with an empty text
    // and a view draws them.
    b->setText(QStringLiteral("宫保鸡丁"), QColor(Qt::white), PlatformFont::boldSystem(18));
    EXPECT_EQ(b->ladel(), nullptr) << "storing draws nothing";

    VirtualButton plain;
    plain.setLocation(QRectF(10, 100, 100, 40));
    // Given a view, the text is drawn at once and not stored, which is why the empty call below
    // finds nothing to draw and leaves this label alone.
    plain.setText(QStringLiteral("现有"), QColor(Qt::black), PlatformFont::system(16), view);
    QLabel* existing = plain.ladel();
    plain.setText(QString(), QColor(), std::nullopt, view);
    EXPECT_EQ(plain.ladel(), existing) << "nothing stored: the label stays";
    EXPECT_EQ(existing->text(), QStringLiteral("现有"));

    b->setText(QString(), QColor(), std::nullopt, view);
    ASSERT_NE(b->ladel(), nullptr);
    EXPECT_EQ(b->ladel()->text(), QStringLiteral("宫保鸡丁"));
    EXPECT_EQ(b->ladel()->geometry(), QRect(10, 20, 100, 50));
    EXPECT_EQ(b->ladel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(b->ladel()->parentWidget(), view);

    b->setText(QStringLiteral("沽清"), QColor(Qt::white), QColor(Qt::red), QSizeF(40, 20),
               PlatformFont::boldSystem(12), view);
    // This overload takes its own size: the label keeps the button's corner (10, 20) but is 40 by
    // 20 instead of 100 by 50.
    EXPECT_EQ(b->ladel()->geometry(), QRect(10, 20, 40, 20));
    EXPECT_TRUE(b->ladel()->autoFillBackground());
    // One label belongs to `plain` and one to `b`. The count is taken without settling, so the
    // replaced label must be gone at once.
    EXPECT_EQ(view->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).size(), 2) << "the old label was replaced";
    b->removeText();
    EXPECT_EQ(b->ladel(), nullptr);
    // Removing again with no label left must do nothing.
    b->removeText();
}

TEST_F(ButtonTest, LabelStaysReadableOverANewPressedImage) {
    VirtualButton b;
    b.setIsResImage(false);
    // With no normal image the image view first appears on the press, after the label, and would
    // cover it. The button therefore puts a copy of the label inside the image view.
    b.create(view, QRectF(10, 20, 100, 50), QString(), QStringLiteral("btn_d.png"));
    EXPECT_EQ(b.imageView(), nullptr) << "no normal image: no image view yet";
    b.setText(QStringLiteral("确定"), QColor(Qt::white), PlatformFont::boldSystem(19), view);
    EXPECT_TRUE(b.onButtonDown({50, 40}, view));
    ASSERT_NE(b.imageView(), nullptr);
    const QList<QLabel*> copies = b.imageView()->findChildren<QLabel*>();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0]->text(), QStringLiteral("确定"));
    // Relative to the image view, so the copy starts at (0, 0) although the button lies at (10,
    // 20).
    EXPECT_EQ(copies[0]->geometry(), QRect(0, 0, 100, 50));
}

TEST_F(ButtonTest, LongLabelsKeepThreeLines) {
    VirtualButton b;
    b.setLocation(QRectF(0, 0, 90, 120));
    // At size 16 a width of 90 holds about five characters, so these 29 would need about six
    // lines. The text is cut to three, and the last one ends in U+2026, the ellipsis.
    b.setText(QStringLiteral("特别推荐的本店招牌菜品今日八折优惠欢迎品尝另有多种小菜可选"), QColor(Qt::black),
              PlatformFont::system(16), view);
    auto* label = qobject_cast<FitLabel*>(b.ladel());
    ASSERT_TRUE(label);
    const QList<TextFit::Line> lines = label->shownTexts().constFirst().lines;
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().text.endsWith(QChar(0x2026)));
}

TEST_F(ButtonTest, CopyShowsNothingUntilPressed) {
    auto b = skinned(QStringLiteral("btn.png"), QStringLiteral("btn_d.png"));
    b->setFunc(QStringLiteral("Run(12)"));
    b->setM_tag(5);
    b->setText(QStringLiteral("菜单"), QColor(Qt::black), PlatformFont::system(16));
    // The copy takes over the pressed image's name, function, place, tag and image source, but not
    // the normal image's name, the stored text or any widget.
    std::unique_ptr<VirtualButton> c = VirtualButton::copyButton(*b);
    EXPECT_EQ(c->downImageView(), QStringLiteral("btn_d.png"));
    EXPECT_EQ(c->func(), QStringLiteral("Run(12)"));
    EXPECT_FALSE(c->isResImage());
    EXPECT_EQ(c->location(), QRectF(10, 20, 100, 50));
    EXPECT_EQ(c->m_tag(), 5);
    EXPECT_TRUE(c->upImageView().isEmpty());
    EXPECT_TRUE(c->ladeltext().isEmpty());
    EXPECT_EQ(c->imageView(), nullptr);
    EXPECT_EQ(c->ladel(), nullptr);
    c->showButtonUp(view);
    EXPECT_EQ(c->imageView(), nullptr);
    EXPECT_TRUE(c->onButtonDown({50, 40}, view));
    EXPECT_EQ(shows(*c), down);
    EXPECT_TRUE(c->onButtonUp({50, 40}, view));
    // With no normal image to return to, a release leaves the copy blank again.
    EXPECT_EQ(shows(*c), 0u);
}

TEST_F(ButtonTest, UnShowThenShowMakesANewImageViewWhereAsked) {
    auto b = skinned(QStringLiteral("btn.png"), QString());
    auto* badge = new QLabel(QStringLiteral("2"), view);
    b->setQuickCaipView(badge);
    QPointer<ImageView> old = b->imageView();
    QPointer<QLabel> badgeGuard = badge;
    // Deletes the image view and the badge immediately, with no settling needed, but keeps the
    // image names so that the button can be shown again.
    b->unShowButton();
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(badgeGuard.isNull());
    EXPECT_EQ(b->imageView(), nullptr);
    // Declared after `b`, so it is destroyed first and takes the new image view with it; the
    // button's destructor then runs with its image already gone.
    QWidget other(root.get());
    b->showButtonUp(&other);
    ASSERT_NE(b->imageView(), nullptr);
    EXPECT_EQ(b->imageView()->parentWidget(), &other);
    EXPECT_EQ(shows(*b), up);
}

TEST_F(ButtonTest, DestroyingTheButtonLeavesOnlyItsLabel) {
    auto b = skinned(QStringLiteral("btn.png"), QString());
    b->setText(QStringLiteral("留下"), QColor(Qt::black), PlatformFont::system(16), view);
    QPointer<ImageView> image = b->imageView();
    QPointer<QLabel> label = b->ladel();
    QPointer<QWidget> badge = new QWidget(view);
    b->setQuickCaipView(badge);
    // The image view and the badge handed to setQuickCaipView() go with the button. The label
    // stays with its parent view, so whoever wants it gone calls removeText() first.
    b.reset();
    EXPECT_TRUE(image.isNull());
    EXPECT_TRUE(badge.isNull());
    EXPECT_FALSE(label.isNull());
}
