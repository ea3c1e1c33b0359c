// The waiter login and the device identifier it carries.

#include "NSServer.h"
#include "NSTcpPacket.h"
#include "NSUserClass.h"
#include "WaiterSessions.h"
#include "XMLDocument.h"

#include <QFile>
#include <QStringEncoder>
#include <QSaveFile>
#include <QUuid>

namespace {

bool isDeviceId(const QString& text) {
    return !QUuid::fromString(text).isNull();
}

} // namespace

// Answers from memory first, then from the file, and creates an identifier only when neither has a
// valid one. A file with damaged text is therefore replaced by a new identifier.
QString NSServer::getDeviceId() {
    if (!s.deviceId.isEmpty()) return s.deviceId;
    const QString folder = getDataPath();
    const QString path = folder + u'/' + QLatin1String(NSServer::kDeviceIdFile);
    if (!folder.isEmpty()) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QString stored = QString::fromLatin1(f.read(64)).trimmed();
            if (isDeviceId(stored)) return s.deviceId = stored;
        }
    }
    s.deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Without a data folder the identifier lasts for this process only.
    if (!folder.isEmpty()) {
        // QSaveFile replaces the old file only at commit, so a stop halfway leaves no partial
        // identifier. If writing fails, the one in memory still serves until the program ends.
        QSaveFile out(path);
        if (out.open(QIODevice::WriteOnly)) {
            out.write(s.deviceId.toLatin1());
            out.commit();
        }
    }
    return s.deviceId;
}

// Returns the server's code, or -1 when the user could not be set or no reply could be read. The
// answered flag tells those apart: -1 with true means a message came but could not be read as a
// login reply.
int NSServer::login(NSUserClass& user, bool* answered) {
    if (answered) *answered = false;
    NSTcpPacket packet(link(), NSTcpPacket::kLogin);
    if (!packet.setUser(user, getJtNO())) return -1;
    packet.addElement(QStringLiteral("openuid"), getDeviceId());
    // The session this login follows: lines stored in it are this tablet's.
    if (const QString before = WaiterSessions::previous(user.m_strUserID); !before.isEmpty())
        packet.addElement(QStringLiteral("previoussession"), before);
    const std::optional<ReplyParser::Login> read = packet.sendPacketForLogin(user, getJtNO());
    if (answered) *answered = !packet.receiveMessage().isNull();
    if (!read) return -1;
    // The settings are taken and saved whatever the code is, so a refused login can change them
    // too; the session is kept only for code 0.
    takeLogin(*read);
    writeINI();
    if (read->code == 0) {
        // The session this login opened: the waiter's changes carry it.
        QStringEncoder encode(getEnc());
        const Xml::Doc doc = XMLDocument(encode(packet.receiveMessage()));
        WaiterSessions::keep(user.m_strUserID, Xml::childText(Xml::child(Xml::root(doc), "data"), "session"));
    }
    return read->code;
}

// An absent medium or large style leaves the present one in place, while the two connection flags
// are overwritten by each reply that was read.
void NSServer::takeLogin(const ReplyParser::Login& read) {
    if (read.medium) setFMIDSTYLE(*read.medium);
    if (read.large) setFBIGSTYLE(*read.large);
    setIsSendClose(read.sendClose);
    setIsLongSocket(read.longSocket);
}
