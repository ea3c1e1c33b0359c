// The menu database build and the menu list "caipu.dat", which carries the
// settings the restaurant's server pushes to every tablet.

#include "CredentialStore.h"
#include "NSCaipDBClass.h"
#include "NSServer.h"
#include "NSWebSearchConditionClass.h"
#include "SoldOutList.h"
#include "XMLDocument.h"

namespace {

// One "id,name" entry per menu of the list.
QStringList menuEntries(const xmlNode* data) {
    QStringList entries;
    for (const xmlNode* n : Xml::children(data, "caipu"))
        entries.append(Xml::attr(n, "id") + QStringLiteral(",") + Xml::attr(n, "name"));
    return entries;
}

const xmlNode* menuListData(const Xml::Doc& doc) { return Xml::child(Xml::root(doc), "data"); }

// Marks the place of a password that was moved into the credential store.
constexpr const char* kKeptMark = "kept";

// The preset user's password arrives in the menu list (a secret the server
// made for this tablet). Where the credential store outlives the process, the
// secret moves there and the stored list keeps only a mark in its place, so
// it never lies in a file; the mark then stands for the stored secret.
void takePresetPassword(const Xml::Doc& doc, const QString& path) {
    xmlNode* pass = Xml::child(Xml::child(Xml::root(doc), "data"), "pass");
    const QString secretName = QString::fromLatin1(NSServer::kUserPasswordSecret);
    auto store = NSServer::getCredentialStore();
    if (pass && Xml::hasAttr(pass, kKeptMark)) {
        const QString stored = store->readSecret(secretName);
        NSServer::setSetUserPassword(stored.isNull() ? QStringLiteral("") : stored);
        return;
    }
    const QString secret = Xml::text(pass);
    NSServer::setSetUserPassword(secret);
    if (secret.isEmpty() || !store->writeSecret(secretName, secret)) return;
    Xml::setText(pass, QString());
    Xml::setAttr(pass, kKeptMark, QStringLiteral("1"));
    NSServer().stringDataWriteToFile(path, std::nullopt, Xml::dump(doc));
}

} // namespace

void NSServer::loadCaipXml() {
    const std::shared_ptr<NSCaipDBClass> before = getCaipDB();
    auto db = std::make_shared<NSCaipDBClass>(dataFolder());
    setCaipDB(db);
    // A restaurant with menus has only per-menu dish and category files; the
    // build finds the first menu's files through the list, so the list must
    // be known before it, or the restaurant's dishes would give way to the
    // demo menu.
    {
        const Xml::Doc doc = XMLDocument(NSServer().stringDataReadFromFile(getDataPath() + QStringLiteral("/caipu.dat")));
        db->m_AllCaip = menuEntries(menuListData(doc));
    }
    db->loadDB();
    // The dishes run out of are the restaurant's, whatever files were read.
    if (before) SoldOutList::carry(*before, *db);
    NSServer().loadCaipu();
}

bool NSServer::loadCaipu() {
    const QString path = getDataPath() + QStringLiteral("/caipu.dat");
    const QByteArray plain = stringDataReadFromFile(path);
    const Xml::Doc doc = XMLDocument(plain);
    const xmlNode* data = menuListData(doc);

    setIsShowBigMoney(Xml::childText(data, "showdetailprice") != QLatin1String("NO"));
    setSetUserName(Xml::childText(data, "user"));
    takePresetPassword(doc, path);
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
    db->m_AllCaip = menuEntries(data);
    return true;
}
