// The server's envelope reading and the rules every reply keeps.
#include "Message.h"
#include "NSEncDec.h"
#include "WireClient.h"

#include <gtest/gtest.h>

// Replies signal failure by containing the word "error", so ordinary payloads must never spell it.
// breakError puts a newline between "err" and "or" at each occurrence: "xxerrorerror" becomes
// "xxerr\norerr\nor", while "abcd" comes back unchanged.
TEST(ReplyRules, BreakErrorKeepsTheBase64Value) {
    struct Case {
        QByteArray in;
        QByteArray out;
    };
    const Case cases[] = {
        {"abcd", "abcd"},
        {"errorAAA", "err\norAAA"},
        {"xxerrorerror", "xxerr\norerr\nor"},
        {"errerror", "errerr\nor"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Reply::breakError(c.in), c.out) << c.in.constData();
        EXPECT_FALSE(Reply::breakError(c.in).contains("error"));
    }
    // A protected value whose Base64 text happens to spell the word still decodes.
    const QByteArray text = "QUJDerrorRA=";
    // The ok flag matters: if the sample did not decode, the comparison below could match two
    // failed results and prove nothing.
    bool ok = false;
    const QByteArray plain = NSEncDec::decodeBase64(text, &ok);
    ASSERT_TRUE(ok);
    // This holds only while decodeBase64 skips the newline that breakError inserts.
    EXPECT_EQ(NSEncDec::decodeBase64(Reply::breakError(text)), plain);
}

// Both the element text and the attribute contain the word ("terror" does too), and the parser
// must give both back exactly, so XML values need a break that parsing undoes.
TEST(ReplyRules, EscapedXmlReadsBackTheSameText) {
    ReplyDoc doc;
    Xml::setAttr(doc.add("dish", QStringLiteral("terror pie")), "note", QStringLiteral("error & more"));
    const QByteArray bytes = doc.bytes();
    EXPECT_FALSE(bytes.contains("error"));
    Xml::Doc back = XMLDocument(bytes);
    xmlNode* dish = Xml::child(Xml::child(Xml::root(back), "data"), "dish");
    EXPECT_EQ(Xml::text(dish), QStringLiteral("terror pie"));
    EXPECT_EQ(Xml::attr(dish, "note"), QStringLiteral("error & more"));
}

TEST(ReplyRules, ErrorReplyCarriesTheMessage) {
    const QByteArray reply = Reply::error(QStringLiteral("桌台 A01 已开台"));
    EXPECT_TRUE(reply.contains("error"));
    EXPECT_TRUE(reply.endsWith("</quorvin>\n"));
    EXPECT_EQ(WireClient::describe(reply), QStringLiteral("桌台 A01 已开台"));
}

// The id varies so that a key fixed to one terminal cannot pass.
TEST(RequestEnvelope, CommandNameIsDecipheredUnderTheTerminalId) {
    for (const QString& uid : {QStringLiteral("null"), QStringLiteral("aa:bb:cc:dd:ee:ff"), QString("")}) {
        const WireRequest r = WireRequest::custom(QStringLiteral("deskdetail"), QString(), QString(), uid, true);
        Request req;
        QString message;
        ASSERT_TRUE(parseRequest(r.bytes(), req, &message)) << qPrintable(message);
        EXPECT_EQ(req.command, QStringLiteral("deskdetail"));
        EXPECT_EQ(req.uid, uid);
        EXPECT_TRUE(req.keepOpen);
    }
}

TEST(RequestEnvelope, RefusesWhatIsNotARequest) {
    const QByteArray good = WireRequest::typed(800004).bytes();
    QByteArray wrongKey = good;
    // Only the id changes; the command stays enciphered under "null" and is then read with the
    // wrong key.
    wrongKey.replace("UID=\"null\"", "UID=\"other\"");
    QByteArray notBase64 = good;
    // The replacement matches only if protectValue yields the same bytes the request holds;
    // otherwise the request stays valid and the refusal check below fails.
    notBase64.replace(QByteArray("cmd=\"") + protectValue(QStringLiteral("deskstate"), QStringLiteral("null")),
                      "cmd=\"%%%\"");
    // The unclosed envelope uses the plain "disconnect" command, so deciphering cannot be what
    // refuses it.
    const QByteArray cases[] = {
        "",
        "not xml at all",
        "<?xml version=\"1.0\"?>\n<other UID=\"null\" cmd=\"x\"><data/></other>",
        "<quorvin UID=\"null\" cmd=\"disconnect\"><data>",
        "<!DOCTYPE quorvin [<!ENTITY a \"aaaa\">]><quorvin UID=\"null\" cmd=\"x\"><data>&a;</data></quorvin>",
        notBase64,
        wrongKey,
    };
    for (const QByteArray& c : cases) {
        Request req;
        // Declared inside the loop so that an earlier case's message cannot satisfy the check.
        QString message;
        EXPECT_FALSE(parseRequest(c, req, &message)) << c.constData();
        EXPECT_FALSE(message.isEmpty());
    }
}

// The command name is read as plain text here, unlike deskdetail above, which is deciphered under
// the terminal id.
TEST(RequestEnvelope, DisconnectIsNotProtected) {
    Request req;
    QString message;
    ASSERT_TRUE(parseRequest(WireRequest::typed(800011).bytes(), req, &message));
    EXPECT_EQ(req.command, QStringLiteral("disconnect"));
}
