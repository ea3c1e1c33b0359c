#pragma once
// Table states as the server's table map, its table replies and the offline
// list carry them (`NSDeskClass::m_strDeskState`, `NSATreeClass::m_state`).
// They are compared as text, so each has one spelling here.

#include <QString>

namespace DeskState {
inline const QString kFree = QStringLiteral("1");
inline const QString kReserved = QStringLiteral("4");
// Reserved, with dishes ordered in advance.
inline const QString kReservedWithDishes = QStringLiteral("5");
// Reserved, with or without dishes: the table's reads name its reservation
// where an open table's name its bill.
inline bool isReserved(const QString& state) { return state == kReserved || state == kReservedWithDishes; }
// Open; also set on the tablet after it opened a table itself.
inline const QString kOpen = QStringLiteral("6");
// A further state of the server's own.
inline const QString kOther = QStringLiteral("7");
// The table-map entry that starts a new offline table.
inline const QString kNewOffline = QStringLiteral("新建");
// An offline table of the tablet's offline list.
inline const QString kOffline = QStringLiteral("离线新建");
} // namespace DeskState
