/*
 * Builds a printable machine identifier from link-layer addresses. hardwareAddress() formats the
 * first usable entry of interfaces(), which asks the function held in lister() or, while that is
 * empty, getifaddrs. Nothing is cached, so a replaced lister counts from the next call.
 */
#include "DeviceInfo.h"

#include <QStringList>

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

namespace DeviceInfo {
namespace {

InterfaceLister& lister() {
    static InterfaceLister l;
    return l;
}

QList<NetworkInterface> systemInterfaces() {
    QList<NetworkInterface> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface has one entry per address, and ifa_addr may be null; only AF_PACKET entries
        // carry the hardware address.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
        NetworkInterface n;
        n.name = QString::fromLocal8Bit(i->ifa_name);
        // sll_addr is declared with 8 bytes, so a longer stated length is cut.
        n.hardwareAddress = QByteArray(reinterpret_cast<const char*>(ll->sll_addr), qMin<int>(ll->sll_halen, 8));
        n.loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        out.append(n);
    }
    ::freeifaddrs(list);
    return out;
}

} // namespace

QList<NetworkInterface> interfaces() { return lister() ? lister()() : systemInterfaces(); }

void setInterfaceLister(InterfaceLister l) { lister() = std::move(l); }

QString hardwareAddress() {
    for (const NetworkInterface& i : interfaces()) {
        if (i.loopback || i.hardwareAddress.isEmpty() || i.hardwareAddress.count('\0') == i.hardwareAddress.size())
            continue;
        QStringList bytes;
        // uchar keeps a byte such as 0xA1 from turning negative; 0x0A keeps its leading zero as
        // "0A".
        for (const char b : i.hardwareAddress)
            bytes << QStringLiteral("%1").arg(uchar(b), 2, 16, QLatin1Char('0')).toUpper();
        return bytes.join(QLatin1Char(':'));
    }
    return QStringLiteral("null");
}

} // namespace DeviceInfo
