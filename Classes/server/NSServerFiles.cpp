#include "NSServer.h"

#include "NSEncDec.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr qsizetype kPictureHead = 1024;

bool writeWhole(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty()) return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QByteArray encodeText(const QString& text) {
    QStringEncoder enc(NSServer::getEnc());
    return enc.encode(text);
}

} // namespace

QByteArray NSServer::dataReadFromFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QString NSServer::stringReadFromFile(const QString& path) {
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return {};
    QStringDecoder decode(getEnc());
    return decode(f.readAll());
}

QByteArray NSServer::terminalKey() { return encodeText(getMacAdr()); }

QByteArray NSServer::stringDataReadFromFile(const QString& path, const std::optional<QByteArray>& key) {
    const QByteArray stored = dataReadFromFile(path);
    if (stored.isEmpty()) return {};
    const QByteArray enciphered = NSEncDec::decodeBase64(stored);
    if (enciphered.isEmpty()) return {};
    return NSEncDec().Encrypt(enciphered, key ? *key : terminalKey());
}

bool NSServer::stringDataWriteToFile(const QString& path, const std::optional<QByteArray>& key, const QByteArray& data) {
    const QByteArray k = key ? *key : terminalKey();
    // The cipher refuses some keys and answers nothing: that must not pass for
    // a written file of some non-empty data.
    if (!data.isEmpty() && !NSEncDec::isUsableKey(k)) return false;
    return writeWhole(path, NSEncDec::encodeBase64(NSEncDec().Decrypt(data, k)));
}

bool NSServer::stringWriterToFile(const QString& path, const QString& text) { return writeWhole(path, encodeText(text)); }

bool NSServer::dataWriterToFile(const QString& path, const QByteArray& data) { return writeWhole(path, data); }

QByteArray NSServer::readCaipImage(const QString& path) {
    const QByteArray stored = dataReadFromFile(path);
    if (stored.isEmpty()) return {};
    const QByteArray head = NSEncDec().Encrypt(stored.left(kPictureHead), terminalKey());
    if (head.isEmpty()) return {};
    return head + stored.mid(kPictureHead);
}
