#pragma once
// The dish detail screen as a guest meets it: the terminal launched on a
// fresh documents folder, an open table "A01" whose screen notices arrive at
// a socket of the test, and a small menu made to measure:
//   101 红烧肉 48 元/份, category 1010, a picture and a description file
//   201 活石斑鱼, market price, methods Z01 清蒸 / Z02 红烧, one required
//   301 清炒时蔬 28, methods Z07 清炒 / 505 卤蛋 / Z08 蒜蓉炒 (卤蛋 is a dish)
//   501 牛肉面 32, add-ons 505 卤蛋 (a dish priced 8) / 506 加牛肉 (a dish priced 12)
//   505 卤蛋 8, 506 加牛肉 12, 801 商务套餐 88 (a set of 101 x1 and 301 x2)
// and the tastes T11 不辣, T12 微辣, T21 不要香菜.

#include "AlertView.h"
#include "AppTest.h"
#include "CaipDetailConstants.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSEncDec.h"
#include "NSLangueManager.h"
#include "UICaipFormViewController.h"
#include "UICaipViewController.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkDatagram>
#include <QPainter>
#include <QPushButton>
#include <QUdpSocket>

class DishTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        closeAlerts();
        ASSERT_TRUE(m_udp.bind(QHostAddress::LocalHost, 0));
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(m_udp.localPort());
        desk = std::make_shared<NSDeskClass>();
        desk->m_strDeskID = QStringLiteral("A01");
        NSServer::setNowDesk(desk);
        useMenu();
        // The zoomable picture unless a test fits it.
        NSServer::setisCaiph(false);
        stand(true);
    }
    void TearDown() override {
        closeAlerts();
        AppTest::TearDown();
    }
    static void closeAlerts() {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
    }

    static CaipPtr dish(const QString& id, const QString& name, const QString& price, const QString& category) {
        auto c = std::make_shared<NSCaipClass>();
        c->m_strID = id;
        c->m_strName = name;
        c->m_strName2 = QStringLiteral("Dish ") + id;
        c->m_strPrice = price;
        c->m_strDanw = QStringLiteral("份");
        c->m_strCategory = category;
        return c;
    }
    std::shared_ptr<NSCaipDBClass> useMenu() {
        db = std::make_shared<NSCaipDBClass>();
        auto add = [&](const QString& id, const QString& name, const QString& price) {
            CaipPtr c = dish(id, name, price, QStringLiteral("1010"));
            db->m_CaipArray << c;
            return c;
        };
        add("101", "红烧肉", "48");
        CaipPtr fish = add("201", "活石斑鱼", "0");
        fish->m_iPrice = 1;
        fish->m_strZuofID = QStringLiteral("Z01,Z02");
        fish->m_strZfjiag = QStringLiteral("0,10");
        fish->m_iMustzuof = 1;
        CaipPtr greens = add("301", "清炒时蔬", "28");
        greens->m_strZuofID = QStringLiteral("Z07,505,Z08");
        greens->m_strZfjiag = QStringLiteral("0,0,2");
        CaipPtr noodles = add("501", "牛肉面", "32");
        noodles->m_bAddOn = 1;
        noodles->m_strZuofID = QStringLiteral("505,506");
        noodles->m_strZfjiag = QStringLiteral("0;1,0;1");
        add("505", "卤蛋", "8");
        add("506", "加牛肉", "12");
        CaipPtr set = add("801", "商务套餐", "88");
        set->m_bisSet = 1;
        for (const auto& [id, name, method] : {std::tuple{"Z01", "清蒸", true}, {"Z02", "红烧", true},
                                               {"Z07", "清炒", true}, {"Z08", "蒜蓉炒", true}, {"505", "卤蛋", true},
                                               {"506", "加牛肉", true}, {"T11", "不辣", false}, {"T12", "微辣", false},
                                               {"T21", "不要香菜", false}}) {
            NSKouwClass k;
            k.m_strKouwid = QString::fromUtf8(id);
            k.m_strKouw = QString::fromUtf8(name);
            k.m_bZuof = method;
            db->m_KwzfArray << k;
            if (!method) db->m_kouws->AddItem(k.m_strKouwid, k.m_strKouw, QString(""));
        }
        for (const auto& [component, qty] : {std::pair{"101", "1"}, {"301", "2"}}) {
            const int row = db->m_Bom->AddChild(0, QString(""), QString::fromUtf8(qty), QString(""));
            db->m_Bom->m_str1[row] = QStringLiteral("801");
            db->m_Bom->m_str2[row] = QString::fromUtf8(component);
        }
        NSServer::setCaipDB(db);
        return db;
    }

    // Opens the detail screen the way the root does for the type.
    UICaipViewController* open(int type, const QString& id, const DishPtr& line = {}) {
        SwitchViewController* r = root();
        const CaipPtr caip = db->GetCaipFromID(id);
        switch (type) {
        case CaipDetail::kFromMenu:
            r->showBigCaip(caip);
            r->showBigCaip();
            break;
        case CaipDetail::kOrderedLine: r->modifyCaip(line); break;
        case CaipDetail::kFromHome: r->welShowBigCaip(caip); break;
        case CaipDetail::kAddToSet:
            r->bom_showBigCaip(caip);
            r->bom_showBigCaip();
            break;
        case CaipDetail::kSetComponent: r->showBigCaipForEx(line); break;
        }
        settle();
        UICaipViewController* s = type == CaipDetail::kAddToSet || type == CaipDetail::kSetComponent
                                      ? r->bom_caipViewController()
                                      : r->caipViewController();
        EXPECT_TRUE(s);
        return s;
    }
    // A line of the table, as the list would hold it.
    DishPtr tableLine(const QString& id, float qty = 1.0f) {
        auto d = std::make_shared<NSDishClass>();
        d->CopyCaip(db->GetCaipFromID(id), *NSServer::getMenuLookup());
        d->m_fQuantity = qty;
        d->m_struid = QStringLiteral("-1");
        return d;
    }

    // Marks as the option form would: a method (with its count text) or a taste.
    static void markMethod(UICaipViewController* s, const QString& id, const QString& count = QString(""),
                           int mark = 1) {
        NSATreeClass& m = *s->m_zuofs();
        const int i = m.FindID(id);
        ASSERT_GE(i, 1) << qPrintable(id);
        m.m_uint[i] = mark;
        m.m_str1[i] = count;
    }
    // The taste marks of the detail screen on top (each screen marks its own copy).
    NSATreeClass& shownTastes() const {
        UICaipViewController* s = root()->bom_caipViewController() ? root()->bom_caipViewController()
                                                                   : root()->caipViewController();
        return s ? *s->m_kouws() : *db->m_kouws;
    }
    void markTaste(const QString& id, int mark = 1) {
        NSATreeClass& t = shownTastes();
        const int i = t.FindID(id);
        ASSERT_GE(i, 1);
        t.m_uint[i] = mark;
    }
    int tasteMark(const QString& id) const { return shownTastes().m_uint[shownTastes().FindID(id)]; }

    static QPushButton* button(UICaipViewController* s, const char* name) {
        return s->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    void tap(QAbstractButton* b) {
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    // Taps `count` times in quick succession at `pos` of `w`, as one touch
    // sequence (tap counts 1, 2, 3...).
    static void taps(QWidget* w, QPoint pos, int count) {
        // Far beyond the time stamps of the real input the test also makes,
        // so no tap here counts as following one of those.
        static qint64 clock = qint64(1) << 40;
        clock += 10000;
        for (int i = 0; i < count; ++i) {
            const QPointF local(pos), global(w->mapToGlobal(pos));
            QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
            press.setTimestamp(quint64(clock + i * 60));
            QCoreApplication::sendEvent(w, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, {}, {});
            release.setTimestamp(quint64(clock + i * 60 + 20));
            QCoreApplication::sendEvent(w, &release);
        }
        settle();
    }
    // The window the root lives in, and a point of the root in it.
    QWindow* window() const { return root()->window()->windowHandle(); }
    QPoint at(QPoint p) const { return root()->mapTo(root()->window(), p); }
    // The same taps where a finger meets the root view at `pos`: on the
    // widget found there, the way a touch is delivered.
    void tapsAt(QPoint pos, int count) {
        QWidget* w = root()->childAt(pos);
        if (!w) w = root();
        taps(w, w->mapFrom(root(), pos), count);
    }
    static AlertView* lastAlert() {
        const QList<AlertView*> open = AlertView::openAlerts();
        return open.isEmpty() ? nullptr : open.last();
    }
    static QString lastMessage() { return lastAlert() ? lastAlert()->message() : QString(); }

    // Screen notices that arrived since the last call, "screen:desk:detail".
    QStringList notices() {
        QStringList got;
        settle();
        while (m_udp.hasPendingDatagrams()) {
            const QByteArray d = m_udp.receiveDatagram().data();
            QStringDecoder gb("GB18030");
            const QString text = gb(d);
            got << text.mid(1, text.size() - 2);
        }
        return got;
    }
    // A picture in the picture folder as the sync stores it (first 1024 bytes enciphered).
    static void writePicture(const QString& name, QSize size, QColor color = QColor(200, 120, 60)) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        {
            // A plate on a checked cloth: zooming shows.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            const int cell = std::max(8, size.width() / 12);
            for (int y = 0; y < size.height(); y += cell)
                for (int x = (y / cell % 2) * cell; x < size.width(); x += 2 * cell)
                    p.fillRect(x, y, cell, cell, color.lighter(125));
            p.setPen(QPen(QColor(0x5A, 0x2E, 0x1A), std::max(2, size.width() / 100)));
            p.setBrush(QColor(0xFB, 0xF6, 0xEC));
            const QRectF plate(size.width() * 0.2, size.height() * 0.15, size.width() * 0.6, size.height() * 0.7);
            p.drawEllipse(plate);
            p.setBrush(QColor(0xA0, 0x3A, 0x1E));
            p.drawEllipse(plate.adjusted(plate.width() * 0.2, plate.height() * 0.2, -plate.width() * 0.2,
                                         -plate.height() * 0.2));
        }
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        writeFile(name, NSEncDec().Decrypt(png.left(1024), QByteArrayLiteral("null")) + png.mid(1024));
    }
    static void writeFile(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(NSServer::getCaippicPath());
        QFile f(NSServer::getCaippicPath() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void dishShot(const QString& name) { testutil::shot(root(), QStringLiteral("dish"), name); }

    std::shared_ptr<NSCaipDBClass> db;
    DeskPtr desk;
    QUdpSocket m_udp;
};
