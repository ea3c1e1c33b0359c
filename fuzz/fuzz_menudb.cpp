// The menu database over arbitrary data files. Input: one mode byte, then the
// deciphered texts of the category, dish, taste, user, reason, set-component
// and unit files, separated by 0xFF bytes (an empty or missing part: no such
// file). Mode bit 0 stores the parts as they are instead of protecting them,
// which exercises Base64 and the cipher; bit 1 makes them the files of menu
// "3" chosen in "now.dat". Seeds come from the menu fixtures.
#include "NSCaipDBClass.h"
#include "NSEncDec.h"
#include "NSServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace {

const char* const kFiles[] = {"stCategory.dat", "caip.dat", "kouw.dat", "yonghxx.dat",
                              "tuidyy.dat",     "stBom.dat", "stUnits.dat"};

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void checkTable(const NSATreeClass& t) {
    check(t.m_length >= 1);
    for (const qsizetype n : {t.m_uint.size(), t.m_pid.size(), t.m_code.size(), t.m_name.size(), t.m_state.size(),
                              t.m_str1.size(), t.m_str2.size(), t.m_int2.size()})
        check(n == t.m_length);
    for (int i = 1; i < t.m_length; ++i) check(t.m_pid[i] >= 0 && t.m_pid[i] < i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const QString dataPath = dir.path();
    if (size == 0 || !dir.isValid()) return 0;
    NSServer::resetState();
    NSServer::setDataPath(dataPath);
    NSServer::setMacAdr(QStringLiteral("null"));

    const QByteArray input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const bool raw = data[0] & 1;
    const bool menu3 = data[0] & 2;
    for (const QString& name : QDir(dataPath).entryList(QDir::Files)) QFile::remove(dataPath + "/" + name);

    const QList<QByteArray> parts = input.split(char(0xFF));
    for (int i = 0; i < int(std::size(kFiles)) && i < parts.size(); ++i) {
        if (parts[i].isEmpty()) continue;
        QString name = QString::fromLatin1(kFiles[i]);
        if (menu3 && i == 0) name = QStringLiteral("stc3.dat");
        if (menu3 && i == 1) name = QStringLiteral("3.dat");
        put(dataPath + "/" + name, raw ? parts[i] : NSEncDec::protect(parts[i], QStringLiteral("null")));
    }
    if (menu3) put(dataPath + QStringLiteral("/now.dat"), "3");

    NSCaipDBClass db(NSServer::dataFolder());
    db.loadDB();

    for (const auto& t : {db.m_Units, db.m_AllUnits, db.m_kouws, db.m_users, db.m_SellOut, db.m_Tuidyy, db.m_Bom})
        checkTable(*t);
    bool twoLevels = false;
    for (const CplbTreePtr& top : db.rootCplbTrees) {
        check(top != nullptr);
        twoLevels = twoLevels || !top->subCplbTrees.isEmpty();
        for (const CplbTreePtr& sub : top->subCplbTrees) check(sub->subCplbTrees.isEmpty());
    }
    check(!twoLevels || !db.isOneLevel);

    QList<CaipPtr> found;
    const QString typed = parts.isEmpty() ? QString() : QString::fromUtf8(parts.last().left(8));
    for (const QString& text : {QString(), QStringLiteral("A"), QStringLiteral("1"), typed})
        db.GetCaipArrayBySQCode(text, found);
    for (const CaipPtr& c : db.m_CaipArray) {
        check(db.GetCaipFromID(c->m_strID) != nullptr);
        (void)NSCplbTreeClass::getCplbTreeFromCplbTrees(c->m_strCategory, db.rootCplbTrees);
        (void)db.IsCaipSellOut(c->m_strID);
    }
    for (const NSKouwClass& k : db.m_KwzfArray) {
        check(db.FindKouwid(k.m_strKouwid));
        (void)db.GetKouwIDByName(db.GetKouwNameByID(k.m_strKouwid));
    }
    for (int i = 0; i < db.m_users->m_length; ++i) (void)db.GetUserIDFromUserName(db.m_users->m_name[i]);
    for (int i = 0; i <= db.m_Bom->m_length; ++i) (void)db.bomTitle(i);
    return 0;
}
