#pragma once
// What an order line needs of the menu database: the texts and ids of tastes
// and cooking methods, and the extra units of the dishes. Every operation of
// a line that reads them takes the lookup from its caller: the terminal's
// state gives the one over its current menu database (NSServer::getMenuLookup),
// tests and tools their own.

#include <QString>
#include <memory>

class NSATreeClass;
class NSCaipDBClass;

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

    // The lookup over a menu database, which it keeps alive (a sync that
    // replaces the database meanwhile leaves this one whole); without one,
    // none().
    static std::shared_ptr<const DishMenuLookup> of(std::shared_ptr<const NSCaipDBClass> db);
    // The same over a database the caller keeps alive as long as the lookup.
    static std::shared_ptr<const DishMenuLookup> over(const NSCaipDBClass* db);
    // A lookup that knows no taste, no method and no unit: every entry stands
    // for itself.
    static const DishMenuLookup& none();
};
