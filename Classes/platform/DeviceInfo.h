#pragma once
// What identifies this machine: the hardware address of its first network
// interface that is not the loopback, as "AA:BB:CC:DD:EE:FF"; "null" when it
// has none.

#include <QString>

namespace DeviceInfo {

QString hardwareAddress();

} // namespace DeviceInfo
