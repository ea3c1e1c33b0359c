/*
 * Gives order tests their lines and a menu lookup that needs no application state. line()
 * expresses a Kind through the three flags m_bisSet, m_bisExp and m_bAddOn, and leaves the links
 * between heads and members to the desk's renumbering. FakeMenu answers from its own map and unit
 * table.
 */
#pragma once
// Builders for order-line tests: lines of a given kind and price, and a
// small menu that knows two cooking methods, one taste and a few units.

#include "DishMenuLookup.h"
#include "NSATreeClass.h"
#include "NSDishClass.h"

#include <QMap>

namespace orderlines {

class FakeMenu : public DishMenuLookup {
public:
    FakeMenu() {
        m_texts = {{"01", "A"}, {"02", "C"}, {"T3", "B"}};
        m_units.AddItem("4001", "中", "30");
        m_units.AddItem("4002", "瓶", "12");
        // Dish 4001 has the unit 中 twice, at 30 and at 31, with 大 in between, so a reader of this
        // table meets a repeated name under one id.
        m_units.AddItem("4001", "大", "40");
        m_units.AddItem("4001", "中", "31");
    }
    bool FindKouwid(const QString& id) const override { return m_texts.contains(id); }
    QString GetKouwNameByID(const QString& id) const override { return m_texts.value(id, id); }
    QString GetKouwIDByName(const QString& name) const override {
        // QMap::key gives an empty string when no entry has this text; the name is then returned
        // unchanged, just as an unknown id is above.
        const QString id = m_texts.key(name);
        return id.isEmpty() ? name : id;
    }
    const NSATreeClass* Units() const override { return &m_units; }

    QMap<QString, QString> m_texts;
    NSATreeClass m_units;
};

enum class Kind { Plain, SetHead, Component, AddOnHead, AddOn, SetNoLines };

inline DishPtr line(const char* price, float qty, Kind kind = Kind::Plain, int state = NSDishClass::kStateNew) {
    auto d = std::make_shared<NSDishClass>();
    d->m_strPrice = QString::fromUtf8(price);
    d->m_fQuantity = qty;
    d->m_iState = state;
    switch (kind) {
    case Kind::Plain: break;
    case Kind::SetHead: d->m_bisSet = d->m_bisExp = true; break;
    case Kind::Component: d->m_bisExp = true; break;
    case Kind::AddOnHead: d->m_bisSet = d->m_bisExp = d->m_bAddOn = true; break;
    case Kind::AddOn: d->m_bisExp = d->m_bAddOn = true; break;
    case Kind::SetNoLines: d->m_bisSet = true; break;
    }
    return d;
}

// The pointer is copied, not the line: the surcharge is set on the caller's record, which is
// returned so that the call can wrap line() inside a list.
inline DishPtr withSurcharge(DishPtr d, float price2) {
    d->m_fPrice2 = Money::fromValue(price2);
    return d;
}

} // namespace orderlines
