#pragma once
// The restaurant's menu as the store holds it, seen as the rule of an order
// line reads a menu (MenuView over the tables dish, dish_unit, taste,
// set_group and the portion settings). One lives for one request: what it
// read stays read.

#include "Bills.h"
#include "MenuView.h"

#include <QHash>

class StoreMenu final : public MenuView {
public:
    explicit StoreMenu(Db& db) : m_db(db) {}

    // The dish as the rule reads it, from the bills' record of it.
    static Dish of(const Bills::Dish& d);
    // The factors of a medium and a large portion the login gives the
    // tablets, as the settings write them; one read gives both.
    struct PortionFactors {
        QString mid, large;
    };
    static PortionFactors portionFactorTexts(Db& db);

    // A dish the request has read already: the rule reads it from here.
    void remember(const Bills::Dish& d) const { m_dishes.insert(d.id, of(d)); }

    std::optional<Dish> dish(const QString& id) const override;
    std::optional<Dish> dishNamed(const QString& name) const override;
    QList<Unit> extraUnits(const QString& dishId) const override;
    float portionFactor(bool large) const override;
    std::optional<Entry> entry(const QString& id) const override;
    QList<Group> groups(const QString& setId) const override;

private:
    Db& m_db;
    mutable QHash<QString, std::optional<Dish>> m_dishes;
    mutable QHash<QString, std::optional<Dish>> m_named;
    mutable QHash<QString, QList<Unit>> m_units;
    mutable QHash<QString, std::optional<Entry>> m_entries;
    mutable QHash<QString, QList<Group>> m_groups;
    mutable std::optional<float> m_factors[2];
};
