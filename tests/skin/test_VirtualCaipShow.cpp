/*
 * Checks what a dish tile shows and how a tap on it toggles one line of the current table. The
 * tests write a skin, let the welcome screen build its form from it, then tap the quick-select
 * button or call selCaip directly. A toggle puts a line into the desk's m_DishList or moves it to
 * the list getRubbishs returns, and a later toggle brings that same object back. Both lists are
 * reached through NSServer, and messages through the host's recorded toasts and alerts. The last
 * tests turn to pictures, tiles with parts left out and price texts.
 */
#include "SkinTest.h"

#include "ImageView.h"
#include "VirtualCaipShow.h"

#include <QFileInfo>
#include <QPushButton>

namespace {

// Tiles over category 4: the set 801, the sold-out 702, the plain 101.
const char kSkin[] =
    "<FormCnt>1</FormCnt><Form1 noState='1'><CategoryId>4</CategoryId>"
    "<CaipImage1 isShowBig='NO' rect='100,100,200,180'/><CaipQuickSel1 skins='quick.png' rect='210,100,250,140'/>"
    "<CaipName1 rect='100,190,300,220' size='9'/>"
    "<CaipImage2 isShowBig='NO' rect='400,100,500,180'/><CaipQuickSel2 skins='quick.png' rect='510,100,550,140'/>"
    "<CaipImage3 isShowBig='YES' rect='100,400,200,480'/><CaipQuickSel3 skins='quick.png' rect='210,400,250,440'/>"
    "<CaipName3 rect='100,490,300,520' size='9'/></Form1>";

// link becomes m_parentpos, the row of the line heading the group: a set's components carry the
// row of the set, and a plain line its own row. In these tests a set line has both flags true and
// its components have only exp.
DishPtr line(const QString& id, bool set, bool exp, int link) {
    auto d = std::make_shared<NSDishClass>();
    d->setM_strCaipID(id);
    d->m_strCaipName = id;
    d->m_fQuantity = 1;
    d->m_bisSet = set;
    d->m_bisExp = exp;
    d->m_parentpos = link;
    return d;
}

// Writes each line as code@link, so one comparison covers the order of the lines and their links;
// 801@2 is dish 801 linked to row 2.
QStringList ids(const QList<DishPtr>& lines) {
    QStringList out;
    for (const DishPtr& d : lines) out << QStringLiteral("%1@%2").arg(d->m_strCaipID()).arg(d->m_parentpos);
    return out;
}

} // namespace

class Tiles : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        // The skin has to be on disk before welcome() builds the screen, because the form and its
        // tiles come from it.
        writeSkin(QStringLiteral("INTERFACE.XML"), doc(QString::fromUtf8(kSkin)));
        w = welcome();
        form = w->nowForm();
        ASSERT_TRUE(form);
        desk = NSServer::getNowDesk();
        file = NSServer::outDeskPath();
    }
    void tap(int tile) {
        auto* b = w->findChild<QPushButton*>(QStringLiteral("caipQuickSel%1").arg(tile));
        ASSERT_TRUE(b) << tile;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // n counts from 1 like the skin's tags, the form's list from 0: tile(3) is entry 2.
    VirtualCaipShow& tile(int n) { return *form->virtualCaipShows()[n - 1]; }

    std::unique_ptr<UIWelcomeViewController> w;
    VirtualForm* form = nullptr;
    DeskPtr desk;
    QString file;
};

