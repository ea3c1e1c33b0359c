#include "CostlyDocuments.h"
#include "XMLDocument.h"

#include <QStringEncoder>
#include <gtest/gtest.h>
#include <time.h>
#include <vector>

TEST(XMLDocument, RewritesDeclaredGbkForUtf8Text) {
    const QByteArray bytes = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?><r><a>宫保鸡丁</a></r>").toUtf8();
    int err = 5;
    auto doc = XMLDocument(bytes, 0, &err);
    ASSERT_TRUE(doc);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Xml::childText(Xml::root(doc), "a"), QStringLiteral("宫保鸡丁"));
}

// The same words inside a value, a remark typed by a waiter say, are the
// value's: with a UTF-8 declaration or a GBK one, they read as written.
TEST(XMLDocument, TheDeclarationsWordsInAValueStayAsWritten) {
    for (const char* declared : {"UTF-8", "GBK"}) {
        SCOPED_TRACE(declared);
        const QByteArray bytes =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><r><a>encoding=\"GBK\" 鸡</a></r>")
                .arg(QLatin1String(declared))
                .toUtf8();
        auto doc = XMLDocument(bytes);
        ASSERT_TRUE(doc);
        EXPECT_EQ(Xml::childText(Xml::root(doc), "a"), QStringLiteral("encoding=\"GBK\" 鸡"));
    }
}

TEST(XMLDocument, ParsesRealGbkBytesUnderTheirDeclaration) {
    QStringEncoder enc("GB18030");
    const QByteArray bytes = enc.encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?><r>红烧肉</r>"));
    auto doc = XMLDocument(bytes);
    ASSERT_TRUE(doc);
    EXPECT_EQ(Xml::text(Xml::root(doc)), QStringLiteral("红烧肉"));
}

TEST(XMLDocument, LeavesSingleQuotedDeclarationAlone) {
    // Stored in UTF-8 but declared GBK with single quotes: not rewritten, so
    // libxml2 reads the bytes as GBK and the text comes out different.
    const QByteArray bytes = QStringLiteral("<?xml version='1.0' encoding='GBK'?><r>鸡</r>").toUtf8();
    auto doc = XMLDocument(bytes);
    if (doc) {
        EXPECT_NE(Xml::text(Xml::root(doc)), QStringLiteral("鸡"));
    }
}

TEST(XMLDocument, DropsBlankTextAndMergesCdata) {
    auto doc = XMLDocument("<r>\n  <a>1</a>\n  <b><![CDATA[x<y]]></b>\n</r>");
    ASSERT_TRUE(doc);
    xmlNode* r = Xml::root(doc);
    int n = 0;
    for (xmlNode* c = r->children; c; c = c->next) {
        EXPECT_EQ(c->type, XML_ELEMENT_NODE);
        ++n;
    }
    EXPECT_EQ(n, 2);
    xmlNode* b = Xml::child(r, "b");
    ASSERT_TRUE(b && b->children);
    EXPECT_EQ(b->children->type, XML_TEXT_NODE);
    EXPECT_EQ(Xml::text(b), "x<y");
}

TEST(XMLDocument, MalformedAndHostileInputGivesNoDocument) {
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]><l>&d;&d;&d;</l>";
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>";
    QByteArray deep;
    for (int i = 0; i < 5 * 1024 * 1024 / 3; ++i) deep += "<a>";
    const QList<QByteArray> inputs = {"", "<r>", "<r><a></r>", "not xml", QByteArray("\0\0\0", 3), laughs,
                                      external, deep, "<r>&undefined;</r>"};
    for (const QByteArray& in : inputs) {
        int err = 0;
        EXPECT_FALSE(XMLDocument(in, 0, &err)) << in.left(60).constData();
        EXPECT_EQ(err, -1);
    }
}

