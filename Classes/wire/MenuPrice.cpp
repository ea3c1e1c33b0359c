#include "MenuPrice.h"

#include "TextUtil.h"


QString MenuPrice::portionPrice(const QString& menuPrice, float factor) {
    // In cents, the factor at the hundredth it is written as: a float holds
    // a price's cents only up to 131072.
    return Money::times(Money::fromText(menuPrice), double(factor)).text();
}

bool MenuPrice::samePrice(const QString& a, const QString& b) { return Money::fromText(a) == Money::fromText(b); }

bool MenuPrice::isZero(const QString& price) { return Money::fromText(price).isZero(); }

QString MenuPrice::methodPriceText(const QString& priceText) {
    const qsizetype semi = priceText.indexOf(u';');
    return semi > 0 ? priceText.left(semi) : priceText;
}

Money MenuPrice::methodPrice(const QString& priceText) { return Money::fromText(methodPriceText(priceText)); }

QString MenuPrice::methodFlag(const QString& priceText) {
    const qsizetype semi = priceText.indexOf(u';');
    return semi > 0 ? priceText.mid(semi + 1) : priceText;
}
