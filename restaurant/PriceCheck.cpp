#include "PriceCheck.h"

#include "MenuPrice.h"
#include "TextUtil.h"

namespace PriceCheck {
namespace {

const QString kRegular = QStringLiteral("例");
const QString kMedium = QStringLiteral("中");
const QString kLarge = QStringLiteral("大");

constexpr int kTypedIn = 2; // dish flag: name and price typed when ordering

bool priceOpen(const Bills::Dish& dish) { return dish.marketPrice || (dish.flags & kTypedIn); }

// The menu's price of the dish in the unit: the unit's own price, else a
// portion at the factor the login gave the tablets, else the dish's price.
QString menuPrice(Db& db, const Bills::Dish& dish, const QString& unit) {
    if (unit.isEmpty() || unit == dish.unit) return dish.price;
    Stmt own = db.prepare("SELECT price FROM dish_unit WHERE dish_id = ? AND name = ? ORDER BY id LIMIT 1");
    own.args(dish.id, unit);
    if (own.step()) return own.text(0);
    if (dish.unit != kRegular) return dish.price;
    if (unit == kMedium) return MenuPrice::portionPrice(dish.price, TextUtil::floatValue(portionFactor(db, false)));
    if (unit == kLarge) return MenuPrice::portionPrice(dish.price, TextUtil::floatValue(portionFactor(db, true)));
    return dish.price;
}

// The line heads a set meal with a price of its own: its components are in
// that price.
bool pricedSet(Db& db, qint64 headId) {
    if (!headId) return false;
    Stmt s = db.prepare("SELECT is_set, is_addon, price FROM line WHERE id = ?");
    s.bind(1, headId);
    return s.step() && s.integer(0) && !s.integer(1) && !MenuPrice::isZero(s.text(2));
}

} // namespace

// Without a setting, the tablets' own defaults.
QString portionFactor(Db& db, bool large) {
    return large ? db.setting("scale_large", QStringLiteral("3")) : db.setting("scale_mid", QStringLiteral("2"));
}

QString limitsText(const QString& text, NumberLimits::Kind kind, bool negative) {
    const bool money = kind == NumberLimits::Kind::Money;
    const QString limits = QStringLiteral("最多 %1 位整数、%2 位小数")
                               .arg(NumberLimits::wholeDigits(kind))
                               .arg(NumberLimits::decimals(kind));
    switch (NumberLimits::check(text, kind, negative)) {
    case NumberLimits::Verdict::Ok: return QString();
    case NumberLimits::Verdict::Negative: return QStringLiteral("不能为负数");
    case NumberLimits::Verdict::TooManyDigits:
    case NumberLimits::Verdict::TooManyDecimals: return (money ? QStringLiteral("金额") : QStringLiteral("数量")) + limits;
    case NumberLimits::Verdict::WholeOnly: return QStringLiteral("只能是整数");
    case NumberLimits::Verdict::NotANumber: break;
    }
    return QStringLiteral("不是数字");
}

QString unitPrice(Db& db, const Bills::Dish& dish, const QString& unit, const QString& sent, qint64 headId) {
    const QString price = sent.trimmed();
    const bool component = pricedSet(db, headId);
    if (price.isEmpty() || price == QLatin1String("-1")) return component ? QStringLiteral("0") : menuPrice(db, dish, unit);
    if (const QString why = limitsText(price, NumberLimits::Kind::Money); !why.isEmpty())
        throw Refusal(QStringLiteral("%1 的价格 %2 无效：%3").arg(dish.name, price, why));
    if (component) {
        if (!MenuPrice::isZero(price))
            throw Refusal(QStringLiteral("%1 是套餐内的菜品，价格应为 0，不能是 %2").arg(dish.name, price));
        return price;
    }
    if (priceOpen(dish)) return price;
    const QString expected = menuPrice(db, dish, unit);
    if (!MenuPrice::samePrice(price, expected))
        throw Refusal(QStringLiteral("%1（%2）的价格 %3 与菜单价格 %4 不符，请同步数据后重新点菜")
                          .arg(dish.name, unit.isEmpty() ? dish.unit : unit, price, expected));
    return price;
}

double surcharge(const Bills::Dish& dish, const QString& sent) {
    const QString amount = sent.trimmed();
    if (const QString why = limitsText(amount, NumberLimits::Kind::Money, dish.flags & kTypedIn); !why.isEmpty())
        throw Refusal(QStringLiteral("%1 的加价 %2 无效：%3").arg(dish.name, amount, why));
    return TextUtil::doubleValue(amount);
}

void requireQuantity(const QString& dishName, const QString& sent) {
    if (const QString why = limitsText(sent, NumberLimits::Kind::Quantity); !why.isEmpty())
        throw Refusal(QStringLiteral("%1 的数量 %2 无效：%3").arg(dishName, sent.trimmed(), why));
}

} // namespace PriceCheck