// A thread parses with one parser context, document after document: what
// one document was or held (a fault, a stop, thousands of names that make
// the context be replaced) changes nothing of the next, and a document
// parsed before the context was replaced stays whole.
TEST(XMLDocument, EachDocumentOfAThreadReadsAsIfItCameFirst) {
    QByteArray manyNames = "<r>";
    for (int i = 0; i < 6000; ++i) manyNames += "<n" + QByteArray::number(i) + "/>";
    manyNames += "<a>many</a></r>";
    const QByteArray mark = "\xEF\xBB\xBF<r><a>mark</a></r>";
    const QByteArray gbk = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?><r><a>鸡</a></r>").toUtf8();
    const struct {
        QByteArray bytes;
        const char* a; // the text of <a>; null: no document
    } cases[] = {
        {"<r><a>first</a></r>", "first"},
        {"<r><a>unclosed</r>", nullptr},
        {"<r><a>after a fault</a></r>", "after a fault"},
        {"<?xml version=\"1.0\"?><!DOCTYPE r><r><a>x</a></r>", nullptr},
        {"<r><a>after a document type</a></r>", "after a document type"},
        {"<r><a>x</a></r>junk", nullptr},
        {"<r><a>after trailing text</a></r> \n", "after trailing text"},
        {manyNames, "many"},
        {mark, "mark"},
        {gbk, "鸡"},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><a>x</a></r>", nullptr},
        {"<r><a>last</a></r>", "last"},
    };
    std::vector<Xml::Doc> kept;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.left(60).constData());
        Xml::Doc doc = XMLDocument(c.bytes);
        ASSERT_EQ(bool(doc), c.a != nullptr);
        if (!doc) continue;
        EXPECT_EQ(Xml::childText(Xml::root(doc), "a"), QString::fromUtf8(c.a));
        kept.push_back(std::move(doc));
    }
    // The one of many names made its context be replaced by the next parse.
    ASSERT_EQ(kept.size(), size_t(8));
    EXPECT_EQ(Xml::childText(Xml::root(kept[0]), "a"), QStringLiteral("first"));
    EXPECT_EQ(Xml::childText(Xml::root(kept[4]), "a"), QStringLiteral("many"));
    EXPECT_TRUE(Xml::child(Xml::root(kept[4]), "n5999"));
}

