/*
 * Gives order lines one interface to tastes, methods and units, with or without a menu database.
 * of() chooses the implementation: a database is wrapped in an object that forwards each call, and
 * a null one gets the shared NoMenu, which hands ids and names back unchanged.
 */
#include "DishMenuLookup.h"

#include "NSCaipDBClass.h"

namespace {

class NoMenu final : public DishMenuLookup {
public:
    bool FindKouwid(const QString&) const override { return false; }
    QString GetKouwNameByID(const QString& id) const override { return id; }
    QString GetKouwIDByName(const QString& name) const override { return name; }
    const NSATreeClass* Units() const override { return nullptr; }
};

class CaipDBLookup final : public DishMenuLookup {
public:
    explicit CaipDBLookup(std::shared_ptr<const NSCaipDBClass> db) : m_db(std::move(db)) {}
    bool FindKouwid(const QString& id) const override { return m_db->FindKouwid(id); }
    QString GetKouwNameByID(const QString& id) const override { return m_db->GetKouwNameByID(id); }
    QString GetKouwIDByName(const QString& name) const override { return m_db->GetKouwIDByName(name); }
    const NSATreeClass* Units() const override { return m_db->m_Units.get(); }

private:
    std::shared_ptr<const NSCaipDBClass> m_db;
};

const std::shared_ptr<const NoMenu>& noMenu() {
    // Made once and kept until the program ends, so the reference none() returns stays valid.
    static const auto none = std::make_shared<const NoMenu>();
    return none;
}

} // namespace

std::shared_ptr<const DishMenuLookup> DishMenuLookup::of(std::shared_ptr<const NSCaipDBClass> db) {
    if (db) return std::make_shared<CaipDBLookup>(std::move(db));
    return noMenu();
}

// The pointer is paired with an empty owner, so nothing is freed through it. of() tests the
// pointer and not the owner, so a null db still ends in NoMenu.
std::shared_ptr<const DishMenuLookup> DishMenuLookup::over(const NSCaipDBClass* db) {
    // Not owned: the caller keeps the database.
    return of(std::shared_ptr<const NSCaipDBClass>(std::shared_ptr<const NSCaipDBClass>(), db));
}

const DishMenuLookup& DishMenuLookup::none() { return *noMenu(); }
