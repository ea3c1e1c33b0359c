// Start-up loading: the folders of the terminal, the default skin of a first
// start, and the whole state load in its fixed order.

#include "NSServer.h"
#include "TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    if (makeFolder(skins) && TextUtil::intValue(getJtNO()) <= 1) {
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

void NSServer::loadState() {
    loadState(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

void NSServer::loadState(const QString& docPath) {
    // The data files are keyed with the terminal identifier.
    if (getMacAdr().isEmpty()) setMacAdr(QStringLiteral("null"));
    loadEnc();
    loadPath(docPath);
    loadIni();
    createDir();
    loadCaipXml();
    loadOutDesk();
    loadDesks(std::nullopt, false);
    getLangueManager();
    setInterfaceType(2);
}