namespace {

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

// Declarations (a document type, entities, attribute defaults) are refused
// before the parser reads them, in UTF-8 and in UTF-16 alike; the same words
// inside a comment, a CDATA section or a processing instruction are text.
TEST(XMLDocument, ADocumentTypeIsRefusedBeforeItsDeclarationsAreRead) {
    const QByteArray defaults = attributeDefaultsRequest();
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray wide =
        utf16.encode(QString::fromLatin1(defaults).replace(QLatin1String("UTF-8"), QLatin1String("UTF-16")));
    struct Case {
        const char* what;
        QByteArray bytes;
    } const cases[] = {
        {"20,000 attribute defaults", defaults},
        {"the same in UTF-16", wide},
        {"a document type alone", "<!DOCTYPE quorvin><quorvin><data/></quorvin>"},
        {"after the declaration line", "<?xml version=\"1.0\"?><!DOCTYPE q SYSTEM \"q.dtd\"><q/>"},
        {"a declaration outside a document type", "<q><!ENTITY a \"b\"></q>"},
        {"a bare entity before the root", "<?xml version=\"1.0\"?><!ENTITY a \"b\"><q>&a;</q>"},
        {"a bare attribute list before the root", "<!ATTLIST q a CDATA \"x\"><q/>"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        int err = 0;
        const double before = threadCpuSeconds();
        EXPECT_FALSE(XMLDocument(k.bytes, 0, &err));
        EXPECT_EQ(err, -1);
        // Parsed, the first takes the parser about twenty seconds.
        EXPECT_LT(threadCpuSeconds() - before, 2.0);
    }
    auto doc = XMLDocument("<r><!-- <!DOCTYPE r> --><a><![CDATA[<!ENTITY x \"y\">]]></a><?note <!ATTLIST r?></r>");
    ASSERT_TRUE(doc);
    EXPECT_EQ(Xml::childText(Xml::root(doc), "a"), QStringLiteral("<!ENTITY x \"y\">"));
}

// A document is read in UTF-8 or a GB encoding only, the encodings whose
// markup bytes every scan of the bytes sees: one that declares another, or
// that only a byte-order mark says is UTF-16, gives no document, at once.
// UTF-8 and the GB encodings are read whatever the case of the name.
TEST(XMLDocument, OnlyTheEncodingsOfTheProtocolAreRead) {
    struct Case {
        const char* what;
        QByteArray bytes;
    } const refused[] = {
        {"UTF-16 declared, 20,000 attributes", utf16Request(20000)},
        {"UTF-16 by its byte-order mark", utf16Request(20000, false)},
        {"UTF-7, 20,000 attributes", utf7Request(20000)},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><q/>"},
        {"EBCDIC", "<?xml version=\"1.0\" encoding=\"IBM037\"?><q/>"},
        {"a UTF-8 mark declaring GBK", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GB2312\"?><q/>"},
        {"a UTF-8 mark, then UTF-16 inside", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?><q/>"},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.what);
        int err = 0;
        const double before = threadCpuSeconds();
        EXPECT_FALSE(XMLDocument(k.bytes, 0, &err));
        EXPECT_EQ(err, -1);
        EXPECT_LT(threadCpuSeconds() - before, 0.5) << "parsed, the first takes the parser seconds";
    }
    QStringEncoder gbk("GB18030");
    const QByteArray dish = gbk.encode(QStringLiteral("红烧肉"));
    struct Read {
        const char* what;
        QByteArray bytes;
        QString text;
    } const read[] = {
        {"no declaration", "<q>x</q>", QStringLiteral("x")},
        {"UTF-8 in lower case", "<?xml version=\"1.0\" encoding=\"utf-8\"?><q>x</q>", QStringLiteral("x")},
        {"a UTF-8 mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><q>\xE9\xB1\xBC</q>",
         QStringLiteral("鱼")},
        {"GB2312 bytes", "<?xml version=\"1.0\" encoding=\"GB2312\"?><q>" + dish + "</q>", QStringLiteral("红烧肉")},
        {"GB18030 bytes", "<?xml version='1.0' encoding='gb18030'?><q>" + dish + "</q>", QStringLiteral("红烧肉")},
    };
    for (const Read& k : read) {
        SCOPED_TRACE(k.what);
        const Xml::Doc doc = XMLDocument(k.bytes);
        ASSERT_TRUE(doc);
        EXPECT_EQ(Xml::text(Xml::root(doc)), k.text);
    }
}

TEST(XmlHelpers, MissingElementsAndAttributesReadEmpty) {
    auto doc = XMLDocument("<r a=\"1\"><x>t</x><x>u</x></r>");
    xmlNode* r = Xml::root(doc);
    EXPECT_EQ(Xml::attr(r, "a"), "1");
    EXPECT_EQ(Xml::attr(r, "b"), "");
    EXPECT_EQ(Xml::childText(r, "x"), "t"); // the first match counts
    EXPECT_EQ(Xml::childText(r, "y"), "");
    EXPECT_EQ(Xml::childText(nullptr, "y"), "");
    EXPECT_EQ(Xml::children(r, "x").size(), 2);
}

TEST(XmlHelpers, BuiltDocumentsEscapeAndRoundTrip) {
    auto doc = Xml::newDoc("quorvin");
    xmlNode* r = Xml::root(doc);
    Xml::setAttr(r, "UID", "a\"<&>");
    Xml::addChild(r, "t", QStringLiteral("&amp; <b> 菜"));
    const QByteArray out = Xml::dump(doc);
    EXPECT_TRUE(out.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    EXPECT_TRUE(out.endsWith("\n"));
    auto back = XMLDocument(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(Xml::attr(Xml::root(back), "UID"), "a\"<&>");
    EXPECT_EQ(Xml::childText(Xml::root(back), "t"), QStringLiteral("&amp; <b> 菜"));
}
