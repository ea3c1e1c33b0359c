#pragma once
// The tablet's protected files: Base64 of the bytes after the byte cipher
// (NSEncDec) under the key the caller gives (the terminal identifier for the
// data files the server sends). Every write replaces the file whole, through
// a temporary file and a rename.

#include <QByteArray>
#include <QString>

namespace ProtectedFile {

// The plain bytes; nothing for a missing file, bad Base64 or an unusable key.
QByteArray read(const QString& path, const QByteArray& key);
// Enciphers `data` under the key and writes it whole; NO when the key is
// one the cipher refuses (and there is data) or the write failed.
bool write(const QString& path, const QByteArray& key, const QByteArray& data);

// The file's bytes as they are; nothing when it cannot be read.
QByteArray readBytes(const QString& path);
// Writes the bytes whole; NO for an empty path or a failed write.
bool writeBytes(const QString& path, const QByteArray& bytes);

} // namespace ProtectedFile
