/*
 * Builds tables and order lines in memory for tests to save, load and compare. line() and desk()
 * fill the fields a plain case needs, and richDesk() starts from both and then sets the rarer
 * fields one by one. Each call makes new objects, so a test may change what it gets without
 * touching another's.
 */
#pragma once
// Tables and lines for the offline-store tests.

#include "NSDeskClass.h"
#include "NSDishClass.h"

#include <QString>

namespace offline {

inline DishPtr line(const QString& id, const QString& name, float qty, const QString& price) {
    auto d = std::make_shared<NSDishClass>();
    d->setM_strCaipID(id);
    d->m_strCaipName = name;
    d->m_fQuantity = qty;
    d->m_strPrice = price;
    d->m_iPrice = 0;
    // The tests that read lines back take "-1" as a line without a number yet, so a test that
    // needs a numbered line must set its own uid.
    d->m_struid = QStringLiteral("-1");
    return d;
}

inline DeskPtr desk(const QString& id, int guests = 0) {
    auto t = std::make_shared<NSDeskClass>();
    t->m_strDeskID = id;
    t->m_iClientNum = guests;
    return t;
}

// A table that uses every stored field: a set with two components, a dish
// with an add-on line, a market-price line, tastes with method counts, texts
// that need escaping and Chinese texts.
inline DeskPtr richDesk(const QString& id) {
    auto t = desk(id, 4);
    t->m_strWaiterID = QStringLiteral("w07");
    t->m_strZTBZ = QStringLiteral("靠窗 & <安静>");

    auto set = line(QStringLiteral("S1"), QStringLiteral("双人套餐"), 1, QStringLiteral("88"));
    set->m_bisSet = set->m_bisExp = true;
    // The parent position is an index into m_DishList as filled at the end of this function: the
    // set lies at 0, and it and its components all carry 0.
    set->m_parentpos = 0;
    auto c1 = line(QStringLiteral("C1"), QStringLiteral("例汤"), 1, QStringLiteral("0"));
    c1->m_bisExp = true;
    c1->m_parentpos = 0;
    auto c2 = line(QStringLiteral("C2"), QStringLiteral("米饭"), 2, QStringLiteral("0"));
    c2->m_bisExp = true;
    c2->m_parentpos = 0;

    auto fish = line(QStringLiteral("F9"), QStringLiteral("清蒸鱼"), 1.5f, QStringLiteral("68.5"));
    fish->m_bisSet = fish->m_bisExp = fish->m_bAddOn = true;
    // The fish lies at index 3, after the set and two components; its add-on line below carries 3
    // too.
    fish->m_parentpos = 3;
    fish->GetKouwIDFromstrID(QStringLiteral("01,T3,少辣"));
    fish->m_strZuofShul = QStringLiteral("2,");
    fish->m_fPrice2 = Money::fromCents(300);
    fish->m_fPrice3 = Money::fromCents(125);
    fish->m_strRemark = QStringLiteral("快一点 \"急\"");
    fish->m_strUnits = QStringLiteral("斤");
    fish->m_fQuantity2 = 2;
    fish->m_iVarQty = 1;
    auto addon = line(QStringLiteral("A2"), QStringLiteral("加面"), 1, QStringLiteral("5"));
    addon->m_bisExp = addon->m_bAddOn = true;
    addon->m_parentpos = 3;

    // A float holds 1234567 exactly, being below 2^24, but text of six significant digits would
    // turn it into 1.23457e+06.
    auto market = line(QStringLiteral("M1"), QStringLiteral("龙虾"), 1234567, QStringLiteral("320"));
    market->m_iPrice = 1;
    market->m_iType = 1;
    market->m_strReason = QStringLiteral("r<1>");
    market->m_strWaiterID = QStringLiteral("w07");
    market->m_strWaiterName = QStringLiteral("小王");
    market->m_strXfmxID = QStringLiteral("X-9");
    market->m_struid = QStringLiteral("17");

    auto unset = line(QStringLiteral("P0"), QStringLiteral("茶位"), 0.5f, QStringLiteral(""));
    unset->m_iPrice = -1;
    unset->m_iType = 4;
    unset->m_struid = QStringLiteral("-2");

    // The order is part of the data: putting a line before the fish would make the parent
    // positions 0 and 3 point at other lines.
    t->m_DishList = {set, c1, c2, fish, addon, market, unset};
    return t;
}

} // namespace offline
