#pragma once
// Documents built to cost a parser time out of all proportion to their bytes,
// for the tests of the terminal's and the server's readers alike.

#include <QByteArray>
#include <QString>

// A request whose document type gives every <row> `defaults` default
// attributes, with `rows` such rows in its data: the parser's time grows with
// the square of the defaults (20,000 and 100: about twenty seconds).
inline QByteArray attributeDefaultsRequest(int defaults = 20000, int rows = 100) {
    QByteArray d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE quorvin [<!ATTLIST row";
    for (int i = 0; i < defaults; ++i)
        d += " a" + QByteArray::number(i, 36) + " CDATA \"\"";
    return d + ">]>\n<quorvin UID=\"null\" cmd=\"x\" dnt=\"1\"><data>" + QByteArray("<row/>").repeated(rows) +
           "</data></quorvin>\n";
}

// A request in UTF-16LE (declared so, or only by a byte-order mark) whose
// `attributes` attributes sit on one element behind a character one of whose
// bytes is a quote's: read byte by byte, every "=" after it looks quoted,
// while the parser spends time on them that grows with their square. It ends
// in "</quorvin>" in ASCII, where the server looks for a request's end.
inline QByteArray utf16Request(int attributes, bool declared = true) {
    QString text = declared ? QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n") : QString();
    text += QStringLiteral("<quorvin UID=\"null\" cmd=\"x\" dnt=\"1\"><data b=\"\u2200\"");
    for (int i = 0; i < attributes; ++i)
        text += QStringLiteral(" a%1=\"\"").arg(i, 0, 36);
    text += QStringLiteral("/></quorvin>\n");
    QByteArray out = declared ? QByteArray() : QByteArray("\xFF\xFE", 2);
    for (const QChar c : text) {
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out + "</quorvin>";
}

// The same in UTF-7, each "=" written "+AD0-": no byte of it is an "=".
inline QByteArray utf7Request(int attributes) {
    QByteArray d = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<quorvin UID=\"null\" cmd=\"x\" dnt=\"1\"><data";
    for (int i = 0; i < attributes; ++i)
        d += " a" + QByteArray::number(i, 36) + "+AD0-\"\"";
    return d + "/></quorvin>\n";
}
