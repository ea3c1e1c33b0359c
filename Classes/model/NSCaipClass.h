#pragma once
// One menu item ("dish") of the current menu. Texts stay texts as the dish
// file has them; an attribute missing from the file leaves the field null.
// Flag fields hold the bit's own value when set (2, 4, 0x20...): test them
// for non-zero, never for equality with 1.

#include <QString>
#include <memory>

class NSCaipClass {
public:
    QString m_strID;
    QString m_strCode;
    QString m_strCXDM;
    QString m_strName;
    QString m_strName2;
    QString m_strName3;
    QString m_strFenl;
    QString m_strDanw;
    QString m_strPrice;
    QString m_strCategory;
    int m_iPrice = 0;
    int m_iMultizuof = 0;
    int m_iMustzuof = 0;
    int m_bisSet = 0;
    int m_bCustom = 0;
    int m_bVarQty = 0;
    int m_Digits = 0;
    QString m_strZuofID;
    QString m_strZfjiag;
    QString m_strCost;
    QString m_strMLL;
    int m_bRebate = 0;
    int m_bAddOn = 0;
    int m_bFixedSet = 0;

    // The defaults every loader sets before filling a dish.
    void Clear();
    void CopyCaip(const NSCaipClass& other);

    // Priced when it is ordered (a market price, or a dish typed in): the
    // menu price is "0" and the dish is marked so.
    bool isPricedWhenOrdered() const;
    // The price as every screen shows a dish: "48元/份" with `yuan` the
    // language's word for 元, or 时价.
    QString priceText(const QString& yuan) const;
};

// A dish record is shared by the menu database and the order lines made from it.
using CaipPtr = std::shared_ptr<NSCaipClass>;