TEST_F(Tiles, TheQuickSelectButtonAddsRemovesAndRestoresTheSameLine) {
    tap(3);
    ASSERT_EQ(desk->m_DishList.size(), 1);
    const DishPtr added = desk->m_DishList[0];
    EXPECT_EQ(added->m_strCaipID(), QStringLiteral("101"));
    EXPECT_FLOAT_EQ(added->m_fQuantity, 1.0f);
    EXPECT_FLOAT_EQ(added->m_fQuantity2, 0.0f);
    EXPECT_EQ(added->m_iState, 101);
    EXPECT_EQ(added->m_struid, QStringLiteral("-1"));
    EXPECT_TRUE(QFileInfo::exists(file)) << "the table is saved";

    // These edits tell a restored line from a newly made one, which would start at quantity 1.
    added->m_strKouw = QStringLiteral("少盐");
    added->m_fQuantity = 2;
    tap(3);
    EXPECT_TRUE(desk->m_DishList.isEmpty());
    ASSERT_EQ(NSServer::getRubbishs()->size(), 1);
    EXPECT_EQ(NSServer::getRubbishs()->at(0), added);

    // Drops the messages recorded so far, so the check below sees just the toast of the restore.
    host.clear();
    tap(3);
    ASSERT_EQ(desk->m_DishList.size(), 1);
    EXPECT_EQ(desk->m_DishList[0], added) << "the same line, with its options";
    EXPECT_EQ(added->m_strKouw, QStringLiteral("少盐"));
    EXPECT_FLOAT_EQ(added->m_fQuantity, 2.0f);
    EXPECT_TRUE(NSServer::getRubbishs()->isEmpty());
    EXPECT_EQ(host.toasts(), QStringList{QStringLiteral("从垃圾箱还原菜品“红烧肉”")});
}

TEST_F(Tiles, OfTwoUnsentLinesTheFirstGoes) {
    const DishPtr first = line(QStringLiteral("101"), false, false, 0);
    const DishPtr sent = line(QStringLiteral("101"), false, false, 1);
    sent->m_iState = 1;
    const DishPtr second = line(QStringLiteral("101"), false, false, 2);
    desk->m_DishList = {first, sent, second};
    tile(3).selCaip();
    // The lists compare shared pointers, not dish codes; all three lines are dish 101, so only
    // identity shows that first went and that sent, with state 1, stayed.
    EXPECT_EQ(desk->m_DishList, (QList<DishPtr>{sent, second}));
    EXPECT_EQ(*NSServer::getRubbishs(), QList<DishPtr>{first});
}

TEST_F(Tiles, ASetLeavesAndReturnsWithItsComponents) {
    const DishPtr plain = line(QStringLiteral("4002"), false, false, 0);
    desk->m_DishList = {plain, line(QStringLiteral("801"), true, true, 1), line(QStringLiteral("101"), false, true, 1),
                        line(QStringLiteral("4001"), false, true, 1)};
    tile(1).selCaip();
    EXPECT_EQ(ids(desk->m_DishList), QStringList{QStringLiteral("4002@0")});
    EXPECT_EQ(NSServer::getRubbishs()->size(), 3);
    // A new first row moves 4002 to row 1, so the set cannot return under its old link 1: it is
    // appended at row 2 and its components are relinked to 2.
    desk->m_DishList.prepend(line(QStringLiteral("4003"), false, false, 0));
    desk->RenumberParentPos();
    tile(1).selCaip();
    EXPECT_EQ(ids(desk->m_DishList), (QStringList{"4003@0", "4002@1", "801@2", "101@2", "4001@2"}));
    EXPECT_TRUE(NSServer::getRubbishs()->isEmpty());
}

TEST_F(Tiles, OfTwoSetsRemovedFromOnePlaceOnlyTheTappedOneReturns) {
    const DishPtr a = line(QStringLiteral("801"), true, true, 0);
    const DishPtr b = line(QStringLiteral("801"), true, true, 3);
    desk->m_DishList = {a, line(QStringLiteral("101"), false, true, 0), line(QStringLiteral("4001"), false, true, 0),
                        b, line(QStringLiteral("4002"), false, true, 3), line(QStringLiteral("4003"), false, true, 3)};
    tile(1).selCaip();
    // Removing a's three rows moves b from row 3 to row 0, and its links follow; after this second
    // tap all six removed lines carry link 0, so the link alone cannot say which components belong
    // to which set.
    tile(1).selCaip();
    EXPECT_TRUE(desk->m_DishList.isEmpty());
    ASSERT_EQ(NSServer::getRubbishs()->size(), 6);
    EXPECT_EQ(b->m_parentpos, 0) << "both left from the first place";

    tile(1).selCaip();
    EXPECT_EQ(ids(desk->m_DishList), (QStringList{"801@0", "101@0", "4001@0"}));
    EXPECT_EQ(desk->m_DishList[0], a);
    EXPECT_EQ(ids(*NSServer::getRubbishs()), (QStringList{"801@0", "4002@0", "4003@0"}));
}

