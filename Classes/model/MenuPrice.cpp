/*
 * Works on prices given as menu text, turning them into Money to compare, multiply and add. A
 * method's entry can carry a price and a flag around a semicolon; two helpers split it, and
 * namedMethodsSurcharge() uses both to total the chosen methods.
 */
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

Money MenuPrice::namedMethodsSurcharge(const QString& methodIds, const QString& methodPrices,
                                       const QStringList& named) {
    const QStringList ids = methodIds.split(u',');
    const QStringList prices = methodPrices.split(u',');
    Money sum;
    // Ids and prices pair up by position, and the walk stops at the shorter list. With ids "a,b",
    // prices "5;1,3;2" and both named, only a's 5 is added, because b's flag is 2.
    for (qsizetype k = 0; k < ids.size() && k < prices.size(); ++k) {
        if (ids[k].isEmpty() || !named.contains(ids[k])) continue;
        const QString flag = methodFlag(prices[k]);
        if (flag == u"1" || flag == u"0") sum += methodPrice(prices[k]);
    }
    return sum;
}
