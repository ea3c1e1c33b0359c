#pragma once
// Text that has to survive a trip through an XML file. XML 1.0 cannot hold
// most control characters (not even as character references), so one stray
// character in a typed remark or address would make the whole file unreadable
// and lose everything else in it; such characters are dropped on writing.

#include <QString>

namespace XmlText {

// The text without the characters that XML 1.0 cannot carry.
inline QString validChars(const QString& text) {
    auto ok = [](char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
               (c >= 0x10000 && c <= 0x10FFFF);
    };
    bool clean = true;
    for (const QChar c : text)
        if (c.isSurrogate() || !ok(c.unicode())) {
            clean = false;
            break;
        }
    if (clean) return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(text[++i]);
        } else if (!c.isSurrogate() && ok(c.unicode())) {
            out.append(c);
        }
    }
    return out;
}

// Character data for a hand-made document: the XML escapes of "&", "<", ">".
inline QString escape(const QString& text) {
    QString out = validChars(text);
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

} // namespace XmlText
