/*
 * Reads and writes the data folder's files through ProtectedFile, either as plain bytes, as text
 * in the getEnc encoding, or under a key. Callers that give no key share terminalKey, so what one
 * of them writes another can read back.
 */
#include "NSServer.h"

#include "NSEncDec.h"
#include "ProtectedFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr qsizetype kPictureHead = 1024;

QByteArray encodeText(const QString& text) {
    QStringEncoder enc(NSServer::getEnc());
    return enc.encode(text);
}

} // namespace

QByteArray NSServer::dataReadFromFile(const QString& path) { return ProtectedFile::readBytes(path); }

QString NSServer::stringReadFromFile(const QString& path) {
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    QStringDecoder decode(getEnc());
    return decode(f.readAll());
}

QByteArray NSServer::terminalKey() { return encodeText(getMacAdr()); }

DataFolder NSServer::dataFolder() { return {getDataPath(), terminalKey(), getEnc()}; }

// Only an absent key falls back to terminalKey; an empty key that is given is passed on as it is.
QByteArray NSServer::stringDataReadFromFile(const QString& path, const std::optional<QByteArray>& key) {
    return ProtectedFile::read(path, key ? *key : terminalKey());
}

bool NSServer::stringDataWriteToFile(const QString& path, const std::optional<QByteArray>& key, const QByteArray& data) {
    return ProtectedFile::write(path, key ? *key : terminalKey(), data);
}

bool NSServer::stringWriterToFile(const QString& path, const QString& text) {
    return ProtectedFile::writeBytes(path, encodeText(text));
}

bool NSServer::dataWriterToFile(const QString& path, const QByteArray& data) {
    return ProtectedFile::writeBytes(path, data);
}

// Only the first 1024 bytes go through the cipher: of a 5000-byte picture, the other 3976 are
// appended as stored. An unreadable file or a failed cipher gives an empty result, never a
// headless picture.
QByteArray NSServer::readCaipImage(const QString& path) {
    const QByteArray stored = dataReadFromFile(path);
    if (stored.isEmpty()) return {};
    const QByteArray head = NSEncDec().Encrypt(stored.left(kPictureHead), terminalKey());
    if (head.isEmpty()) return {};
    return head + stored.mid(kPictureHead);
}
