#pragma once
// What identifies this machine: the hardware address of its first network
// interface that is not the loopback, as "AA:BB:CC:DD:EE:FF"; "null" when it
// has none. Where the interfaces come from can be replaced (tests).

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace DeviceInfo {

struct NetworkInterface {
    QString name;
    QByteArray hardwareAddress; // raw bytes; empty when the interface has none
    bool loopback = false;
};
using InterfaceLister = std::function<QList<NetworkInterface>()>;

// The interfaces in the order the system lists them.
QList<NetworkInterface> interfaces();
// Replaces the system's list; an empty function restores it.
void setInterfaceLister(InterfaceLister lister);

QString hardwareAddress();

} // namespace DeviceInfo
