#pragma once
// The quick-order dialog as a waiter meets it: the terminal launched on a
// fresh documents folder, a menu made to measure, the dialog opened by the
// root with a freshly picked line, and its keys, rows, keypads and alerts
// touched by name.

#include "AlertView.h"
#include "AppTest.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "DialogTags.h"
#include "TextUtil.h"
#include "QuickCaipConstants.h"
#include "ScrollView.h"
#include "TextField.h"
#include "UINumViewController.h"
#include "UIQuickCaipViewController.h"
#include "UISelectViewController.h"
#include "VirtualButton.h"

#include <QLabel>
#include <QPushButton>

class QuickCaipTest : public AppTest {
protected:
    using Dlg = UIQuickCaipViewController;

    void SetUp() override {
        AppTest::SetUp();
        launch();
        dismissAlerts();
        stand(true);
        NSServer::setNowDesk(std::make_shared<NSDeskClass>());
    }
    void TearDown() override {
        dismissAlerts();
        AppTest::TearDown();
    }
    static void dismissAlerts() {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        settle();
    }

    static CaipPtr dish(const char* id, const char* name, const char* price, const char* methods = "",
                        const char* methodPrices = "") {
        auto c = std::make_shared<NSCaipClass>();
        c->Clear();
        c->m_strID = QString::fromUtf8(id);
        c->m_strName = QString::fromUtf8(name);
        c->m_strPrice = QString::fromUtf8(price);
        c->m_strDanw = QStringLiteral("份");
        c->m_strZuofID = QString::fromUtf8(methods);
        c->m_strZfjiag = QString::fromUtf8(methodPrices);
        c->m_iMultizuof = 0; // one method at a time unless a dish says otherwise
        return c;
    }

    // Dishes: 100 plain; 102 with units (半只 88, 小只 without a price);
    // 201 method required, one method (A "5;1", B "5", C "0"); 202 the same
    // with several methods; 204 three methods, the second asking its count;
    // 501 whose method 卤蛋 is the dish 505 (6 元); 203 sold out; 999 custom,
    // method required. Tastes 不辣 and 少盐.
    std::shared_ptr<NSCaipDBClass> useMenu() {
        auto db = std::make_shared<NSCaipDBClass>();
        auto add = [&](CaipPtr c) {
            db->m_CaipArray << c;
            return c;
        };
        add(dish("100", "白饭", "3"));
        add(dish("102", "烤鸭", "168"))->m_strDanw = QStringLiteral("只");
        add(dish("201", "石斑鱼", "98", "Z1,Z2,Z3", "5;1,5,0"))->m_iMustzuof = 8;
        CaipPtr multi = add(dish("202", "龙虾", "198", "Z1,Z2,Z3", "5;1,5,0"));
        multi->m_iMustzuof = 8;
        multi->m_iMultizuof = 1;
        add(dish("204", "青菜", "20", "Z1,Z3,Z2", "5;1,0,5"))->m_iMustzuof = 8;
        add(dish("501", "牛肉面", "32", "Z9", "3;0"))->m_iMustzuof = 8;
        // Lists that do not pair up: an empty id, a price list that ends
        // early, an id the menu does not know.
        add(dish("205", "豆腐", "18", "Z1,,Z2,Z7", "5;1,3,4,2"))->m_iMustzuof = 8;
        add(dish("206", "茄子", "18", "Z1,Z2", "5;1"))->m_iMustzuof = 8;
        add(dish("505", "卤蛋", "6"));
        add(dish("203", "基围虾", "88"));
        CaipPtr custom = add(dish("999", "临时菜", "0", "Z1,Z2", "5;1,5"));
        custom->m_bCustom = 2;
        custom->m_iMustzuof = 8;
        auto method = [&](const char* id, const char* name, bool zuof) {
            NSKouwClass k;
            k.m_strKouwid = QString::fromUtf8(id);
            k.m_strKouw = QString::fromUtf8(name);
            k.m_bZuof = zuof;
            db->m_KwzfArray << k;
        };
        method("Z1", "A", true);
        method("Z2", "B", true);
        method("Z3", "C", true);
        method("Z9", "卤蛋", true);
        method("T1", "不辣", false);
        method("T2", "少盐", false);
        db->m_kouws->AddItem(QStringLiteral("T1"), QStringLiteral("不辣"), QString(""));
        db->m_kouws->AddItem(QStringLiteral("T2"), QStringLiteral("少盐"), QString(""));
        db->m_Units->AddItem(QStringLiteral("102"), QStringLiteral("半只"), QStringLiteral("88"));
        db->m_Units->AddItem(QStringLiteral("102"), QStringLiteral("小只"), QString(""));
        const int sold = db->m_SellOut->AddItem(QStringLiteral("203"), QString(""), QStringLiteral("0"));
        EXPECT_GT(sold, 0);
        NSServer::setCaipDB(db);
        return db;
    }

