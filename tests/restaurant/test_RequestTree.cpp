// The server's own tree of a request against libxml2's: the same names,
// values, texts and children in order, and the same refusals, for the requests
// tablets send and for every form the direct reader leaves to libxml2.
#include "Orders.h"
#include "RequestTreeCompare.h"
#include "WireClient.h"

#include <gtest/gtest.h>

namespace {

// The declaration that doc() and a few cases put in front. Being a QByteArray and not a bare
// literal, it can be joined to another literal with +.
const QByteArray kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Puts the given bytes unescaped inside the data element, so a case can pass broken markup as
// easily as good. The result ends in a line feed after the root: doc("") + "x" therefore tests
// text that follows the root and a blank.
QByteArray doc(const QByteArray& data) { return kDecl + "<quorvin UID=\"null\" cmd=\"x\"><data>" + data + "</data></quorvin>\n"; }

// Requests as tablets write them.
QList<QByteArray> tabletRequests() {
    // Twelve requests made from a type alone come first, then the four built with details below.
    // The cut test picks its samples by counting back from the end, so the order of the last four
    // matters.
    QList<QByteArray> out;
    for (int type : {800001, 800002, 800003, 800004, 800006, 800008, 800010, 800011, 800012, 800013, 800015, 820001})
        out << WireRequest::typed(type).bytes();
    // One order holding a plain line, one with a head, one with a member and one with tastes. The
    // taste text carries an ampersand, quotes and angle brackets, which must be escaped to stay
    // inside a value.
    QList<OrderLine> lines{OrderLine(QStringLiteral("1"), QStringLiteral("101"), QStringLiteral("2")),
                           OrderLine(QStringLiteral("2"), QStringLiteral("801")).head(QStringLiteral("88")),
                           OrderLine(QStringLiteral("3"), QStringLiteral("301")).member(QStringLiteral("0")),
                           OrderLine(QStringLiteral("4"), QStringLiteral("203"), QStringLiteral("1.5"))
                               .taste(QStringLiteral("1,2"), QStringLiteral("少辣 & 不要葱 \"大\" <份>"))};
    lines[3].varQty = true;
    lines[3].qty2 = QStringLiteral("12");
    // XML turns a raw tab or line feed in an attribute value into a space but keeps one written as
    // a reference, so this remark would show a reader that treats the two alike.
    lines[3].remark = QStringLiteral("靠窗\t那桌\n先上");
    WireRequest order = addDishRequest(QStringLiteral("aa:bb"), QStringLiteral("A01"), QStringLiteral("7"),
                                       QStringLiteral("1001"), lines, 4, true);
    // Set before bytes() is called, because the list keeps the written bytes and not the request.
    order.set("request", QStringLiteral("42"));
    out << order.bytes();
    out << delDishRequest(QStringLiteral("null"), QStringLiteral("A01"), QStringLiteral("7"), QStringLiteral("1001"),
                          {{QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("101"), QStringLiteral("-1"),
                            QStringLiteral("上错了")}})
               .bytes();
    out << openDeskRequest(QStringLiteral("null"), QStringLiteral("A01"), 4, QStringLiteral("1001")).bytes();
    out << updateMenuRequest(QStringLiteral("null"), QStringLiteral("A01"), QStringLiteral("7"),
                             QStringLiteral("1001"))
               .bytes();
    return out;
}

// One form of request and which reader is expected to take it. A false direct says nothing about
// whether the text is good: mixed content is well formed and a mismatched end tag is not, yet both
// are false. The bytes carry their own length, so the nul case can hold a zero byte by giving its
// size: 9 for the start tag, 1 for the zero and 10 for the end tag make 20.
struct Case {
    const char* what;
    QByteArray bytes;
    bool direct; // read without libxml2
};

} // namespace

