#pragma once
// The terminal's symmetric byte cipher and Base64. The restaurant server uses
// this same code, so the table, the stepping and the byte arithmetic are the
// protocol and the stored file formats.
//
// The names stand opposite to their effect and the callers rely on the
// effects: Decrypt enciphers (every writer), Encrypt deciphers (every reader).

#include <QByteArray>
#include <QString>

class NSEncDec {
public:
    NSEncDec(); // init

    static constexpr const char* kFixedKey =
        "Kx3vPq9TmWz2RbL8nHc4YfJ7sDg1QeUa5oNi6VrXt0ZyMk/wEpGhBd,Ol.Su?Fj3Kq8Lz5Xc2Vb7Nm1Aq4Ws6Ed9Rf0Tg/"
        "YhUj,Ik.Ol?Pz3Qx8Wc5Ev2Rb7Tn1Ym4Ua6Is9Od0Pf/GhJk,Lz.Xc?Vb3Nm8Qw5";
    // The key text of the skin description and the report-query pages.
    static constexpr const char* kPageKey = "oexoeha.gvh";

    int ikey() const { return m_ikey; }

    // Enciphers (adding direction). A key longer than the fixed text or with a
    // byte of 0x80 or above is refused: the result is empty.
    QByteArray Decrypt(const QByteArray& data, const QByteArray& key) const;
    // Deciphers (subtracting direction); same key rules.
    QByteArray Encrypt(const QByteArray& data, const QByteArray& key) const;

    // Standard alphabet, "=" padding, no line breaks.
    static QByteArray encodeBase64(const QByteArray& bytes);
    // Skips white space, requires padding; ok=false (and empty) for anything else.
    static QByteArray decodeBase64(const QByteArray& text, bool* ok = nullptr);

    // Convenience: Base64 of the enciphered UTF-8 text, and the way back.
    static QByteArray protect(const QByteArray& plain, const QString& key);
    static QByteArray unprotect(const QByteArray& base64, const QString& key);

    static bool isUsableKey(const QByteArray& key);

private:
    QByteArray run(const QByteArray& data, const QByteArray& key, bool encipher) const;

    QByteArray m_enckey;
    int m_ikey = 156;
};
