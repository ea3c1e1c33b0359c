/*
 * Decides from the menu tables how the lines of one group fit together: a head line, and the
 * dishes behind it as set components, extra dishes or add-ons. memberOf sorts a member into a
 * Member kind, and checkMember and checkPrice act on that kind, so it has to be worked out first.
 * A check that passes simply returns; one that fails throws a Refusal. The database is only read
 * here.
 */
#include "MenuGroups.h"

#include "Money.h"
#include "StrictNumber.h"

#include <QRegularExpression>

namespace MenuGroups {
namespace {

constexpr int kSetFlag = 1;      // dish flag: a set meal
constexpr int kAddOnsFlag = 128; // dish flag: its methods may be dishes, ordered as add-on lines

// The dish's cooking-method ids.
QStringList methodIds(const Bills::Dish& dish) { return dish.methods.split(u',', Qt::SkipEmptyParts); }

// The text of a taste or method ("" when there is none).
QString methodText(Db& db, const QString& id) {
    Stmt s = db.prepare("SELECT text FROM taste WHERE id = ?");
    s.bind(1, id);
    return s.step() ? s.text(0) : QString();
}

bool isDishName(Db& db, const QString& name) {
    // A method id without a taste row yields an empty text, which must not match a dish stored
    // without a name.
    if (name.isEmpty()) return false;
    Stmt s = db.prepare("SELECT 1 FROM dish WHERE name = ? LIMIT 1");
    s.bind(1, name);
    return s.step();
}

} // namespace

bool isSet(const Bills::Dish& dish) { return dish.flags & kSetFlag; }

bool takesAddOns(Db& db, const Bills::Dish& dish) {
    // The flag settles it without a query; otherwise each method id may cost several lookups until
    // one hits.
    if (dish.flags & kAddOnsFlag) return true;
    for (const QString& id : methodIds(dish))
        if (Bills::findDish(db, id) || isDishName(db, methodText(db, id))) return true;
    return false;
}

bool namesComponent(Db& db, const QString& setId, const QString& dishId) {
    // "101" names one dish, "101,;103,;" a choice among several.
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    Stmt s = db.prepare("SELECT components FROM set_group WHERE set_id = ?");
    s.bind(1, setId);
    bool rows = false;
    while (s.step()) {
        // Set before the comparison, so a set whose rows all miss the dish answers false, while a
        // set without rows answers true.
        rows = true;
        // Whole ids are compared: "101,;103,;" splits into "101" and "103" once empty pieces are
        // dropped, so "10" does not match.
        if (s.text(0).split(separators, Qt::SkipEmptyParts).contains(dishId)) return true;
    }
    // A set the menu gives no rows names whatever it holds, as on the tablet.
    return !rows;
}

bool namesAddOn(Db& db, const Bills::Dish& head, const Bills::Dish& addOn) {
    // The add-on flag plays no part here: a flagged head with no methods passes checkHead, yet an
    // add-on behind it becomes NotAddOn.
    for (const QString& id : methodIds(head))
        if (id == addOn.id || methodText(db, id) == addOn.name) return true;
    return false;
}

void checkHead(Db& db, int n, const Bills::Dish& dish, bool addOns) {
    if (addOns && !takesAddOns(db, dish))
        throw Refusal(QStringLiteral("第 %1 行 %2 在菜单上不带配菜，却作为带配菜的菜品送来，未能收下：请删除这道菜，"
                                     "再从菜单重新点")
                          .arg(n)
                          .arg(dish.name));
    if (!addOns && !isSet(dish))
        throw Refusal(QStringLiteral("第 %1 行 %2 在菜单上不是套餐，却作为套餐送来，未能收下：请删除这道菜，"
                                     "再从菜单重新点")
                          .arg(n)
                          .arg(dish.name));
}

std::optional<Head> head(Db& db, qint64 lineId) {
    Stmt s = db.prepare("SELECT id, dish_id, state FROM line WHERE id = ?");
    s.bind(1, lineId);
    if (!s.step()) return std::nullopt;
    return Head{s.integer(0), s.text(1), s.integer(2) == Bills::Void};
}

Member memberOf(Db& db, const Bills::Dish& headDish, const Bills::Dish& dish, bool addOn) {
    // Add-ons are settled before the set test, so a head that is no set can still carry them.
    if (addOn) return namesAddOn(db, headDish, dish) ? Member::AddOn : Member::NotAddOn;
    if (!isSet(headDish)) return Member::NoSet;
    return namesComponent(db, headDish.id, dish.id) ? Member::Component : Member::Extra;
}

void checkPrice(int n, const Bills::Dish& dish, const Bills::Dish& headDish, Member kind, const QString& sent,
                const QString& listed) {
    const QString price = sent.trimmed();
    if (kind != Member::Extra || price.isEmpty() || price == QLatin1String("-1")) return;
    // A text that is no money is refused by the price check, naming it.
    if (!StrictNumber::why(price, NumberLimits::Kind::Money).isEmpty()) return;
    // Compared as amounts, not as text, and only a lower one is refused: with 28 listed, 28 and 30
    // pass and 27 does not.
    if (Money::fromText(price) < Money::fromText(listed))
        throw Refusal(QStringLiteral("第 %1 行 %2 不是套餐 %3 的菜品，按菜单价格 %4 计价，不能是 %5，未能收下："
                                     "请删除这道菜后重新加菜")
                          .arg(n)
                          .arg(dish.name, headDish.name, listed, price));
}

void checkMember(int n, const Bills::Dish& dish, const Bills::Dish& headDish, Member kind) {
    // Component, Extra and AddOn pass both tests untouched.
    if (kind == Member::NotAddOn)
        throw Refusal(QStringLiteral("第 %1 行 %2 不是 %3 的配菜，未能收下：请删除这道配菜，在主菜的做法里重新选")
                          .arg(n)
                          .arg(dish.name, headDish.name));
    if (kind == Member::NoSet)
        throw Refusal(QStringLiteral("第 %1 行 %2 跟在 %3 后面作为套餐内的菜品送来，但 %3 不是套餐，未能收下："
                                     "请删除这道菜后重新点")
                          .arg(n)
                          .arg(dish.name, headDish.name));
}

void checkHeadKept(int n, const Bills::Dish& dish, const Bills::Dish& headDish, const Head& head) {
    // Judges the state as head() read it, so a return stored after that read goes unnoticed.
    if (head.isVoid)
        throw Refusal(QStringLiteral("第 %1 行 %2 所属的 %3 已整份退掉，未能收下：请删除这道菜，再从菜单重新点")
                          .arg(n)
                          .arg(dish.name, headDish.name));
}

} // namespace MenuGroups
