#include "MenuPrice.h"

#include "TextUtil.h"

#include <cmath>

QString MenuPrice::portionPrice(const QString& menuPrice, float factor) {
    const float price = TextUtil::floatValue(menuPrice) * factor;
    return TextUtil::fmtNum(price);
}

bool MenuPrice::samePrice(const QString& a, const QString& b) {
    return std::llround(TextUtil::doubleValue(a) * 100.0) == std::llround(TextUtil::doubleValue(b) * 100.0);
}

bool MenuPrice::isZero(const QString& price) { return std::llround(TextUtil::doubleValue(price) * 100.0) == 0; }
