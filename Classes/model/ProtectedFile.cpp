/*
 * Stores bytes either as they are or enciphered and then Base64 encoded, with reading undoing the
 * two steps in reverse order. A failed read gives an empty array, just as an empty file does,
 * while a failed write answers false.
 */
#include "ProtectedFile.h"

#include "NSEncDec.h"

#include <QFile>
#include <QSaveFile>

namespace ProtectedFile {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // The old file stays in place until commit, so a short write loses nothing.
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QByteArray read(const QString& path, const QByteArray& key) {
    const QByteArray stored = readBytes(path);
    if (stored.isEmpty()) return {};
    const QByteArray enciphered = NSEncDec::decodeBase64(stored);
    if (enciphered.isEmpty()) return {};
    // Writing goes through Decrypt, so reading takes Encrypt: change both or neither.
    return NSEncDec().Encrypt(enciphered, key);
}

bool write(const QString& path, const QByteArray& key, const QByteArray& data) {
    // The cipher refuses some keys and answers nothing: that must not pass for
    // a written file of some non-empty data.
    if (!data.isEmpty() && !NSEncDec::isUsableKey(key)) return false;
    return writeBytes(path, NSEncDec::encodeBase64(NSEncDec().Decrypt(data, key)));
}

} // namespace ProtectedFile
