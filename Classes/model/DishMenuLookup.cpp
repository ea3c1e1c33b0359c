#include "DishMenuLookup.h"

#include "NSServer.h"

#if __has_include("NSCaipDBClass.h")
#include "NSCaipDBClass.h"
#define ORVEX_HAVE_CAIPDB 1
#endif

namespace {

class NoMenu final : public DishMenuLookup {
public:
    bool FindKouwid(const QString&) const override { return false; }
    QString GetKouwNameByID(const QString& id) const override { return id; }
    QString GetKouwIDByName(const QString& name) const override { return name; }
    const NSATreeClass* Units() const override { return nullptr; }
};

#ifdef ORVEX_HAVE_CAIPDB
// Holds the database, so a sync that replaces it meanwhile leaves this one whole.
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
#endif

} // namespace

std::shared_ptr<const DishMenuLookup> DishMenuLookup::current() {
#ifdef ORVEX_HAVE_CAIPDB
    if (auto db = NSServer::getCaipDB()) return std::make_shared<CaipDBLookup>(std::move(db));
#endif
    static const auto none = std::make_shared<NoMenu>();
    return none;
}
