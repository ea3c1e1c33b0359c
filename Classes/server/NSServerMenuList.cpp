// The menu database build and the menu list "caipu.dat", which carries the
// settings the restaurant's server pushes to every tablet.

#include "NSCaipDBClass.h"
#include "NSServer.h"
#include "NSWebSearchConditionClass.h"
#include "XMLDocument.h"

void NSServer::loadCaipXml() {
    auto db = std::make_shared<NSCaipDBClass>();
    // Current first: the loading itself reaches the database through the facade.
    setCaipDB(db);
    db->loadDB();
    NSServer().loadCaipu();
}

bool NSServer::loadCaipu() {
    const QByteArray plain = stringDataReadFromFile(getDataPath() + QStringLiteral("/caipu.dat"));
    const Xml::Doc doc = XMLDocument(plain);
    const xmlNode* data = Xml::child(Xml::root(doc), "data");

    setIsShowBigMoney(Xml::childText(data, "showdetailprice") != QLatin1String("NO"));
    setSetUserName(Xml::childText(data, "user"));
    setSetUserPassword(Xml::childText(data, "pass"));
    // Only ever locks: a later list without the lock leaves it until restart.
    if (Xml::childText(data, "lockdesk") == QLatin1String("1")) setCanChooseDesk(false);
    setSetDeskName(Xml::childText(data, "deskid"));
    const xmlNode* comp = Xml::child(data, "compid");
    setJtNO(comp ? Xml::text(comp) : QString());

    const auto db = getCaipDB();
    if (!db) return true;
    db->m_webSearchConditions.clear();
    for (const xmlNode* n : Xml::children(data, "htmcx")) {
        auto q = std::make_shared<NSWebSearchConditionClass>();
        q->title = Xml::text(n);
        q->url = Xml::attr(n, "url");
        q->p1 = Xml::attr(n, "p1");
        q->p2 = Xml::attr(n, "p2");
        q->wst_type = NSWebSearchConditionClass::TypeForUrl(Xml::hasAttr(n, "url"), q->url);
        db->m_webSearchConditions.append(q);
    }
    db->m_AllCaip.clear();
    db->selectCaipuID = QStringLiteral("");
    db->saveNowCaipuID();
    for (const xmlNode* n : Xml::children(data, "caipu"))
        db->m_AllCaip.append(Xml::attr(n, "id") + QStringLiteral(",") + Xml::attr(n, "name"));
    return true;
}
