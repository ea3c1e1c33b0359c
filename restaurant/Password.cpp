/*
 * Makes and checks password hashes through libcrypt. Each new hash gets its own random salt, so
 * hashing one password twice gives different texts; verify therefore passes the stored hash back
 * as the setting, from which crypt_r takes method and salt.
 */
#include "Password.h"

#include <crypt.h>

#include <cstring>
#include <memory>

namespace Password {

QString hash(const QString& password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // Null random bytes: libcrypt takes them from the system's random source.
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting)) return {};
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* out = crypt_r(password.toUtf8().constData(), setting, data.get());
    // libcrypt reports failure as null or as a text starting with "*".
    if (!out || out[0] == '*') return {};
    return QString::fromLatin1(out);
}

bool verify(const QString& password, const QString& storedHash) {
    if (storedHash.isEmpty() || !storedHash.startsWith(QLatin1Char('$'))) return false;
    const QByteArray stored = storedHash.toLatin1();
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* out = crypt_r(password.toUtf8().constData(), stored.constData(), data.get());
    if (!out || out[0] == '*') return false;
    const size_t n = std::strlen(out);
    // The loop below indexes the stored hash by this length, so both must agree first.
    if (n != size_t(stored.size())) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(out[i] ^ stored[qsizetype(i)]);
    return diff == 0;
}

} // namespace Password
