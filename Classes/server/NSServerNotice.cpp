// The screen notice: one UDP datagram to the restaurant's side whenever the
// tablet shows something else for a server table.

#include "NSServer.h"
#include "UdpSender.h"

#include <QStringEncoder>

void NSServer::sendTV(const QString& screen, const QString& deskId, const QString& detail) {
    // An offline table (or none) is nothing the restaurant can follow.
    if (deskId.isEmpty()) return;
    const QString text = QStringLiteral("<%1:%2:%3>").arg(screen, deskId, detail.isNull() ? QString("") : detail);
    // Displays on the restaurant's side read Chinese names in GB18030.
    QStringEncoder gb18030("GB18030");
    if (!gb18030.isValid()) return;
    const QByteArray bytes = gb18030.encode(text);
    if (gb18030.hasError()) return;
    UdpSender::sendDatagram(getIp(), getPort(), bytes);
}
