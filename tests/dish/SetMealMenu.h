#pragma once
// A menu made to measure for the set-meal tests:
//   dishes 101 红烧肉 48, 103 宫保鸡丁 38, 104 水煮鱼 68, 302 干煸四季豆 32,
//   303 麻婆豆腐 26, 301 清炒时蔬 28 (methods Z7, Z8 to choose from),
//   601 米饭 3 (碗), 701/703/704 soups, 201 石斑鱼 98 (a method required:
//   Z1 清蒸, Z2 红烧), 401 a demo dish ("测试^5");
//   tastes T5 微辣 and T7 少盐;
//   sets 801 商务套餐 88 (fixed: 101, 301, 701 and 601 x2 under their titles),
//   802 双人自选餐 168 (two of five hot dishes, one of three soups, the rice
//   twice), 805 priced 0 (two of 101 / 103), 806 (one group of 201 alone),
//   807 (nine candidates), 808 ("101;;": one item and an empty one),
//   809 (one unknown dish), 810 (101 in two groups, the second untitled),
//   811 (the unknown dish 999 beside 101), 804 components 103, 302, 601 and
//   the unknown 998.

#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDishClass.h"
#include "NSKouwClass.h"
#include "NSServer.h"

#include <memory>

namespace setmealtest {

inline CaipPtr dish(const char* id, const char* name, const char* price, const char* unit = "份") {
    auto c = std::make_shared<NSCaipClass>();
    c->Clear();
    c->m_strID = QString::fromUtf8(id);
    c->m_strName = QString::fromUtf8(name);
    c->m_strPrice = QString::fromUtf8(price);
    c->m_strDanw = QString::fromUtf8(unit);
    c->m_iMultizuof = 0;
    return c;
}

inline std::shared_ptr<NSCaipDBClass> makeMenu() {
    auto db = std::make_shared<NSCaipDBClass>();
    auto add = [&](CaipPtr c) {
        db->m_CaipArray << c;
        return c;
    };
    add(dish("101", "红烧肉", "48"));
    add(dish("103", "宫保鸡丁", "38"));
    add(dish("104", "水煮鱼", "68"));
    add(dish("302", "干煸四季豆", "32"));
    add(dish("303", "麻婆豆腐", "26"));
    CaipPtr greens = add(dish("301", "清炒时蔬", "28"));
    greens->m_strZuofID = QStringLiteral("Z7,Z8");
    greens->m_strZfjiag = QStringLiteral("0,2");
    add(dish("601", "米饭", "3", "碗"));
    add(dish("701", "西红柿蛋汤", "22"));
    add(dish("703", "玉米排骨汤", "42"));
    add(dish("704", "酸辣汤", "24"));
    CaipPtr fish = add(dish("201", "石斑鱼", "98", "条"));
    fish->m_iMustzuof = 8;
    fish->m_strZuofID = QStringLiteral("Z1,Z2");
    fish->m_strZfjiag = QStringLiteral("5;1,10");
    add(dish("401", "拍黄瓜", "16"))->m_strName3 = QStringLiteral("测试^5");
    auto set = [&](const char* id, const char* name, const char* price, bool fixed) {
        CaipPtr c = add(dish(id, name, price, "套"));
        c->m_bisSet = 1;
        c->m_bFixedSet = fixed ? 256 : 0;
    };
    set("801", "商务套餐", "88", true);
    set("802", "双人自选餐", "168", false);
    set("804", "家常套餐", "58", false);
    set("805", "自选拼盘", "0", false);
    set("806", "鱼套餐", "98", false);
    set("807", "九选一", "50", false);
    set("808", "单选", "50", false);
    set("809", "缺菜套餐", "50", false);
    set("810", "双份肉", "50", false);
    set("811", "半缺套餐", "50", false);

    auto group = [&](const char* set, const char* list, const char* count, const char* title) {
        const int row = db->m_Bom->AddChild(0, QString(""), QString::fromUtf8(count), QString(""));
        db->m_Bom->m_str1[row] = QString::fromUtf8(set);
        db->m_Bom->m_str2[row] = QString::fromUtf8(list);
        while (db->m_BomTitles.size() < row) db->m_BomTitles << QString("");
        db->m_BomTitles.resize(row);
        db->m_BomTitles << QString::fromUtf8(title);
    };
    group("801", "101", "1", "主菜");
    group("802", "101,;103,;303,;302,;104,;", "2", "热菜任选二");
    group("801", "301", "1", "时蔬"); // another set's row lies between a set's rows
    group("801", "701", "1", "例汤");
    group("801", "601", "2", "米饭");
    group("802", "701,;704,;703,;", "1", "汤品任选一");
    group("802", "601,", "2", "米饭");
    group("804", "103", "1", "主菜");
    group("804", "302", "1", "素菜");
    group("804", "998", "1", "");
    group("804", "601", "1", "米饭");
    group("805", "101,;103,;", "2", "任选二");
    group("806", "201,;", "1", "鱼");
    group("807", "101;103;104;302;303;301;601;701;703;", "1", "九选一");
    group("808", "101;;", "1", "单选");
    group("809", "999,;", "1", "缺菜");
    group("810", "101,", "1", "主菜");
    group("810", "101,;103,;", "1", "");
    group("811", "999,;101,;", "1", "任选一");

    auto taste = [&](const char* id, const char* name, bool method) {
        NSKouwClass k;
        k.m_strKouwid = QString::fromUtf8(id);
        k.m_strKouw = QString::fromUtf8(name);
        k.m_bZuof = method;
        db->m_KwzfArray << k;
        if (!method) db->m_kouws->AddItem(k.m_strKouwid, k.m_strKouw, QString(""));
    };
    taste("T5", "微辣", false);
    taste("T7", "少盐", false);
    taste("Z1", "清蒸", true);
    taste("Z2", "红烧", true);
    taste("Z7", "清炒", true);
    taste("Z8", "蒜蓉炒", true);
    return db;
}

// A fresh line of one dish of `db`, as the menu picks it (only its id when
// the menu lacks it).
inline DishPtr setLine(const NSCaipDBClass& db, const char* id) {
    auto line = std::make_shared<NSDishClass>();
    if (CaipPtr caip = db.GetCaipFromID(QString::fromLatin1(id))) line->CopyCaip(caip, *NSServer::getMenuLookup());
    else line->setM_strCaipID(QString::fromLatin1(id));
    line->m_fQuantity = 1.0f;
    return line;
}

} // namespace setmealtest
