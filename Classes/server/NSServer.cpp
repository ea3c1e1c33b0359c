/*
 * Holds the tablet's process-wide values in the one static State `s` and carries out the
 * operations on it that take more than a plain read or write. The language table is made on first
 * use and afterwards told of each change to the encoding, skin folder or resource root. resetState
 * and releaseStatic both stop SoldOutRefresh before they touch the state. Nothing here locks `s`.
 */
#include "NSServer.h"

#include "DishMenuLookup.h"
#include "LanguageText.h"
#include "NSCaipDBClass.h"
#include "NSLangueManager.h"
#include "NSTcpNet.h"
#include "NSUserClass.h"
#include "ScreenHost.h"
#include "SoldOutRefresh.h"
#include "TerminalLink.h"
#include "WaiterSessions.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

NSServer::State NSServer::s;

void NSServer::resetState() {
    // A list asked for under the old state must not land in the new one.
    SoldOutRefresh::stop();
    s = State{};
    WaiterSessions::reset();
}
NSServer::State& NSServer::state() { return s; }

// The two orientation flags are never both set through these setters: turning one on clears the
// other, while turning one off leaves the other as it was.
void NSServer::setMustShu(bool v) {
    s.mustShu = v;
    if (v) s.mustHeng = false;
}

void NSServer::setMustHeng(bool v) {
    if (v) s.mustShu = false;
    s.mustHeng = v;
}

NSLangueManager::Folders NSServer::languageFolders() { return {s.skinsPath, s.resourceRoot, s.enc}; }

// Made from the folders known at the first call; the setters below hand later changes to the same
// object, so pointers already given out stay current.
std::shared_ptr<NSLangueManager> NSServer::getLangueManager() {
    if (!s.langueManager) s.langueManager = std::make_shared<NSLangueManager>(languageFolders());
    return s.langueManager;
}

QString langText(const char* key) { return NSServer::getLangueManager()->word(QString::fromLatin1(key)); }

// The language table reads the folders of the state: it follows them.
void NSServer::setEnc(QStringConverter::Encoding v) {
    s.enc = v;
    if (s.langueManager) s.langueManager->setFolders(languageFolders());
}

void NSServer::setSkinsPath(const QString& v) {
    s.skinsPath = v;
    if (s.langueManager) s.langueManager->setFolders(languageFolders());
}

void NSServer::setResourceRoot(const QString& root) {
    s.resourceRoot = root;
    if (s.langueManager) s.langueManager->setFolders(languageFolders());
}

// Unlike resetState this keeps the port, the flags, the encoding and the resource root, and drops
// only objects and texts.
void NSServer::releaseStatic() {
    // The root controller is not owned and the flags are plain values; every
    // owned object and text is dropped, once no request runs beside them.
    SoldOutRefresh::stop();
    s.langueManager.reset();
    s.tcp.reset();
    s.copyDeskId = QString();
    s.setDeskName = s.setUserName = s.setUserPassword = QString();
    s.mac = QString();
    s.ip = QString();
    s.docPath = s.temPath = s.dataPath = s.caippicPath = s.skinsPath = s.mediaPath = QString();
    s.caipDB.reset();
    s.useCplbTree.reset();
    s.deskArray.reset();
    s.nowDesk.reset();
    s.user.reset();
    s.jtNO = QString();
    s.welShowFormName = QString();
    s.rubbishs.reset();
    s.caipCopys.reset();
    s.ip2 = QString();
    s.desks.reset();
    s.credentialStore.reset();
}

std::shared_ptr<const DishMenuLookup> NSServer::getMenuLookup() { return DishMenuLookup::of(s.caipDB); }

SoldOutList NSServer::getSoldOut() { return SoldOutList::of(s.caipDB.get()); }

ServerLink& NSServer::link() {
    // Never destroyed: connections still open at exit close over it.
    static TerminalLink* const terminal = new TerminalLink;
    return *terminal;
}

bool NSServer::isWifiConnection() {
    if (const auto check = getWifiCheck()) return check();
    // Blank entries are dropped, so "wlan0, ,eth1" gives two names.
    QStringList names;
    for (const QString& n : getWifiInterfaces().split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty()) names << n.trimmed();
    return NSTcpNet::hasUpIPv4Interface(names);
}

QString NSServer::nowUserId() {
    return getNowUser()->m_strUserID;
}

// Without a root controller the text is dropped silently.
void NSServer::showToast(const QString& text) {
    if (ScreenHost* host = s.rootController) host->showAyncStyle(text);
}

// The skin's sound wins over the built-in one. The answer is false when neither file exists or no
// host is set to play it.
bool NSServer::playSound(const QString& name) {
    QString path = s.skinsPath + QStringLiteral("/") + name + QStringLiteral(".WAV");
    // With no skin folder the path would start at the file system's root, so the empty case goes
    // straight to the resources.
    if (s.skinsPath.isEmpty() || !QFile::exists(path)) {
        path = resourcePath(name + QStringLiteral(".WAV"));
        if (!QFile::exists(path)) return false;
    }
    ScreenHost* host = s.rootController;
    return host && host->playSoundFile(path);
}

// Reads the whole log and writes it again with the new entry, so each call costs more as the log
// grows. QSaveFile replaces the old log only at commit, so a write that fails leaves it intact. A
// missing log counts as empty.
void NSServer::saveDebugLog(const QString& text) {
    const QString path = s.dataPath + QStringLiteral("/log.log");
    QString old;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) old = QString::fromUtf8(in.readAll());
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write((old + QStringLiteral("\r\n") + line + QStringLiteral(" ") + text).toUtf8());
    out.commit();
}