// differences() gives an empty string when both trees agree, and reports through its second
// argument whether the direct reader did the work. Both are checked, since agreement alone would
// also be reached by a request that was left to libxml2.
TEST(RequestTree, TabletRequestsAreReadDirectlyAsLibxml2ReadsThem) {
    for (const QByteArray& r : tabletRequests()) {
        // Starts false for each request, so a result from the request before cannot carry over.
        bool direct = false;
        EXPECT_EQ(requesttree::differences(r, &direct), "") << r.constData();
        EXPECT_TRUE(direct) << r.constData();
    }
}

// Many cases come in pairs that mark a border of the direct reader. The two sets of character
// references differ in &#X41;, whose capital X XML does not allow, so only the set without it is
// read directly. doc() itself adds five "<" (declaration, two start tags, two end tags): 49000
// empty elements make 49005 and are read directly, 50001 make 50006 and are not. The 24000 repeats
// of a reference and an element give 48000 nodes from half as many tags.
TEST(RequestTree, EveryFormGivesLibxml2sTree) {
    const Case cases[] = {
        {"no declaration", "<quorvin><data><a>1</a></data></quorvin>", true},
        {"lower-case encoding", "<?xml version=\"1.0\" encoding=\"utf-8\"?><quorvin a=\"\xE4\xB8\xAD\"/>", true},
        {"short declaration", "<?xml version=\"1.0\"?><quorvin><data/></quorvin>", true},
        {"single quotes", doc("<row a='x\"y' b=\"p'q\"/>"), true},
        {"entities in values", doc("<row a=\"&lt;&gt;&amp;&apos;&quot;\" b='&amp;lt;'/>"), true},
        {"entities in text", doc("<a>&lt;b&gt; &amp;amp; &apos;&quot;</a>"), true},
        {"character references", doc("<a x=\"&#65;&#x4e2d;&#X41;\">&#20013;&#x1F600;&#0065;</a>"), false},
        {"references that pass", doc("<a x=\"&#65;&#x4e2d;\">&#20013;&#x1F600;&#0065;&#x9;&#13;&#10;</a>"), true},
        {"white space in values", doc("<a x=\" a\tb\nc  \" y=\"&#9;&#10;&#13;\"/>"), true},
        {"chinese", doc("<deskid>大厅一号</deskid><row taste=\"微辣\">葱</row>"), true},
        {"blank between elements", "<quorvin>\n  <data>\n    <a>1</a>\n    <b/>\n  </data>\n</quorvin>\n", true},
        {"blank only element", doc("<a> </a><b>\n\t</b><c></c>"), true},
        {"blank around text", doc("<a>  x  </a><b>\n1\n</b>"), true},
        {"blank before a child", doc("<a> <b/></a><c><d/> </c>"), true},
        {"mixed content", doc("<a>x<b>y</b>z</a><c>p<d/> </c><e> q<f/> <g/> </e>"), false},
        {"mixed with references", doc("<a>&amp;  <b/>  &lt;</a><c><d/>&#32;<e/></c>"), true},
        // libxml2 hands long text on in pieces (300 bytes of any but ASCII).
        {"long blank only element", doc("<a>" + QByteArray(5000, ' ') + "</a>"), true},
        {"long blank between elements", doc("<a><b/>" + QByteArray(5000, '\n') + "<c/>" + QByteArray(700, '\t') + "</a>"),
         true},
        {"long chinese then blanks", doc("<a>" + QByteArray("中").repeated(400) + QByteArray(900, ' ') + "</a>"), true},
        {"long blanks then chinese", doc("<a>" + QByteArray(900, ' ') + QByteArray("中").repeated(400) + "</a>"), true},
        {"long mixed text", doc("<a>x" + QByteArray(" 中 &amp; ").repeated(500) + "<b/>" + QByteArray(400, ' ') + "</a>"),
         false},
        {"long values", doc("<a x=\"" + QByteArray("中\t&lt;&#x4e2d; ").repeated(700) + "\" y='" + QByteArray(9000, 'y') +
                            "'/>"),
         true},
        {"nested detail rows", doc("<detail><xiaofmx><uid>1</uid><qty>-1</qty><xiaofmxid>12</xiaofmxid></xiaofmx>"
                                   "<xiaofmx><uid>2</uid><qty>0</qty><xiaofmxid/></xiaofmx></detail>"), true},
        {"end tag with space", doc("<a>1</a  ><b x = \"1\" />"), true},
        // Tablets declare GBK and write UTF-8; a text in GBK is read once
        // converted, as libxml2 converts it.
        {"gbk declared", "<?xml version=\"1.0\" encoding=\"GBK\"?><quorvin><data><a x=\"大\">小</a></data></quorvin>",
         true},
        {"gbk text", "<?xml version=\"1.0\" encoding=\"GBK\"?><quorvin><data><a x=\"\xB4\xF3&amp;\">\xD0\xA1</a></data></quorvin>",
         true},
        {"gb2312 text", "<?xml version=\"1.0\" encoding=\"GB2312\"?><quorvin><a x=\"\xB4\xF3\">\xD0\xA1</a></quorvin>", true},
        {"gb18030 four bytes", "<?xml version=\"1.0\" encoding=\"gb18030\"?><quorvin><a x=\"\x94\x39\xFC\x36\"/></quorvin>",
         true},
        {"lower-case gbk, utf-8 text", "<?xml version=\"1.0\" encoding=\"gbk\"?><quorvin><a>\xE5\xA4\xA7\xE5\xA4\xA7</a></quorvin>",
         true},
        {"gbk cut inside a character", "<?xml version=\"1.0\" encoding=\"GBK\"?><quorvin><a>\xB4</a></quorvin>", false},
        {"gbk text ending inside a character", "<?xml version=\"1.0\" encoding=\"GBK\"?><quorvin/>\xB4", false},
        {"gbk in single quotes", "<?xml version='1.0' encoding='GBK'?><quorvin><a>\xD0\xA1</a></quorvin>", false},
        {"cdata", doc("<a><![CDATA[<x>&]]></a><b>1<![CDATA[2]]>3</b>"), false},
        {"comments", doc("<!--c--><a>1<!-- c -->2</a><b><!--c--></b>"), false},
        {"processing instructions", doc("<?pi x?><a><?pi?></a>"), false},
        {"carriage returns", doc("<a x=\"1\r\n2\">3\r\n4\r5</a>\r\n<b>\r\n</b>"), false},
        {"namespaces", doc("<p:a xmlns:p=\"u\" p:x=\"1\"/><q:b q:y=\"2\"/><c xmlns=\"v\"/>"), false},
        {"xml attributes", doc("<a xml:space=\"preserve\"> <b/> </a><c xml:lang=\"zh\"/>"), false},
        {"byte order mark", "\xEF\xBB\xBF" + doc("<a>1</a>"), false},
        {"other declaration", "<?xml version='1.0' encoding='utf-8' standalone='yes'?><quorvin/>", false},
        {"non-ascii names", doc("<桌台 号=\"1\">2</桌台>"), false},
        {"duplicate attribute", doc("<a x=\"1\" x=\"2\"/>"), false},
        {"attributes without space", doc("<a x=\"1\"y=\"2\"/>"), false},
        {"undefined entity", doc("<a>&nbsp;</a>"), false},
        {"bad character reference", doc("<a>&#0;</a><b>&#xD800;</b>"), false},
        {"lt in value", doc("<a x=\"<\"/>"), false},
        {"section end in text", doc("<a>]]></a>"), false},
        {"brackets in text", doc("<a>]] ] ]>x</a>"), true},
        {"mismatched end", doc("<a></b>"), false},
        {"unclosed", kDecl + "<quorvin><data>", false},
        {"text after root", doc("") + "x", false},
        {"second root", doc("") + "<b/>", false},
        {"empty", "", false},
        {"blank only", " \n", false},
        {"invalid utf-8", doc("<a>\xE4\xB8</a>"), false},
        {"overlong utf-8", doc("<a>\xC0\xAF</a>"), false},
        {"noncharacter", doc("<a>\xEF\xBF\xBE</a>"), false},
        {"control character", doc("<a>\x01</a>"), false},
        {"delete character", doc("<a x=\"\x7F\">\x7F</a>"), false},
        {"nul", QByteArray("<quorvin>\0</quorvin>", 20), false},
        {"deep", doc(QByteArray("<a>").repeated(210) + QByteArray("</a>").repeated(210)), false},
        {"long name", doc("<" + QByteArray(1200, 'n') + "/>"), false},
        // A text before each tag: nearly two nodes for each "<".
        {"more texts than end tags", doc("<a>" + QByteArray("t<b/>").repeated(300) + "u</a><c>1<d/>2<e/>3</c>"), true},
        {"many more texts than end tags", doc("<a>" + QByteArray("&amp;<b/>").repeated(24000) + "</a>"), true},
        {"more tags than reserved for", doc(QByteArray("<a/>").repeated(50001)), false},
        {"tags just within", doc(QByteArray("<a/>").repeated(49000)), true},
        {"document type", kDecl + "<!DOCTYPE quorvin><quorvin/>", false},
    };
    // Expectations that do not stop the loop, so one run names every form that fails.
    for (const Case& c : cases) {
        bool direct = false;
        EXPECT_EQ(requesttree::differences(c.bytes, &direct), "") << c.what;
        // Checked in both directions: a form the direct reader newly takes fails here as well as
        // one it no longer takes, even when the trees agree.
        EXPECT_EQ(direct, c.direct) << c.what;
    }
}

