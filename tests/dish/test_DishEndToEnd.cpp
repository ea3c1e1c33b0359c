// The dish detail against the real restaurant-server with the demo restaurant
// synced: an add-on dish ordered with its add-ons and sent, and the demo dish
// movie played by the real player.

#include "AppTest.h"
#include "AlertView.h"
#include "CaipDetailConstants.h"
#include "DishServerTest.h"
#include "MoviePlayer.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSUserClass.h"
#include "ServerDb.h"
#include "TextUtil.h"
#include "UICaipFormViewController.h"
#include "UICaipViewController.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

class DishEndToEnd : public DishServerTest {
protected:
    void SetUp() override {
        DishServerTest::SetUp();
        start(QStringLiteral("dish-"), {"A06", "A07", "A08", "A04"});
    }
    UICaipViewController* open(const QString& id) {
        root()->showBigCaip(NSServer::getCaipDB()->GetCaipFromID(id));
        root()->showBigCaip();
        settle();
        return root()->caipViewController();
    }
};

TEST_F(DishEndToEnd, ANoodleWithBothAddOnsReachesTheBillAsOneGroup) {
    UICaipViewController* s = open(QStringLiteral("501"));
    ASSERT_TRUE(s);
    NSATreeClass& methods = *s->m_zuofs();
    ASSERT_EQ(methods.m_length, 3);
    EXPECT_EQ(methods.m_name[1], QStringLiteral("卤蛋"));
    EXPECT_EQ(methods.m_state[1], QStringLiteral("0;1")) << "a count asked for every portion";
    for (int i = 1; i <= 2; ++i) {
        // As the form does: both marked, one each.
        methods.m_uint[i] = 1;
        methods.m_str1[i] = QStringLiteral("1");
    }
    QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("bt_select")), Qt::LeftButton);
    settle();
    ASSERT_EQ(desk->m_DishList.size(), 3);
    for (const DishPtr& d : desk->m_DishList) d->m_iState = NSDishClass::kStateSending;
    ASSERT_TRUE(NSServer().addDish(*desk));
    const QStringList rows = serverdb::rows(
        server->dbPath(),
        "SELECT l.dish_id || ' ' || l.is_addon || ' ' || l.qty || ' ' || COALESCE(h.dish_id, '-') FROM line l "
        "JOIN bill b ON b.id = l.bill_id LEFT JOIN line h ON h.id = l.head_id WHERE b.id = ? ORDER BY l.id",
        {desk->m_strConsumeID});
    EXPECT_EQ(rows, (QStringList{"501 1 1.0 -", "505 1 1.0 501", "506 1 1.0 501"})) << "one head with its two add-ons";
}

TEST_F(DishEndToEnd, TheDemoMoviePlaysWithTheRealPlayer) {
    ASSERT_TRUE(QFileInfo::exists(NSServer::getCaippicPath() + QStringLiteral("/102.MP4"))) << "synced";
    UICaipViewController* s = open(QStringLiteral("102"));
    ASSERT_TRUE(s);
    QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("bt_movie")), Qt::LeftButton);
    ASSERT_TRUE(s->moviePlayer());
    MoviePlayer* player = s->moviePlayer();
    QString error;
    QObject::connect(player, &MoviePlayer::failed, [&](const QString& m) { error = m; });
    // 24 frames at 8 a second; then the screen stops it and rests.
    ASSERT_TRUE(waitFor([&] { return !s->canPlay; }, 60000));
    EXPECT_EQ(error, QString());
    EXPECT_FALSE(s->moviePlayer());
}

TEST_F(DishEndToEnd, PagingTellsTheServerWhichDishTheTableSees) {
    UICaipViewController* s = open(QStringLiteral("101"));
    ASSERT_TRUE(s);
    s->nextCaip();
    settle();
    const QString id = s->m_dish()->m_strCaipID();
    EXPECT_NE(id, QStringLiteral("101"));
    QStringList last;
    EXPECT_TRUE(waitFor(
        [&] {
            last = serverdb::rows(server->dbPath(), "SELECT screen || '|' || detail FROM screen_notice WHERE desk_id = ?",
                                  {desk->m_strDeskID});
            return last == QStringList{QStringLiteral("caipdlg|") + id};
        },
        60000))
        << qPrintable(last.join(u','));
}

// The option form on the demo restaurant: the portion factors come with the
// login, and the grouper's method price text carries its count flag.
TEST_F(DishEndToEnd, TheFormPricesPortionsAndMethodsAsTheServerSays) {
    EXPECT_FLOAT_EQ(NSServer::getFMIDSTYLE(), 1.5f) << "from the login reply";
    UICaipViewController* s = open(QStringLiteral("304"));
    ASSERT_TRUE(s);
    UICaipFormViewController* form = s->caipFormController();
    ASSERT_TRUE(form);
    const QString menuPrice = s->m_dish()->m_strPrice;
    QTest::mouseClick(form->bt_UnitsZ, Qt::LeftButton);
    settle();
    EXPECT_EQ(s->m_dish()->m_strUnits, QStringLiteral("中"));
    EXPECT_EQ(s->m_dish()->m_strPrice, TextUtil::fmtG(TextUtil::floatValue(menuPrice) * 1.5f));
    s->backTo();
    settle();

    s = open(QStringLiteral("201"));
    ASSERT_TRUE(s);
    form = s->caipFormController();
    const int braised = s->m_zuofs()->FindID(QStringLiteral("Z02"));
    ASSERT_GE(braised, 1);
    QPushButton* b = form->findChild<QPushButton*>(QStringLiteral("zuof%1").arg(braised));
    ASSERT_TRUE(b);
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
    EXPECT_EQ(form->tx_buttom->text(), QStringLiteral("活石斑鱼 1条 10元 红烧*1"));

    // Ordered and sent, the server books the line with its method.
    QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("bt_select")), Qt::LeftButton);
    settle();
    ASSERT_EQ(desk->m_DishList.size(), 1);
    for (const DishPtr& d : desk->m_DishList) d->m_iState = NSDishClass::kStateSending;
    ASSERT_TRUE(NSServer().addDish(*desk));
    EXPECT_EQ(serverdb::rows(server->dbPath(), "SELECT dish_id || ' ' || tastes FROM line WHERE bill_id = ?",
                             {desk->m_strConsumeID}),
              QStringList{"201 Z02"});
}
