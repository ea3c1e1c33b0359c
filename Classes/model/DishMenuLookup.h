#pragma once
// What an order line needs of the menu database: the texts and ids of tastes
// and cooking methods, and the extra units of the dishes. Lines ask the
// current menu database through current(); tests and tools may hand in their
// own lookup to the operations that take one.

#include <QString>
#include <memory>

class NSATreeClass;

class DishMenuLookup {
public:
    virtual ~DishMenuLookup() = default;

    // YES when the id is a known taste or cooking method.
    virtual bool FindKouwid(const QString& id) const = 0;
    // The text of a taste or method id; the id itself when there is none.
    virtual QString GetKouwNameByID(const QString& id) const = 0;
    // The id of a taste or method text; the text itself when there is none.
    virtual QString GetKouwIDByName(const QString& name) const = 0;
    // The extra units (code = dish id, name = unit name, state = unit price),
    // or null when there are none.
    virtual const NSATreeClass* Units() const = 0;

    // The current menu database of the application state; without one, a
    // lookup that knows no taste, no method and no unit.
    static std::shared_ptr<const DishMenuLookup> current();
};
