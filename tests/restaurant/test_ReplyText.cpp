// Replies written straight as text read as the same bytes as the ones built
// as a document, whatever their texts hold.
#include "Message.h"
#include "XMLDocument.h"

#include <gtest/gtest.h>

// Builds each reply twice, as an XML tree through ReplyDoc and as directly written text through
// ReplyText, and requires identical bytes, so the two writers can stand in for each other. The
// second test holds ReplyText's raw UTF-8 attribute path to its QString path in the same way.
TEST(ReplyText, WritesTheBytesOfTheSameReplyBuiltAsADocument) {
    // Each entry strains escaping or encoding: "&amp;" is literal text, so its ampersand must be
    // escaped again, and an unpaired surrogate has no valid UTF-8 form.
    const QString texts[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("宫保鸡丁 半份"),
        QStringLiteral("a<b>c&d\"e'f"),
        QStringLiteral("line\nbreak\rreturn\ttab"),
        QStringLiteral("an error, Error and errors"),
        QStringLiteral("&amp; stays as typed"),
        QStringLiteral("emoji \U0001F35C and ½"),
        QString::fromUtf16(u"lone \xD800 surrogate"),
        QStringLiteral(" spaces  "),
        QStringLiteral("control \x01\x1f\x7f"),
    };
    for (const QString& t : texts) {
        ReplyDoc doc;
        xmlNode* desk = doc.add("desk", t);
        Xml::setAttr(desk, "state", t);
        Xml::setAttr(desk, "bill", QStringLiteral("12"));
        xmlNode* row = doc.add("row", QStringLiteral("7"));
        Xml::setAttr(row, "kw", t);
        Xml::setAttr(row, "fixed", QStringLiteral("1"));
        doc.add("empty");
        xmlNode* list = doc.add("sellout");
        xmlNode* g = ReplyDoc::add(list, "gds", t);
        Xml::setAttr(g, "reason", t);
        doc.add("none");
        ReplyDoc::add(doc.add("outer"), "inner");

        ReplyText text;
        // The number 12 must come out as the same digits as the string "12" set on the tree.
        text.start("desk").attr("state", t).attr("bill", qint64(12)).end(t);
        text.start("row").attr("kw", t).attr("fixed", "1").end(QStringLiteral("7"));
        text.add("empty");
        text.start("sellout");
        // sellout is still open here, so gds nests inside it until the close() that follows.
        text.start("gds").attr("reason", t).end(t);
        text.close();
        // An element opened and closed with nothing inside must match the tree's childless node,
        // just as add() must.
        text.start("none").close();
        text.start("outer");
        text.add("inner");
        text.close();
        EXPECT_EQ(text.bytes(), doc.bytes()) << qPrintable(t);
    }
}

// A stored text written as it lies reads as the same text given as a
// QString; bytes that are not UTF-8 as QString::fromUtf8 reads them.
TEST(ReplyText, StoredTextWritesAsTheTextItHolds) {
    // "cut" ends two bytes into a three-byte sequence, and 0xFF and 0xFE never occur in UTF-8.
    const QByteArray stored[] = {
        QByteArray(),
        QByteArray("plain"),
        QStringLiteral("宫保鸡丁 半份").toUtf8(),
        QByteArray("a<b>c&d\"e'f"),
        QByteArray("line\nbreak\rreturn\ttab"),
        QByteArray("an error, Error and errors"),
        QStringLiteral("emoji \U0001F35C and ½").toUtf8(),
        QByteArray("control \x01\x1f\x7f"),
        QByteArray("cut \xe5\xae"),
        QByteArray("\xff\xfe not text <&>"),
    };
    for (const QByteArray& bytes : stored) {
        ReplyText raw, text;
        // The explicit size sets the view's length, and the view borrows the bytes from the array
        // entry.
        raw.start("row").attrUtf8("kw", std::string_view(bytes.constData(), size_t(bytes.size()))).end();
        text.start("row").attr("kw", QString::fromUtf8(bytes)).end();
        EXPECT_EQ(raw.bytes(), text.bytes()) << bytes.toHex().constData();
    }
}
