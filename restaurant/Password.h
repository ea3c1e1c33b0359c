#pragma once
// Staff passwords are kept only as salted crypt(3) hashes (yescrypt).

#include <QString>

namespace Password {

// A new salted hash of the password; empty when the system cannot make one.
QString hash(const QString& password);
// Whether the password matches the stored hash (compared in constant time).
// An empty or unreadable hash matches nothing.
bool verify(const QString& password, const QString& storedHash);

} // namespace Password
