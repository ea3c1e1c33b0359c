#include "DeviceInfo.h"

#include <QStringList>

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

namespace DeviceInfo {

QString hardwareAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return QStringLiteral("null");
    QString found;
    for (ifaddrs* i = list; i && found.isEmpty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_PACKET || (i->ifa_flags & IFF_LOOPBACK)) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
        if (ll->sll_halen == 0) continue;
        bool zero = true;
        QStringList bytes;
        for (int b = 0; b < ll->sll_halen && b < 8; ++b) {
            zero = zero && ll->sll_addr[b] == 0;
            bytes << QStringLiteral("%1").arg(ll->sll_addr[b], 2, 16, QLatin1Char('0')).toUpper();
        }
        if (!zero) found = bytes.join(QLatin1Char(':'));
    }
    ::freeifaddrs(list);
    return found.isEmpty() ? QStringLiteral("null") : found;
}

} // namespace DeviceInfo