TEST_F(Tiles, ASoldOutDishIsRefusedAndTheTableIsNotWritten) {
    tap(2);
    EXPECT_TRUE(desk->m_DishList.isEmpty());
    EXPECT_EQ(host.alerts(), QStringList{QStringLiteral("提示|该菜品已沽清，请选择其他菜品！|确定")});
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A dish the table holds only inside a set toggles a line of its own; the
// set keeps its dish.
TEST_F(Tiles, ADishInsideASetIsToggledOnALineOfItsOwn) {
    const DishPtr set = line(QStringLiteral("801"), true, true, 0),
                  inSet = line(QStringLiteral("101"), false, true, 0);
    desk->m_DishList = {set, inSet};
    tap(3);
    // The tapped dish gets a new line at row 2 linked to itself, while the 101 inside the set
    // keeps link 0.
    ASSERT_EQ(ids(desk->m_DishList), (QStringList{"801@0", "101@0", "101@2"}));
    const DishPtr own = desk->m_DishList[2];
    EXPECT_TRUE(own->isEditable());
    EXPECT_TRUE(host.toasts().isEmpty()) << qPrintable(host.toasts().join(u'|'));
    EXPECT_TRUE(QFileInfo::exists(file));
    tap(3);
    EXPECT_EQ(desk->m_DishList, (QList<DishPtr>{set, inSet}));
    EXPECT_EQ(*NSServer::getRubbishs(), QList<DishPtr>{own});
    tap(3);
    EXPECT_EQ(desk->m_DishList, (QList<DishPtr>{set, inSet, own})) << "the same line back";
    EXPECT_FLOAT_EQ(inSet->m_fQuantity, 1.0f);
}

TEST_F(Tiles, PicturesFitTheirBoxAndAMissingOneIsEmptyOverTheWholeBox) {
    // Skin rectangles give left, top, right and bottom, so 100,100,200,180 is a box 100 wide and
    // 80 high.
    EXPECT_EQ(tile(1).caipImage()->geometry(), QRect(100, 100, 100, 80));
    EXPECT_FALSE(tile(1).caipImage()->hasImage());
    EXPECT_EQ(tile(1).caipName()->text(), QStringLiteral("商务套餐"));
    EXPECT_FALSE(tile(2).caipName()) << "no name rectangle, no label";

    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    writeThumbnail(QStringLiteral("801"), wide);
    form->showVirtualCaips();
    EXPECT_TRUE(tile(1).caipImage()->hasImage());
    // The 200 x 100 picture shrinks by half to 100 x 50 to fit the width; the spare 30 of height
    // are split evenly, so the top moves from 100 to 115.
    EXPECT_EQ(tile(1).caipImage()->geometry(), QRect(100, 115, 100, 50));

    // An empty tile toggles nothing.
    form->virtualNextPage();
    form->showVirtualCaips();
    tile(1).clean();
    EXPECT_FALSE(tile(1).selCaipOK());
    EXPECT_TRUE(desk->m_DishList.isEmpty());
}

using QuickSelect = SkinTest;

TEST_F(QuickSelect, OnlyATileWithAPictureOrdersFromItsButton) {
    writeSkin(QStringLiteral("INTERFACE.XML"),
              doc(QStringLiteral("<FormCnt>1</FormCnt><Form1 noState='1'><CategoryId>1</CategoryId>"
                                 "<CaipImage1 isShowBig='0' rect='100,100,200,180'/><CaipQuickSel1 rect='210,100,250,140'/>"
                                 "<CaipName2 rect='400,190,600,220' size='9'/><CaipQuickSel2 rect='510,100,550,140'/>"
                                 "</Form1>")));
    auto w = welcome();
    const DeskPtr desk = NSServer::getNowDesk();
    // The table is not cleared between cases, so tile 2, which has a name and a button but no
    // picture, goes first while the list is still empty. Tile 1 then adds 4001.
    struct Case {
        int tile;
        QStringList ordered;
    } cases[] = {{2, {}}, {1, {QStringLiteral("4001")}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        auto* b = w->findChild<QPushButton*>(QStringLiteral("caipQuickSel%1").arg(c.tile));
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QStringList ordered;
        for (const DishPtr& line : desk->m_DishList) ordered << line->m_strCaipID();
        EXPECT_EQ(ordered, c.ordered);
    }
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("caipName2"))->text(), QStringLiteral("北京烤鸭")) << "its dish is shown";
}

