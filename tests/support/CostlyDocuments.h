#pragma once
// Documents built to cost a parser time out of all proportion to their bytes,
// for the tests of the terminal's and the server's readers alike.

#include <QByteArray>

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
