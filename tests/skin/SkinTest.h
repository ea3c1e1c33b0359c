/*
 * Prepares the stores that the screens read: the menu held by NSServer, and skin and picture files
 * in the folders it names. SetUp() installs the result of makeMenu(); a derived fixture can call
 * that again, extend the new database and install it instead. Skin files are written in enciphered
 * form and belong on disk before the screen that reads them is built. settle() then lets queued
 * work and deletions finish before a test looks at the outcome.
 */
#pragma once
// A fresh terminal state with a small menu of our own and helpers that
// store skin descriptions as the restaurant server ships them.

#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSEncDec.h"
#include "NSServer.h"
#include "SkinDescription.h"
#include "TestSupport.h"
#include "UIWelcomeViewController.h"
#include "VirtualForm.h"
#include "WidgetTestUtil.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QFile>
#include <memory>

class SkinTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        NSServer::setCaipDB(makeMenu());
    }
    void TearDown() override {
        // Pending deletions run while the base fixture's state still stands.
        settle();
        StateTest::TearDown();
    }

    // Categories "1" (9 dishes 4001..4009), "2" (8 dishes 5001..5008),
    // "3" (none), "4" with the set 801, the sold-out 702 and the plain 101.
    static std::shared_ptr<NSCaipDBClass> makeMenu() {
        auto db = std::make_shared<NSCaipDBClass>();
        auto category = [&](const QString& id, const QString& name) {
            auto record = std::make_shared<NSCplbClass>();
            record->m_strUid = id;
            record->m_strCtname = name;
            // Each category names itself as its parent, and its node goes straight into the root
            // list.
            record->m_strCtparentid = id;
            auto node = std::make_shared<NSCplbTreeClass>(record);
            db->rootCplbTrees << node;
            return node;
        };
        // The same object goes into the category's list and the flat list. A change through the
        // returned pointer, such as marking 801 as a set, therefore shows in both.
        auto dish = [&](const CplbTreePtr& node, const QString& id, const QString& name, const QString& price) {
            auto c = std::make_shared<NSCaipClass>();
            c->m_strID = id;
            c->m_strName = name;
            c->m_strPrice = price;
            c->m_strDanw = QStringLiteral("份");
            c->m_strCategory = node->categoryId();
            node->caips << c;
            db->m_CaipArray << c;
            return c;
        };
        const auto c1 = category(QStringLiteral("1"), QStringLiteral("招牌菜"));
        const QStringList names = {"红烧肉", "北京烤鸭", "宫保鸡丁", "水煮鱼", "麻婆豆腐", "地三鲜", "拍黄瓜", "口水鸡", "牛肉面"};
        // Prices rise with the ids, from 20 for 4001 to 28 for 4009, so a price identifies its
        // dish within this category.
        for (int i = 0; i < 9; ++i) dish(c1, QString::number(4001 + i), names[i], QString::number(20 + i));
        const auto c2 = category(QStringLiteral("2"), QStringLiteral("海鲜"));
        for (int i = 0; i < 8; ++i) dish(c2, QString::number(5001 + i), QStringLiteral("海鲜%1").arg(i + 1), QStringLiteral("88"));
        category(QStringLiteral("3"), QStringLiteral("空"));
        const auto c4 = category(QStringLiteral("4"), QStringLiteral("套餐"));
        dish(c4, QStringLiteral("801"), QStringLiteral("商务套餐"), QStringLiteral("88"))->m_bisSet = 1;
        dish(c4, QStringLiteral("702"), QStringLiteral("佛跳墙"), QStringLiteral("198"));
        dish(c4, QStringLiteral("101"), QStringLiteral("红烧肉"), QStringLiteral("48"));
        // Being sold out is recorded only in this separate list; 702 stays in its category like
        // the other dishes.
        db->m_SellOut->AddItem(QStringLiteral("702"), QStringLiteral("佛跳墙"), QStringLiteral("0"));
        return db;
    }

    static QString skinPath(const QString& name) { return NSServer::getSkinsPath() + QLatin1Char('/') + name; }
    // Stores the XML text as a skin description file.
    static void writeSkin(const QString& name, const QString& xml) {
        ASSERT_TRUE(testutil::writeFile(skinPath(name), SkinDescription::encipher(xml)));
    }
    static QString doc(const QString& body) { return QStringLiteral("<OrvexPadDlg>") + body + QStringLiteral("</OrvexPadDlg>"); }

    // A dish thumbnail stored as the sync stores pictures.
    static void writeThumbnail(const QString& id, const QImage& image) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        image.save(&buf, "BMP");
        // Only the first 1024 bytes are transformed and the rest follows unchanged. For a picture
        // shorter than that, left() takes all of it and mid() adds nothing.
        const QByteArray head = NSEncDec().Decrypt(bytes.left(1024), NSServer::terminalKey());
        ASSERT_TRUE(testutil::writeFile(NSServer::getCaippicPath() + QLatin1Char('/') + id + QStringLiteral("T.BMP"),
                                        head + bytes.mid(1024)));
    }

    // A home screen as the root builds it, in portrait or landscape.
    std::unique_ptr<UIWelcomeViewController> welcome(bool landscape = false) {
        // Set before the screen is constructed, and matched by the size given below.
        NSServer::setIsHengB(landscape);
        auto w = std::make_unique<UIWelcomeViewController>(false);
        w->resize(landscape ? QSize(1024, 748) : QSize(768, 1004));
        w->show();
        return w;
    }

    static void settle() {
        // Handling one event may post another, hence several passes. processEvents() alone does
        // not carry out deleteLater() here, so those events are sent explicitly, and the last pass
        // handles whatever the destructors posted.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};
