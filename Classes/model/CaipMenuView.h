#pragma once
// The tablet's menu database as the rule of an order line (MenuLine) reads
// a menu: its dishes (of any listed menu), extra units, tastes and cooking
// methods, set-meal table, and the portion factors the login gave. It holds
// the database by reference: the caller keeps it alive.

#include "MenuView.h"

class NSCaipClass;
class NSCaipDBClass;

class CaipMenuView final : public MenuView {
public:
    CaipMenuView(const NSCaipDBClass& db, float medium = 2.0f, float large = 3.0f)
        : m_db(db), m_medium(medium), m_large(large) {}

    // A menu item as the rule reads a dish.
    static Dish of(const NSCaipClass& caip);

    std::optional<Dish> dish(const QString& id) const override;
    std::optional<Dish> dishNamed(const QString& name) const override;
    QList<Unit> extraUnits(const QString& dishId) const override;
    float portionFactor(bool large) const override { return large ? m_large : m_medium; }
    std::optional<Entry> entry(const QString& id) const override;
    QList<Group> groups(const QString& setId) const override;

private:
    const NSCaipDBClass& m_db;
    float m_medium, m_large;
};
