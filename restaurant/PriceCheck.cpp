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

// The menu's price of the dish in the unit: the dish's own, an extra unit's,
// or a portion's at the factor the login gave the tablets; nothing for a
// unit the dish is not sold in.
std::optional<QString> menuPrice(Db& db, const Bills::Dish& dish, const QString& unit) {
    if (unit.isEmpty() || unit == dish.unit) return dish.price;
    Stmt own = db.prepare("SELECT price FROM dish_unit WHERE dish_id = ? AND name = ? ORDER BY id LIMIT 1");
    own.args(dish.id, unit);
    if (own.step()) return own.text(0);
    if (dish.unit != kRegular) return std::nullopt;
    if (unit == kMedium) return MenuPrice::portionPrice(dish.price, TextUtil::floatValue(portionFactor(db, false)));
    if (unit == kLarge) return MenuPrice::portionPrice(dish.price, TextUtil::floatValue(portionFactor(db, true)));
    return std::nullopt;
}

// The line heads a set meal with a price of its own that names the dish
// among its components (alone, or among those to choose from): the dish is
// in that price. A dish the set does not name is charged beside it, at its
// menu price; a set without components names whatever it holds.
bool inPricedSet(Db& db, qint64 headId, const QString& dishId) {
    if (!headId) return false;
    Stmt s = db.prepare("SELECT is_set, is_addon, price, dish_id FROM line WHERE id = ?");
    s.bind(1, headId);
    if (!s.step() || !s.integer(0) || s.integer(1) || MenuPrice::isZero(s.text(2))) return false;
    Stmt g = db.prepare("SELECT components FROM set_group WHERE set_id = ?");
    g.bind(1, s.text(3));
    bool rows = false;
    while (g.step()) {
        rows = true;
        for (const QString& item : g.text(0).split(u';'))
            if (item.section(u',', 0, 0).trimmed() == dishId) return true;
    }
    return !rows;
}

} // namespace

// Without a setting, the tablets' own defaults.
QString portionFactor(Db& db, bool large) {
    return large ? db.setting("scale_large", QStringLiteral("3")) : db.setting("scale_mid", QStringLiteral("2"));
}

QString unitPrice(Db& db, const Bills::Dish& dish, const QString& unit, const QString& sent, qint64 headId) {
    const QString price = sent.trimmed();
    const std::optional<QString> listed = menuPrice(db, dish, unit);
    if (!listed && !(dish.flags & kTypedIn))
        StrictNumber::refuse(QStringLiteral("%1 的单位").arg(dish.name), unit,
                             QStringLiteral("该菜品没有这个单位"));
    const bool component = inPricedSet(db, headId, dish.id);
    if (price.isEmpty() || price == QLatin1String("-1"))
        return component ? QStringLiteral("0") : listed.value_or(dish.price);
    if (const QString why = StrictNumber::why(price, NumberLimits::Kind::Money); !why.isEmpty())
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

double surcharge(const Bills::Dish& dish, const QString& sent, const QString& what) {
    return StrictNumber::read(sent, NumberLimits::Kind::MoneySum, what, dish.flags & kTypedIn, 0.0);
}

} // namespace PriceCheck