    // The dialog opened by the root for a freshly picked line of the dish.
    Dlg* open(const char* id) {
        const CaipPtr caip = NSServer::getCaipDB()->GetCaipFromID(QString::fromUtf8(id));
        EXPECT_TRUE(caip) << id;
        if (!caip) return nullptr;
        line = std::make_shared<NSDishClass>();
        line->CopyCaip(caip, *NSServer::getMenuLookup());
        line->m_fQuantity = 1.0f;
        root()->showQuickCaip(caip, line);
        settle();
        return root()->quickCaipViewController();
    }

    template <class T = QPushButton> static T* find(Dlg* d, const QString& name) {
        T* w = d->findChild<T*>(name);
        EXPECT_TRUE(w) << qPrintable(name);
        return w;
    }
    static void tap(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    static void tap(Dlg* d, const QString& name) { tap(find(d, name)); }
    // The panel's number keys: digits, "." and "<" for delete.
    static void keys(Dlg* d, const QString& typed) {
        for (QChar c : typed)
            tap(d, c == u'<' ? QStringLiteral("bt_del") : c == u'.' ? QStringLiteral("bt_num10")
                                                                     : QStringLiteral("bt_num%1").arg(c));
    }
    // A key of the dialog's own keypad: a digit, "." or "K" (OK) or "X" (cancel).
    static void keypad(Dlg* d, const QString& typed) {
        UINumViewController* k = d->numController();
        ASSERT_TRUE(k);
        for (QChar c : typed) {
            VirtualButton* b = c == u'K' ? k->m_btnOK() : c == u'X' ? k->m_btnCancel() : c == u'.' ? k->m_btdot()
                                                                                                 : k->m_btn(c.digitValue());
            QTest::mouseClick(k, Qt::LeftButton, {}, b->location().center().toPoint());
            settle();
        }
    }
    static QStringList titles(const QList<QPushButton*>& row) {
        QStringList t;
        for (QPushButton* b : row) t << b->text();
        return t;
    }
    // The rows' check marks, as "1" for a marked button.
    static QString marks(const QList<QPushButton*>& row) {
        QString m;
        for (QPushButton* b : row) m += b->findChild<QLabel*>(QStringLiteral("checkMark")) ? u'1' : u'0';
        return m;
    }
    static QString states(const Dlg* d) {
        QString s;
        for (int i = 1; d->m_zuofs() && i < d->m_zuofs()->m_length; ++i) s += d->m_zuofs()->m_uint[i] == 1 ? u'1' : u'0';
        return s;
    }
    static AlertView* alert() { return AlertView::openAlerts().isEmpty() ? nullptr : AlertView::openAlerts().last(); }
    static QString alertText() { return alert() ? alert()->message() : QString(); }
    static QList<DishPtr> lines() { return NSServer::getNowDesk()->m_DishList; }

    DishPtr line;
};
