#include "PriceCheck.h"

#include "MenuPrice.h"
#include "StrictNumber.h"
#include "TextUtil.h"

namespace PriceCheck {
namespace {

const QString kRegular = QStringLiteral("例");
const QString kMedium = QStringLiteral("中");
const QString kLarge = QStringLiteral("大");

constexpr int kTypedIn = 2; // dish flag: name and price typed when ordering

bool priceOpen(const Bills::Dish& dish) { return dish.marketPrice || (dish.flags & kTypedIn); }

} // namespace

std::optional<QString> listedPrice(Db& db, const Bills::Dish& dish, const QString& unit) {
    if (unit.isEmpty() || unit == dish.unit) return dish.price;
    Stmt own = db.prepare("SELECT price FROM dish_unit WHERE dish_id = ? AND name = ? ORDER BY id LIMIT 1");
    own.args(dish.id, unit);
    if (own.step()) return own.text(0);
    if (dish.unit != kRegular) return std::nullopt;
    if (unit == kMedium) return MenuPrice::portionPrice(dish.price, TextUtil::floatValue(portionFactor(db, false)));
    if (unit == kLarge) return MenuPrice::portionPrice(dish.price, TextUtil::floatValue(portionFactor(db, true)));
    return std::nullopt;
}

bool pricedSet(Db& db, qint64 headId) {
    if (!headId) return false;
    Stmt s = db.prepare("SELECT is_set, is_addon, price FROM line WHERE id = ?");
    s.bind(1, headId);
    return s.step() && s.integer(0) && !s.integer(1) && !MenuPrice::isZero(s.text(2));
}

// Without a setting, the tablets' own defaults.
QString portionFactor(Db& db, bool large) {
    return large ? db.setting("scale_large", QStringLiteral("3")) : db.setting("scale_mid", QStringLiteral("2"));
}

QString unitPrice(Db& db, const Bills::Dish& dish, const QString& unit, const QString& sent, bool insideSet) {
    const QString price = sent.trimmed();
    const std::optional<QString> listed = listedPrice(db, dish, unit);
    if (!listed && !(dish.flags & kTypedIn))
        StrictNumber::refuse(QStringLiteral("%1 的单位").arg(dish.name), unit,
                             QStringLiteral("该菜品没有这个单位"));
    const bool component = insideSet;
    if (price.isEmpty() || price == QLatin1String("-1"))
        return component ? QStringLiteral("0") : listed.value_or(dish.price);
    // A price typed on a keypad has its limits; a portion of the largest
    // price the menu holds may pass them, so one the menu gives is checked
    // as a sum of money and then against the menu.
    const NumberLimits::Kind kind =
        priceOpen(dish) || component ? NumberLimits::Kind::Money : NumberLimits::Kind::MoneySum;
    if (const QString why = StrictNumber::why(price, kind); !why.isEmpty())
        StrictNumber::refuse(QStringLiteral("%1 的价格").arg(dish.name), price, why);
    if (component) {
        if (!MenuPrice::isZero(price))
            throw Refusal(QStringLiteral("%1 是套餐内的菜品，价格应为 0，不能是 %2").arg(dish.name, price));
        return price;
    }
    if (priceOpen(dish)) return price;
    const QString expected = *listed;
    if (!MenuPrice::samePrice(price, expected))
        throw Refusal(QStringLiteral("%1（%2）的价格 %3 与菜单价格 %4 不符，请同步数据后重新点菜")
                          .arg(dish.name, unit.isEmpty() ? dish.unit : unit, price, expected));
    return price;
}

Money mostSurcharge(const Bills::Dish& dish) {
    // Each method at the largest count a keypad takes, beside the largest
    // extra charge.
    const double mostCount = double(NumberLimits::largestHundredths(NumberLimits::Kind::Quantity)) / 100.0;
    Money most = Money::fromCents(NumberLimits::largestHundredths(NumberLimits::Kind::Money));
    for (const QString& text : dish.methodPrices.split(u',', Qt::SkipEmptyParts))
        most += Money::times(MenuPrice::methodPrice(text).abs(), mostCount);
    return most;
}

Money leastSurcharge(const Bills::Dish& dish) {
    // Only a dish typed in when ordering has the minus key on its extra charge.
    if (!(dish.flags & kTypedIn)) return Money();
    return -Money::fromCents(NumberLimits::largestHundredths(NumberLimits::Kind::Money));
}

double surcharge(const Bills::Dish& dish, const QString& sent, const QString& what) {
    const double value = StrictNumber::read(sent, NumberLimits::Kind::MoneySum, what, dish.flags & kTypedIn, 0.0);
    const Money amount = Money::fromText(sent.trimmed());
    if (const Money most = mostSurcharge(dish); amount > most)
        StrictNumber::refuse(what, sent.trimmed(),
                             QStringLiteral("超过该菜品做法加价与最大附加费之和 %1").arg(most.text()));
    if (const Money least = leastSurcharge(dish); amount < least)
        StrictNumber::refuse(what, sent.trimmed(), QStringLiteral("低于可输入的最小附加费 %1").arg(least.text()));
    return value;
}

} // namespace PriceCheck
