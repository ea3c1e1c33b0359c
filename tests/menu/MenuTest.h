/*
 * Builds the ground a menu test stands on and the helpers it drives the screen with. SetUp
 * launches the terminal and points the static NSServer settings at a loopback UDP socket, so what
 * the screen sends there can be read back through notices(). useMenu hands a small database to
 * NSServer, and open starts the screen and switches its display mode. The helpers that work the
 * screen end in settle(), so a test can look at the result at once.
 */
#pragma once
// The menu screen as a guest meets it: the terminal launched on a fresh
// documents folder, an open table whose screen notices arrive at a socket of
// the test, and menus made to measure.

#include "AlertView.h"
#include "AppTest.h"
#include "ImageButton.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSEncDec.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "UICplbViewController.h"
#include "UISelectCaipViewController.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkDatagram>
#include <QUdpSocket>

class MenuTest : public AppTest {
protected:
    void SetUp() override {
        // The base set-up and the launch come first, so the address, port and desk set below are
        // not overwritten by them.
        AppTest::SetUp();
        launch();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        // Port 0 lets the system pick a free port, so localPort() is known only after the bind. A
        // failed assertion here keeps the test body from running.
        ASSERT_TRUE(m_udp.bind(QHostAddress::LocalHost, 0));
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(m_udp.localPort());
        auto desk = std::make_shared<NSDeskClass>();
        desk->m_strDeskID = QStringLiteral("A01");
        NSServer::setNowDesk(desk);
    }
    void TearDown() override {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        AppTest::TearDown();
    }

    static CaipPtr dish(const QString& id, const QString& name, const QString& price = QStringLiteral("28")) {
        auto c = std::make_shared<NSCaipClass>();
        c->m_strID = id;
        c->m_strName = name;
        c->m_strName2 = QStringLiteral("Dish ") + id;
        c->m_strPrice = price;
        c->m_strDanw = QStringLiteral("份");
        c->m_strCategory = QStringLiteral("1");
        return c;
    }
    // A one-level menu: category "1" 凉菜 with `dishes` dishes 1001.., category "2" 热菜 with one.
    std::shared_ptr<NSCaipDBClass> useMenu(int dishes) {
        auto db = std::make_shared<NSCaipDBClass>();
        db->isOneLevel = true;
        auto cat = [&](const QString& id, const QString& name) {
            auto r = std::make_shared<NSCplbClass>();
            r->m_strUid = id;
            r->m_strCtname = name;
            r->m_strCtparentid = id;
            auto n = std::make_shared<NSCplbTreeClass>(r);
            db->rootCplbTrees << n;
            return n;
        };
        CplbTreePtr first = cat(QStringLiteral("1"), QStringLiteral("凉菜"));
        CplbTreePtr second = cat(QStringLiteral("2"), QStringLiteral("热菜"));
        // With 3 dishes the ids run 1001 to 1003 and the names end in 1 to 3; with 0 the first
        // category stays empty. Up to 1000 dishes keep clear of id 2001 used below.
        for (int i = 0; i < dishes; ++i) {
            CaipPtr c = dish(QString::number(1001 + i), QStringLiteral("凉拌菜%1").arg(i + 1));
            // The flat list and the category share one object, so a test that changes a dish
            // changes it in both.
            db->m_CaipArray << c;
            first->caips << c;
        }
        CaipPtr hot = dish(QStringLiteral("2001"), QStringLiteral("宫保鸡丁"));
        db->m_CaipArray << hot;
        second->caips << hot;
        db->m_SellOut = std::make_shared<NSATreeClass>();
        db->m_SellOut->m_length = 0;
        NSServer::setCaipDB(db);
        return db;
    }
    // Opens the menu in the orientation and display mode.
    UISelectCaipViewController* open(bool landscape, int mode = 1) {
        stand(landscape);
        QTest::qWait(50); // the rotation's own queued work
        root()->begin();
        settle();
        UISelectCaipViewController* s = root()->selectCaipViewController();
        // ASSERT_TRUE needs a void function, so a missing screen is recorded here and the caller
        // gets null.
        EXPECT_TRUE(s);
        if (!s) return nullptr;
        // Indexed by mode, with a filler at 0: mode 3 clicks "bt_list". Only 1 to 3 are valid, and
        // mode 1 clicks nothing.
        const char* names[] = {"", "bt_liut", "bt_testL", "bt_list"};
        if (mode != 1) QTest::mouseClick(s->button(names[mode]), Qt::LeftButton);
        settle();
        return s;
    }
    // Screen notices that arrived since the last call, "screen:desk:detail".
    QStringList notices() {
        QStringList got;
        settle();
        // Drains the socket, so tests can call this once beforehand to discard earlier notices.
        while (m_udp.hasPendingDatagrams()) {
            QByteArray d = m_udp.receiveDatagram().data();
            QStringDecoder gb("GB18030");
            QString text = gb(d);
            // Drops the first and last character that frame the notice: a text of 12 characters
            // yields the 10 between.
            got << text.mid(1, text.size() - 2);
        }
        return got;
    }
    // A thumbnail in the picture folder as the sync stores it.
    static void writeThumbnail(const QString& id, QSize size, QColor color = QColor(200, 120, 60)) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // Only the first 1024 bytes go through the cipher; a 1500-byte PNG keeps its last 476 as
        // they are, and a shorter one is transformed whole.
        const QByteArray stored = NSEncDec().Decrypt(png.left(1024), QByteArrayLiteral("null")) + png.mid(1024);
        QDir().mkpath(NSServer::getCaippicPath());
        QFile f(NSServer::getCaippicPath() + QLatin1Char('/') + id + QStringLiteral("T.BMP"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stored);
    }
    void tap(QAbstractButton* b) {
        // A null button ends only this helper; the calling test runs on with the failure recorded.
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    static DishPtr line(const QString& id, float qty, int state = NSDishClass::kStateNew) {
        auto d = std::make_shared<NSDishClass>();
        d->setM_strCaipID(id);
        d->m_strCaipName = id;
        d->m_fQuantity = qty;
        d->m_iState = state;
        d->m_struid = QStringLiteral("-1");
        return d;
    }
    void menuShot(const QString& name) { testutil::shot(root(), QStringLiteral("menu"), name); }

    QUdpSocket m_udp;
};
