/*
 * Drives whole forms as the welcome screen shows them: paging through a category, routing a touch
 * to a button or a tile, loading named pictures and changing forms. The tests write a skin, open
 * the screen, then act on the form nowForm returns. On a form, a page turn takes effect when
 * showVirtualCaips clamps the number and redraws the tiles. A form change takes the old form down
 * but leaves it a buffer screen until the page turn ends, so tests settle or wait for that buffer
 * to go. NSServer and Animator hold state that outlasts a screen.
 */
#include "SkinTest.h"

#include "Animator.h"
#include "ImageView.h"
#include "SkinConstants.h"
#include "VirtualButton.h"
#include "VirtualCaipShow.h"

#include <QLabel>
#include <QPointer>
#include <QStringDecoder>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Four tiles in a 2 x 2 grid (pictures 100 x 80, names and prices below)
// over category `category`, and a button over the first tile's picture.
QString tileForm(int number, const QString& category, bool withButton = false) {
    QString xml = QStringLiteral("<Form%1 noState='1'><CategoryId>%2</CategoryId><Skin>back%1.png</Skin>").arg(number).arg(category);
    for (int j = 1; j <= 4; ++j) {
        // Odd tiles stand on the left and the first two on top: tile 2 gets (400, 100) and tile 3
        // (100, 400).
        const int x = j % 2 ? 100 : 400, y = j <= 2 ? 100 : 400;
        xml += QStringLiteral("<CaipImage%1 isShowBig='0' rect='%2,%3,%4,%5'/>").arg(j).arg(x).arg(y).arg(x + 100).arg(y + 80);
        xml += QStringLiteral("<CaipName%1 rect='%2,%3,%4,%5' size='9'/>").arg(j).arg(x).arg(y + 90).arg(x + 200).arg(y + 120);
        xml += QStringLiteral("<CaipPrice%1 rect='%2,%3,%4,%5' size='8'/>").arg(j).arg(x).arg(y + 120).arg(x + 200).arg(y + 150);
    }
    // The button spans 90 to 150 both ways and tile 1's picture 100 to 200 by 100 to 180, so (120,
    // 120) lies in both and (180, 170) in the picture alone.
    if (withButton) xml += QStringLiteral("<Button1><Func>CheckList</Func><Rect>90,90,150,150</Rect></Button1>");
    return xml + QStringLiteral("</Form%1>").arg(number);
}

// tile counts from 0 here. A missing label gives (none), which keeps it apart from a label that is
// there but empty, as on an unused tile.
QString tileName(const VirtualForm& f, int tile) {
    const QLabel* l = f.virtualCaipShows()[tile]->caipName();
    return l ? l->text() : QStringLiteral("(none)");
}

