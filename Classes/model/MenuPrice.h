#pragma once
// The unit prices the menu sets, computed alike by the tablets' screens and
// by the restaurant server that checks them: a medium or large portion costs
// the menu price times the login's factor (single precision, written as a
// price), and two price texts are the same price when they agree to the cent.

#include <QString>

class MenuPrice {
public:
    static QString portionPrice(const QString& menuPrice, float factor);
    static bool samePrice(const QString& a, const QString& b);
    // Nothing to the cent (a text that is no number reads 0).
    static bool isZero(const QString& price);
};
