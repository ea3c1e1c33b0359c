/*
 * Answers an order line's questions about the menu from SQLite and keeps each answer in the
 * object, misses and empty lists included, so a repeated question runs no query. Lookups by name
 * end in the lookup by id, so both share one record per dish, as do dishes handed over beforehand
 * through remember(). The caches are filled from const methods without a lock, and a later change
 * to the tables does not alter an answer already kept.
 */
#include "StoreMenu.h"

#include "DishFlags.h"
#include "TextUtil.h"

MenuView::Dish StoreMenu::of(const Bills::Dish& d) {
    Dish out;
    out.id = d.id;
    out.name = d.name;
    out.unit = d.unit;
    out.price = d.price;
    out.methodIds = d.methods;
    out.methodPrices = d.methodPrices;
    out.set = d.flags & DishFlags::Set;
    out.fixedSet = d.flags & DishFlags::Fixed;
    out.addOns = d.flags & DishFlags::AddOns;
    out.weighed = d.flags & DishFlags::VarQty;
    out.mustMethod = d.flags & DishFlags::MustMethod;
    out.marketPrice = d.marketPrice;
    out.typedIn = d.flags & DishFlags::Custom;
    return out;
}

std::optional<MenuView::Dish> StoreMenu::dish(const QString& id) const {
    if (const auto it = m_dishes.constFind(id); it != m_dishes.cend()) return *it;
    const std::optional<Bills::Dish> d = Bills::findDish(m_db, id);
    // An unknown id is kept as nullopt, which is why the hash holds optionals: finding the key
    // means "asked before", not "exists".
    const std::optional<Dish> out = d ? std::optional(of(*d)) : std::nullopt;
    m_dishes.insert(id, out);
    return out;
}

std::optional<MenuView::Dish> StoreMenu::dishNamed(const QString& name) const {
    if (const auto it = m_named.constFind(name); it != m_named.cend()) return *it;
    std::optional<Dish> out;
    // An empty name skips the query, so it matches no dish even if a row has an empty name.
    if (!name.isEmpty()) {
        // Names may repeat: the lowest sort wins, then the lowest id, so the choice does not vary
        // between runs.
        Stmt s = m_db.prepare("SELECT id FROM dish WHERE name = ? ORDER BY sort, id LIMIT 1");
        s.bind(1, name);
        if (s.step()) out = dish(s.text(0));
    }
    m_named.insert(name, out);
    return out;
}

QList<MenuView::Unit> StoreMenu::extraUnits(const QString& dishId) const {
    if (const auto it = m_units.constFind(dishId); it != m_units.cend()) return *it;
    QList<Unit> out;
    Stmt s = m_db.prepare("SELECT name, price FROM dish_unit WHERE dish_id = ? ORDER BY id");
    s.bind(1, dishId);
    while (s.step()) out << Unit{s.text(0), s.text(1)};
    m_units.insert(dishId, out);
    return out;
}

// Without a setting, the tablets' own defaults.
StoreMenu::PortionFactors StoreMenu::portionFactorTexts(Db& db) {
    PortionFactors out{QStringLiteral("2"), QStringLiteral("3")};
    // Two lookups by key: SQLite builds a list after IN into a temporary
    // table at every run, and every order reads these.
    Stmt s = db.prepare("SELECT (SELECT value FROM setting WHERE key = 'scale_mid'), "
                        "(SELECT value FROM setting WHERE key = 'scale_large')");
    // Without a FROM the SELECT yields one row, and a missing key comes back as NULL. Each factor
    // therefore falls back alone: with only scale_large stored as "4", the result is "2" and "4".
    if (s.step()) {
        if (!s.isNull(0)) out.mid = s.text(0);
        if (!s.isNull(1)) out.large = s.text(1);
    }
    return out;
}

float StoreMenu::portionFactor(bool large) const {
    // Both slots are filled together, so testing the first is enough, even when the large factor
    // is asked for first.
    if (!m_factors[0]) {
        const PortionFactors f = portionFactorTexts(m_db);
        m_factors[0] = TextUtil::floatValue(f.mid);
        m_factors[1] = TextUtil::floatValue(f.large);
    }
    return *m_factors[large ? 1 : 0];
}

std::optional<MenuView::Entry> StoreMenu::entry(const QString& id) const {
    if (const auto it = m_entries.constFind(id); it != m_entries.cend()) return *it;
    std::optional<Entry> out;
    Stmt s = m_db.prepare("SELECT text, is_method FROM taste WHERE id = ?");
    s.bind(1, id);
    if (s.step()) out = Entry{s.text(0), s.integer(1) != 0};
    m_entries.insert(id, out);
    return out;
}

QList<MenuView::Group> StoreMenu::groups(const QString& setId) const {
    if (const auto it = m_groups.constFind(setId); it != m_groups.cend()) return *it;
    QList<Group> out;
    Stmt s = m_db.prepare("SELECT components, count FROM set_group WHERE set_id = ? ORDER BY sort, id");
    s.bind(1, setId);
    while (s.step()) out << Group{s.text(0), s.text(1)};
    // A set without groups and an unknown set id both give an empty list.
    m_groups.insert(setId, out);
    return out;
}