// A UDP socket on a free loopback port that the screen notice is sent to.
class NoticeListener {
public:
    NoticeListener() {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        // The zeroed address leaves the port at 0, which makes bind pick a free one; getsockname
        // then reads back the number that the test passes to setPort.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~NoticeListener() { ::close(m_fd); }
    int port() const { return m_port; }
    // The next datagram as text, or "" after two seconds.
    QString next() {
        pollfd p{m_fd, POLLIN, 0};
        // A datagram that never comes ends in an empty string after the wait, so a missing notice
        // fails the comparison instead of blocking in recv.
        if (::poll(&p, 1, 2000) != 1) return QString();
        char buf[512];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        QStringDecoder gb18030("GB18030");
        return n > 0 ? gb18030.decode(QByteArray(buf, int(n))) : QString();
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace

using Forms = SkinTest;

TEST_F(Forms, TilesPageThroughTheCategoryAndStopAtEitherEnd) {
    writeSkin(QStringLiteral("INTERFACE.XML"),
              doc(QStringLiteral("<FormCnt>3</FormCnt>") + tileForm(1, QStringLiteral("1")) + tileForm(2, QStringLiteral("2")) +
                  tileForm(3, QStringLiteral("3"))));
    auto w = welcome();
    VirtualForm* f = w->nowForm();
    ASSERT_TRUE(f);
    ASSERT_EQ(f->virtualCaipShows().size(), 4u);
    EXPECT_EQ(f->pagenumsize(), 3) << "9 dishes on 4 tiles";
    EXPECT_EQ(tileName(*f, 0), QStringLiteral("红烧肉"));
    EXPECT_EQ(f->virtualCaipShows()[0]->caipPrice()->text(), QStringLiteral("20元/份"));

    // From page 0 this asks for the page before it; showVirtualCaips refuses, answers false and
    // leaves the number at 0.
    f->virtualLastPage();
    EXPECT_FALSE(f->showVirtualCaips());
    EXPECT_EQ(f->pagenum(), 0);
    f->virtualNextPage();
    EXPECT_TRUE(f->showVirtualCaips());
    f->virtualNextPage();
    EXPECT_TRUE(f->showVirtualCaips());
    // Page 2 starts at dish 2 * 4 = 8, the ninth and last, so the other three tiles are emptied:
    // no name, no dish, no picture.
    EXPECT_EQ(tileName(*f, 0), QStringLiteral("牛肉面"));
    for (int t = 1; t < 4; ++t) {
        EXPECT_EQ(tileName(*f, t), QString()) << t;
        EXPECT_FALSE(f->virtualCaipShows()[t]->nowcaip()) << t;
        EXPECT_FALSE(f->virtualCaipShows()[t]->caipImage()->hasImage()) << t;
    }
    testutil::shot(w.get(), QStringLiteral("skin"), QStringLiteral("partly-empty-page"));
    f->virtualNextPage();
    EXPECT_FALSE(f->showVirtualCaips()) << "past the last page";
    EXPECT_EQ(f->pagenum(), 2);
    EXPECT_EQ(tileName(*f, 0), QStringLiteral("牛肉面")) << "the tiles stay";

    VirtualForm* f2 = w->forms().value(QStringLiteral("Form2")).get();
    f->unShowForm(w.get());
    f2->showForm(w.get());
    EXPECT_EQ(f2->pagenumsize(), 2) << "8 dishes on 4 tiles";
    f2->overPageNum();
    EXPECT_TRUE(f2->showVirtualCaips());
    // overPageNum goes to the last page, 1; its fourth tile is dish 1 * 4 + 3 = 7 counted from 0,
    // the eighth.
    EXPECT_EQ(tileName(*f2, 3), QStringLiteral("海鲜8"));
    f2->unShowForm(w.get());
    EXPECT_EQ(f2->virtualCaipShows()[0]->caipName(), nullptr) << "taken down with the form";

    VirtualForm* f3 = w->forms().value(QStringLiteral("Form3")).get();
    f3->showForm(w.get());
    EXPECT_EQ(f3->pagenum(), -1) << "an empty category";
    EXPECT_EQ(tileName(*f3, 0), QString());
}

TEST_F(Forms, ATapOrdersTheDishItsPageShowsNow) {
    writeSkin(QStringLiteral("INTERFACE.XML"), doc(QStringLiteral("<FormCnt>1</FormCnt>") + tileForm(1, QStringLiteral("1"))));
    auto w = welcome();
    VirtualForm* f = w->nowForm();
    ASSERT_TRUE(f);
    const DeskPtr desk = NSServer::getNowDesk();
    const QPoint firstPicture = f->virtualCaipShows()[0]->imageFrame().center().toPoint();
    struct Step {
        bool forward;
        const char* name, *ordered;
    } steps[] = {{true, "麻婆豆腐", "4005"}, {true, "牛肉面", "4009"}, {false, "麻婆豆腐", "4005"}, {false, "红烧肉", "4001"}};
    for (const Step& step : steps) {
        // lastPage goes back one page, not to the end: from page 2 it returns to page 1, whose
        // first dish is 4005 again.
        step.forward ? w->nextPage() : w->lastPage();
        settle();
        EXPECT_EQ(tileName(*f, 0), QString::fromUtf8(step.name));
        // Emptying both lists makes the single line checked below the work of this tap alone, with
        // nothing to take off or restore from an earlier step.
        desk->m_DishList.clear();
        NSServer::getRubbishs()->clear();
        QTest::mouseClick(w.get(), Qt::LeftButton, {}, firstPicture);
        ASSERT_EQ(desk->m_DishList.size(), 1) << step.name;
        EXPECT_EQ(desk->m_DishList[0]->m_strCaipID(), QString::fromUtf8(step.ordered));
    }
}

TEST_F(Forms, NamesFromTheSkinOrTheMenuThatLeaveTheirFolderShowNoPicture) {
    // A picture beside the skin and picture folders, reached by "..", and
    // the same picture inside them.
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    // Both files really exist, so an empty picture in the second case comes from the name being
    // refused and not from a missing file. The skin writes the names in lower case and the lookup
    // still finds INSIDE.PNG.
    for (const QString& path : {docPath() + QStringLiteral("/OUTSIDE.PNG"), skinPath(QStringLiteral("INSIDE.PNG"))})
        ASSERT_TRUE(red.save(path, "PNG"));
    writeThumbnail(QStringLiteral("../OUT"), red);
    writeThumbnail(QStringLiteral("3001"), red);
    struct Case {
        const char* picture; // the form's background and the quick-select picture
        const char* dish;
        bool shown;
    } cases[] = {{"inside.png", "3001", true}, {"../outside.png", "../OUT", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // Category 3 holds the one dish.
        for (const CplbTreePtr& node : NSServer::getCaipDB()->rootCplbTrees) {
            if (node->categoryId() != QStringLiteral("3")) continue;
            auto dish = std::make_shared<NSCaipClass>();
            dish->m_strID = QString::fromUtf8(c.dish);
            dish->m_strName = QStringLiteral("红烧肉");
            dish->m_strPrice = QStringLiteral("48");
            // Replaces the category's list, so the form's single tile shows this case's dish and
            // asks for the thumbnail of its code.
            node->caips = {dish};
        }
        writeSkin(QStringLiteral("INTERFACE.XML"),
                  doc(QStringLiteral("<FormCnt>1</FormCnt><Form1 noState='1'><CategoryId>3</CategoryId><Skin>%1</Skin>"
                                     "<CaipImage1 isShowBig='0' rect='100,100,200,180'/>"
                                     "<CaipQuickSel1 skins='%1' rect='210,100,250,140'/></Form1>")
                          .arg(QString::fromUtf8(c.picture))));
        auto w = welcome();
        ASSERT_TRUE(w->nowForm());
        const VirtualCaipShow& tile = *w->nowForm()->virtualCaipShows()[0];
        EXPECT_EQ(w->imageView()->hasImage(), c.shown) << "background";
        EXPECT_EQ(tile.caipImage()->hasImage(), c.shown) << "thumbnail";
        EXPECT_EQ(!tile.caipQuickSel()->icon().isNull(), c.shown) << "quick-select picture";
    }
}

TEST_F(Forms, TouchesGoToTheFirstButtonThenToATileWhosePictureHoldsThePoint) {
    writeSkin(QStringLiteral("INTERFACE.XML"), doc(QStringLiteral("<FormCnt>1</FormCnt>") + tileForm(1, QStringLiteral("1"), true)));
    auto w = welcome();
    VirtualForm* f = w->nowForm();
    ASSERT_TRUE(f);
    const DeskPtr desk = NSServer::getNowDesk();
    const QRectF tile2 = f->virtualCaipShows()[1]->imageFrame();
    ASSERT_FALSE(tile2.isEmpty());
    // One point on each edge of the picture: a touch exactly on the border orders nothing, while
    // the centre does. QRectF's right and bottom are the true edges, 500 and 180 here.
    for (const QPointF& edge : {tile2.topLeft() + QPointF(0, 10), tile2.topLeft() + QPointF(10, 0),
                                QPointF(tile2.right(), tile2.top() + 10), QPointF(tile2.left() + 10, tile2.bottom())}) {
        f->onButtonUp(edge, w.get());
        EXPECT_TRUE(desk->m_DishList.isEmpty()) << edge.x() << "," << edge.y();
    }
    f->onButtonUp(tile2.center(), w.get());
    ASSERT_EQ(desk->m_DishList.size(), 1);
    EXPECT_EQ(desk->m_DishList[0]->m_strCaipID(), QStringLiteral("4002"));

    // The button covers the first tile's corner and takes the touch.
    f->onButtonUp(QPointF(120, 120), w.get());
    // The touch also lies in tile 1's picture; the count staying at 1 shows that the button keeps
    // it from the tile.
    EXPECT_EQ(f->funcCalls(), QStringList{QStringLiteral("CheckList")});
    EXPECT_EQ(desk->m_DishList.size(), 1);
    // Through the screen as a person touches it.
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(180, 170));
    // (180, 170) is past the button's edge at 150 but still in tile 1's picture, so this touch
    // orders.
    EXPECT_EQ(desk->m_DishList.size(), 2);
}

TEST_F(Forms, AChangeShowsTheOrientationsTwinSendsGoformAndIsRemembered) {
    const QString forms = QStringLiteral("<FormCnt>3</FormCnt><Form1><Skin>%1</Skin><Button1><Skin>b.png</Skin><Rect>10,10,60,60</Rect></Button1></Form1>"
                                         "<Form2><Skin>%2</Skin></Form2><Form3><Skin>%3</Skin></Form3>");
    writeSkin(QStringLiteral("INTERFACE.XML"), doc(forms.arg("p1", "p2", "p3")));
    writeSkin(QStringLiteral("INTERFACE2.XML"), doc(forms.arg("l1", "l2", "l3")));
    QImage b(50, 50, QImage::Format_RGB32);
    b.fill(Qt::red);
    ASSERT_TRUE(b.save(skinPath(QStringLiteral("B.PNG"))));
    NoticeListener notices;
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    NSServer::setPort(notices.port());
    auto desk = std::make_shared<NSDeskClass>();
    desk->m_strDeskID = QStringLiteral("A01");
    NSServer::setNowDesk(desk);

    auto w = welcome(true);
    VirtualForm* shown = w->nowForm();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->imageView(), QStringLiteral("l1")) << "the landscape form";
    VirtualForm* portrait3 = w->forms().value(QStringLiteral("Form3")).get();
    // The form passed in only supplies the name: in landscape the screen shows Form3 of forms2, so
    // its picture is l3 and not p3.
    shown->goForm(portrait3, true, w.get());
    ASSERT_TRUE(w->nowForm());
    EXPECT_EQ(w->nowForm()->imageView(), QStringLiteral("l3"));
    EXPECT_EQ(w->nowForm(), w->forms2().value(QStringLiteral("Form3")).get());
    EXPECT_EQ(notices.next(), QStringLiteral("<goform:A01:Form3>"));
    EXPECT_EQ(NSServer::getWelShowFormName(), QStringLiteral("Form3"));
    EXPECT_FALSE(shown->virtualButtons()[0]->imageView()) << "the old form is down";
    ASSERT_TRUE(shown->bufferController());
    // The outgoing form keeps its buffer screen while the page turns and lets go of it at the end.
    EXPECT_TRUE(testutil::waitFor([&] { return !shown->bufferController(); }, 60000)) << "the page turn ends";

    // In portrait the same name comes from the main description.
    NSServer::setIsHengB(false);
    // A landscape form is passed this time, with the orientation already switched, and the
    // portrait Form1 comes up.
    w->nowForm()->goForm(w->forms2().value(QStringLiteral("Form1")).get(), false, w.get());
    EXPECT_EQ(w->nowForm(), w->forms().value(QStringLiteral("Form1")).get());
    EXPECT_EQ(notices.next(), QStringLiteral("<goform:A01:Form1>"));
    settle();

    auto next = welcome();
    ASSERT_TRUE(next->nowForm());
    EXPECT_EQ(next->nowForm()->formName(), QStringLiteral("Form1")) << "the next home screen opens on it";
}

TEST_F(Forms, AChangeToTheFormShownKeepsItShown) {
    writeSkin(QStringLiteral("INTERFACE.XML"), doc(QStringLiteral("<FormCnt>2</FormCnt>"
        "<Form1><Button1><Skin>b.png</Skin><Text>主页</Text><Rect>10,10,60,60</Rect></Button1></Form1><Form2/>")) +
                                                   QString());
    QImage b(50, 50, QImage::Format_RGB32);
    b.fill(Qt::red);
    ASSERT_TRUE(b.save(skinPath(QStringLiteral("B.PNG"))));
    auto w = welcome();
    VirtualForm* f = w->nowForm();
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->virtualButtons()[0]->imageView());
    // The form is both outgoing and incoming, so taking the old form down must not remove what is
    // drawn for the new one.
    f->goForm(f, true, w.get());
    settle();
    EXPECT_EQ(w->nowForm(), f);
    EXPECT_TRUE(f->virtualButtons()[0]->imageView()) << "still drawn";
    EXPECT_TRUE(f->virtualButtons()[0]->ladel());
    EXPECT_FALSE(f->bufferController());

    // There and straight back before the first turn has ended.
    VirtualForm* f2 = w->forms().value(QStringLiteral("Form2")).get();
    // With instant animation the first turn could be over before the second change; real time lets
    // the two overlap.
    Animator::setInstant(false);
    f->goForm(f2, true, w.get());
    f2->goForm(f, false, w.get());
    Animator::setInstant(true);
    // Both forms were outgoing once, so both buffers have to be gone before the result is checked.
    EXPECT_TRUE(testutil::waitFor([&] { return !f->bufferController() && !f2->bufferController(); }, 60000));
    settle();
    EXPECT_EQ(w->nowForm(), f);
    EXPECT_TRUE(f->virtualButtons()[0]->imageView()) << "the end of the first turn leaves it up";
    EXPECT_TRUE(f->virtualButtons()[0]->ladel());
}

// Quitting while a form change still turns its page: the window takes down
// the home screen and the buffer of the outgoing form, each once, whichever
// order they go in.
TEST_F(Forms, QuittingDuringAFormChangeTakesEachScreenDownOnce) {
    writeSkin(QStringLiteral("INTERFACE.XML"),
              doc(QStringLiteral("<FormCnt>2</FormCnt><Form1><Button1><Text>一</Text><Rect>10,10,60,60</Rect></Button1>"
                                 "</Form1><Form2><Button1><Text>二</Text><Rect>10,10,60,60</Rect></Button1></Form2>")));
    for (bool homeFirst : {true, false}) {
        SCOPED_TRACE(homeFirst);
        auto window = std::make_unique<QWidget>();
        window->resize(768, 1004);
        auto* w = new UIWelcomeViewController(false, window.get());
        w->resize(768, 1004);
        window->show();
        settle();
        VirtualForm* f = w->nowForm();
        ASSERT_TRUE(f);
        // To the other form (the screen opens on the one shown last).
        VirtualForm* other = w->forms().value(QStringLiteral("Form1")).get();
        // A change to the form already shown gives no buffer, so the target must differ from f.
        if (other == f) other = w->forms().value(QStringLiteral("Form2")).get();
        Animator::setInstant(false);
        f->goForm(other, true, w);
        // QPointer turns null when the buffer is deleted, so it can be tested after the window is
        // gone.
        QPointer<UIWelcomeViewController> buffer = f->bufferController();
        ASSERT_TRUE(buffer);
        ASSERT_EQ(buffer->parentWidget(), window.get());
        // The window deletes its children in the order they stand.
        if (!homeFirst) {
            // Taking the screen out and putting it back moves it to the end of the window's
            // children, behind the buffer, which is then deleted first.
            w->setParent(nullptr);
            w->setParent(window.get());
        }
        window.reset();
        // The setting is global, so it goes back to instant for the next round and later tests.
        Animator::setInstant(true);
        EXPECT_FALSE(buffer);
        settle();
    }
}