// A dish priced when it is ordered (a market price, a dish typed in) reads
// 时价 on a form's tiles and on a price button, as on the menu; not "0元/份".
TEST_F(SkinTest, ADishPricedWhenOrderedShowsMarketPriceOnTheForms) {
    const auto db = NSServer::getCaipDB();
    // Entry 2 is category 3, the one the form below shows; it starts without dishes, so the four
    // added here fill its four tiles in order.
    const CplbTreePtr empty = db->rootCplbTrees.value(2);
    ASSERT_TRUE(empty);
    auto add = [&](const char* id, const char* price, int market, int custom) {
        auto c = std::make_shared<NSCaipClass>();
        c->Clear();
        c->m_strID = QString::fromLatin1(id);
        c->m_strName = QStringLiteral("菜") + c->m_strID;
        c->m_strPrice = QString::fromLatin1(price);
        c->m_strDanw = QStringLiteral("条");
        c->m_iPrice = market;
        c->m_bCustom = custom;
        c->m_strCategory = empty->categoryId();
        empty->caips << c;
        db->m_CaipArray << c;
    };
    add("201", "0", 1, 0);  // market price
    add("999", "0", 1, 1);  // typed in when ordered
    add("203", "88", 0, 0); // priced
    // A zero price alone does not give 时价: m_iPrice is 0 here, so the tile reads 0元/条.
    add("204", "0", 0, 0);  // free of charge
    QString xml = QStringLiteral("<FormCnt>1</FormCnt><Form1 noState='1'><CategoryId>3</CategoryId>");
    for (int j = 1; j <= 4; ++j)
        xml += QStringLiteral("<CaipName%1 rect='%2,100,%3,130' size='9'/><CaipPrice%1 rect='%2,140,%3,170' size='9'/>")
                   .arg(j)
                   .arg(j * 200)
                   .arg(j * 200 + 150);
    // The label text is a placeholder that the button replaces with the price of the named dish:
    // 时价 for 201, and a bare 88 for 203, without the currency and unit the tiles add.
    xml += QStringLiteral("<Button1><Text>/CAIPPRICE 201]</Text><Rect>100,300,200,340</Rect></Button1>"
                          "<Button2><Text>/CAIPPRICE 203]</Text><Rect>300,300,400,340</Rect></Button2></Form1>");
    writeSkin(QStringLiteral("INTERFACE.XML"), doc(xml));
    auto w = welcome();
    VirtualForm* form = w->nowForm();
    ASSERT_TRUE(form);
    QStringList prices;
    for (const auto& t : form->virtualCaipShows()) prices << (t->caipPrice() ? t->caipPrice()->text() : QStringLiteral("-"));
    EXPECT_EQ(prices, QStringList({"时价", "时价", "88元/条", "0元/条"}));
    QStringList buttons;
    for (const auto& b : form->virtualButtons()) buttons << (b->ladel() ? b->ladel()->text() : QStringLiteral("-"));
    EXPECT_EQ(buttons, QStringList({"时价", "88"}));
    testutil::shot(w.get(), QStringLiteral("skin"), QStringLiteral("market-price-tiles"));
}
