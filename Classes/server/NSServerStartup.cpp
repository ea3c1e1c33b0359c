// Start-up loading: the folders of the terminal, the default skin of a first
// start, and the whole state load in its fixed order.

#include "AccessRules.h"
#include "NSServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Creates a missing folder (and a missing documents folder above it);
// YES only when this call created it.
bool makeFolder(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path)) return false;
    return QDir().mkpath(path);
}

// Copies an application resource unless the target exists. Resources are
// read-only; the copy must stay replaceable by later downloads and wipes.
void copyResource(const QString& resource, const QString& target) {
    if (QFileInfo::exists(target)) return;
    if (QFile::copy(resource, target))
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

constexpr const char* kTerminalIdFile = "terminal.id";

// What a kept identifier may be: a text the requests can carry and the cipher
// can use as its key.
bool isTerminalId(const QByteArray& text) {
    if (text.isEmpty() || text.size() > 64) return false;
    for (const char c : text)
        if (c <= ' ' || c > '~' || c == '"' || c == '<' || c == '>' || c == '&') return false;
    return true;
}

// Empties a folder, keeping the entries named.
void emptyFolder(const QString& path, const QStringList& keep = {}) {
    if (path.isEmpty()) return;
    const QDir dir(path);
    for (const QFileInfo& e : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (keep.contains(e.fileName())) continue;
        if (e.isDir() && !e.isSymLink()) QDir(e.filePath()).removeRecursively();
        else QFile::remove(e.filePath());
    }
}

} // namespace

void NSServer::loadPath() {
    loadPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void NSServer::loadPath(const QString& docPath) {
    setDocPath(docPath);
    setTemPath(QDir::tempPath());
    setDataPath(docPath + QStringLiteral("/data"));
    setCaippicPath(docPath + QStringLiteral("/caippic"));
    setSkinsPath(docPath + QStringLiteral("/skins"));
    setMediaPath(docPath + QStringLiteral("/media"));
}

void NSServer::createDir() {
    makeFolder(getDataPath());
    makeFolder(getCaippicPath());
    const QString skins = getSkinsPath();
    if (makeFolder(skins) && AccessRules::isDemoCompany(getJtNO())) {
        const QString skin = resourcePath(QStringLiteral("INTERFACE.XML"));
        if (QFileInfo::exists(skin)) copyResource(skin, skins + QStringLiteral("/INTERFACE.XML"));
        for (int n = 1; n <= 99; ++n) {
            const QString name = QStringLiteral("%1.jpg").arg(n);
            const QString picture = resourcePath(name);
            if (!QFileInfo::exists(picture)) break;
            copyResource(picture, skins + QStringLiteral("/") + name.toUpper());
        }
    }
    makeFolder(getMediaPath());
}

void NSServer::loadTerminalId(const std::function<QString()>& firstStart) {
    const QString path = getDataPath() + u'/' + QLatin1String(kTerminalIdFile);
    if (!getDataPath().isEmpty()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray kept = f.read(128).trimmed();
            if (isTerminalId(kept)) {
                setMacAdr(QString::fromLatin1(kept));
                return;
            }
        }
    }
    QString id = getMacAdr();
    if (id.isEmpty() && firstStart) {
        id = firstStart();
        // Without a hardware address the tablet still needs a name of its
        // own: tablets sharing "null" would share their logins on the server.
        if (id == QLatin1String("null") || !isTerminalId(id.toLatin1()) || id.toLatin1() != id.toUtf8())
            id = getDeviceId();
    }
    if (!isTerminalId(id.toLatin1()) || id.toLatin1() != id.toUtf8()) id = QStringLiteral("null");
    setMacAdr(id);
    if (getDataPath().isEmpty()) return;
    makeFolder(getDataPath());
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(id.toLatin1() + '\n');
        out.commit();
    }
}

void NSServer::wipeData() {
    emptyFolder(getSkinsPath());
    emptyFolder(getDataPath(), {QStringLiteral("Orvex.ini"), QLatin1String(kTerminalIdFile),
                                QLatin1String(kDeviceIdFile)});
    emptyFolder(getCaippicPath());
    emptyFolder(getMediaPath());
    // A wiped terminal knows nothing of the restaurant, its sold-out dishes neither.
    setCaipDB(nullptr);
    loadCaipXml();
}

void NSServer::loadState(const std::optional<QString>& docPath, const std::function<QString()>& firstStart) {
    // Later steps read what earlier ones set up: encoding, paths, settings,
    // folders, terminal identifier, menu database.
    loadEnc();
    if (docPath)
        loadPath(*docPath);
    else
        loadPath();
    loadIni();
    createDir();
    // Data files, pictures and request names are keyed with the terminal
    // identifier: the one this data folder was first given, so a new network
    // adapter does not lock the tablet out of its own data.
    loadTerminalId(firstStart);
    loadCaipXml();
    loadOutDesk();
    loadDesks(std::nullopt, false);
    getLangueManager();
    setInterfaceType(2);
}