// Every cut of a real request, and every byte of it spoilt in turn, gives
// libxml2's tree or libxml2's refusal.
TEST(RequestTree, CutAndSpoiltRequestsGiveLibxml2sTree) {
    const QList<QByteArray> requests = tabletRequests();
    // Counted from the end of tabletRequests(): the fourth from last is the dish order and the
    // third from last the dish removal. A request appended there shifts both. The two written out
    // here add single quotes, references, blanks between elements and GBK text.
    const QByteArray samples[] = {requests.at(requests.size() - 4), requests.at(requests.size() - 3),
                                  doc("<a x='1' y=\"&amp;&#20013;\"> <b>t&lt;</b>\n<c/> </a>"),
                                  "<?xml version=\"1.0\" encoding=\"GBK\"?><quorvin><data><a x=\"\xB4\xF3&amp;\">"
                                  "\xD0\xA1 <b/></a></data></quorvin>"};
    // Markup characters, white space, a zero byte, plain characters and bytes that break UTF-8:
    // \xFF never occurs in it, \xE4 starts a character of three bytes and \x80 can only continue
    // one. With 24 spoilers, a sample of 500 bytes gives 12000 comparisons besides its 501 cuts.
    const char spoilers[] = {'<', '>', '&', '"', '\'', '=', '/', ' ', '\t', '\r', '\n', '\0', 'x', ';',
                             '#', '!', '?', ']', '-', ':', '\x7F', '\xFF', '\xE4', '\x80'};
    for (const QByteArray& r : samples) {
        // Runs up to and including the full size, so both the empty text and the whole request are
        // compared.
        for (qsizetype cut = 0; cut <= r.size(); ++cut) {
            const QByteArray part = r.left(cut);
            // Called without the second argument: which reader took the text is not checked here,
            // only that the outcome is the same.
            const std::string d = requesttree::differences(part);
            // Stops at the first difference, as one fault would otherwise repeat over thousands of
            // variants.
            ASSERT_EQ(d, "") << "cut at " << cut << ": " << part.constData();
        }
        for (qsizetype at = 0; at < r.size(); ++at) {
            for (const char s : spoilers) {
                // A fresh copy for each spoiler, so exactly one position is touched at a time.
                // Where the byte already equals the spoiler, the request is simply compared
                // unchanged.
                QByteArray spoilt = r;
                spoilt[at] = s;
                const std::string d = requesttree::differences(spoilt);
                // The position and the byte's value are printed because the text itself is shown
                // only up to a zero byte. The cast keeps \xFF from printing as -1 where char is
                // signed.
                ASSERT_EQ(d, "") << "byte " << at << " as " << int(static_cast<unsigned char>(s)) << ": "
                                 << spoilt.constData();
            }
        }
    }
}
