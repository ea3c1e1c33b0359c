/*
 * A byte stream is shifted by a key-dependent table, and Base64 carries the result as text.
 * Decrypt and Encrypt share run, which walks the table identically for both and differs only in
 * adding or subtracting, so one undoes the other under the same key. protect enciphers and then
 * encodes; unprotect decodes and then deciphers. Nothing is kept between calls, so each message
 * starts the walk afresh.
 */
#include "NSEncDec.h"

#include <array>
#include <cstring>

NSEncDec::NSEncDec() : m_enckey(kFixedKey), m_ikey(156) {}

// Each key byte is paired with a byte of the fixed text, hence the length limit. An empty key
// passes.
bool NSEncDec::isUsableKey(const QByteArray& key) {
    if (key.size() > qsizetype(std::strlen(kFixedKey))) return false;
    for (const char c : key)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

QByteArray NSEncDec::run(const QByteArray& data, const QByteArray& key, bool encipher) const {
    // Empty data and a refused key both give an empty result, so a caller that must tell them
    // apart asks isUsableKey first.
    if (data.isEmpty() || !isUsableKey(key)) return {};
    const QByteArray& f = m_enckey;
    const int k = int(key.size());
    // Only the fixed text's own bytes can be paired with key bytes or appended.
    if (k > f.size() || m_ikey < 0 || m_ikey > f.size()) return {};
    const int len = k + m_ikey;
    // The start position is taken modulo len - 1, which must not be 0.
    if (len < 2) return {};

    QByteArray table(len, '\0');
    unsigned char x = 0;
    for (int i = 0; i < k; ++i) {
        // The table opens with the key bytes less the fixed text's bytes, modulo 256, and goes on
        // with the first m_ikey bytes of the fixed text. The xor of the key bytes picks the
        // starting place.
        table[i] = char(static_cast<unsigned char>(key[i]) - static_cast<unsigned char>(f[i]));
        x ^= static_cast<unsigned char>(key[i]);
    }
    std::memcpy(table.data() + k, f.constData(), size_t(m_ikey));

    // c starts within 1..len - 1 and step within 1..9. With an empty key len is 156, so c = 1 and
    // step = 2.
    int c = (x % (len - 1)) + 1;
    const int step = (c % 9) + 1;
    unsigned s = 0;

    QByteArray out(data.size(), '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    const auto* t = reinterpret_cast<const unsigned char*>(table.constData());
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Only the low byte of s counts, and the sum is cut to a byte on output, so adding and
        // subtracting are exact inverses modulo 256.
        const unsigned add = t[c] + (s & 0xFF);
        o[i] = encipher ? static_cast<unsigned char>(in[i] + add) : static_cast<unsigned char>(in[i] - add);
        c += step;
        if (c > len - 1) {
            // The walk wraps by len, not to 0, and s grows by step, so a repeated pass shifts
            // differently. With len 156 and step 2, c goes 155, 157, then 1, and s becomes 2.
            c -= len;
            s += unsigned(step);
        }
    }
    return out;
}

QByteArray NSEncDec::Decrypt(const QByteArray& data, const QByteArray& key) const { return run(data, key, true); }
QByteArray NSEncDec::Encrypt(const QByteArray& data, const QByteArray& key) const { return run(data, key, false); }

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<signed char, 256> makeDecodeTable() {
    std::array<signed char, 256> t{};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    return t;
}
constexpr auto kDecode = makeDecodeTable();

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
} // namespace

QByteArray NSEncDec::encodeBase64(const QByteArray& bytes) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    QByteArray out;
    out.resize(((n + 2) / 3) * 4);
    char* o = out.data();
    qsizetype i = 0;
    for (; i + 2 < n; i += 3) {
        const unsigned v = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    // One left-over byte fills two letters and two leave three, with "=" up to four: the single
    // byte "M" (0x4D) gives "TQ==".
    if (n - i == 1) {
        const unsigned v = unsigned(in[i]) << 16;
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = '=';
        *o++ = '=';
    } else if (n - i == 2) {
        const unsigned v = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8);
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = '=';
    }
    return out;
}

QByteArray NSEncDec::decodeBase64(const QByteArray& text, bool* ok) {
    if (ok) *ok = false;
    // Each four characters yield at most three bytes, so this is always room enough; truncate cuts
    // it to what was written.
    QByteArray out(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    char* o = out.data();
    unsigned quad[4];
    int q = 0;
    int pad = 0;
    bool ended = false; // a group with padding was completed: only white space may follow
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isSpace(c)) continue;
        if (ended) return {};
        if (c == '=') {
            // Padding only in the last two places of a group.
            if (q < 2) return {};
            ++pad;
            quad[q++] = 0;
        } else {
            const int v = kDecode[c];
            // After a "=" only another "=" may complete the group, so "TQ=A" is refused.
            if (v < 0 || pad > 0) return {};
            quad[q++] = unsigned(v);
        }
        if (q == 4) {
            const unsigned v = (quad[0] << 18) | (quad[1] << 12) | (quad[2] << 6) | quad[3];
            *o++ = char((v >> 16) & 0xFF);
            // Each "=" drops one byte: "TQ==" yields one, a group with a single "=" two.
            if (pad < 2) *o++ = char((v >> 8) & 0xFF);
            if (pad < 1) *o++ = char(v & 0xFF);
            if (pad > 0) ended = true;
            q = 0;
        }
    }
    // An unfinished group is refused. Empty or all-space text passes with ok = true and an empty
    // result, so only ok tells it from a failure.
    if (q != 0) return {};
    out.truncate(o - out.constData());
    if (ok) *ok = true;
    return out;
}

QByteArray NSEncDec::protect(const QByteArray& plain, const QString& key) {
    return encodeBase64(NSEncDec().Decrypt(plain, key.toUtf8()));
}

// Text that is no Base64 decodes to nothing, and run then returns nothing, so failure shows as an
// empty result.
QByteArray NSEncDec::unprotect(const QByteArray& base64, const QString& key) {
    return NSEncDec().Encrypt(decodeBase64(base64), key.toUtf8());
}
