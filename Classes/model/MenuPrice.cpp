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

namespace {

// The end of the price before a ";" that stands after the first character, or -1.
qsizetype methodPriceEnd(const QString& text) {
    const qsizetype semi = text.indexOf(u';');
    return semi > 0 ? semi : -1;
}

} // namespace

Money MenuPrice::methodPrice(const QString& priceText) {
    const qsizetype end = methodPriceEnd(priceText);
    return Money::fromText(end > 0 ? priceText.left(end) : priceText);
}

QString MenuPrice::methodFlag(const QString& priceText) {
    const qsizetype end = methodPriceEnd(priceText);
    return end > 0 ? priceText.mid(end + 1) : priceText;
}

Money MenuPrice::namedMethodsSurcharge(const QString& methodIds, const QString& methodPrices,
                                       const QStringList& named) {
    const QStringList ids = methodIds.split(u',');
    const QStringList prices = methodPrices.split(u',');
    Money sum;
    for (qsizetype k = 0; k < ids.size() && k < prices.size(); ++k) {
        if (ids[k].isEmpty() || !named.contains(ids[k])) continue;
        const QString flag = methodFlag(prices[k]);
        if (flag == u"1" || flag == u"0") sum += methodPrice(prices[k]);
    }
    return sum;
}
