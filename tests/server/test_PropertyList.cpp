/*
 * Checks that a string map survives a trip through a plist file, that input the reader can't use
 * yields an empty or reduced map, and that the text written by hand equals libxml2's output byte
 * for byte. Only writeDict and readDict touch the disk; parseDict and dictDocument work on bytes
 * in memory, which tells a file problem from a text problem. The tests share no state.
 */
#include "PropertyList.h"
#include "TestSupport.h"
#include "XMLDocument.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PropertyList, WritesAStandardPlistAndReadsItBack) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/skins.dat";
    // Markup characters and non-ASCII keys force the writer to escape and to encode as UTF-8; with
    // plain names alone neither would be exercised.
    const PropertyList::Dict map = {{"LOGO.PNG", "3"}, {"A&B<C>.JPG", "12"}, {"菜单.PNG", "-1"}};
    ASSERT_TRUE(PropertyList::writeDict(path, map));
    const QByteArray text = testutil::readFile(path);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
                                "\"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                "<plist version=\"1.0\">\n"));
    // Pins the layout too: key and string sit two levels below the root, at two spaces a level,
    // hence four spaces.
    EXPECT_TRUE(text.contains("<key>LOGO.PNG</key>\n    <string>3</string>")) << text.constData();
    EXPECT_EQ(PropertyList::readDict(path), map);
    // Rewriting replaces the whole file.
    ASSERT_TRUE(PropertyList::writeDict(path, {{"X", "1"}}));
    EXPECT_EQ(PropertyList::readDict(path), (PropertyList::Dict{{"X", "1"}}));
}

TEST(PropertyList, AnythingButAReadableDictionaryIsEmpty) {
    const struct {
        const char* what;
        QByteArray bytes;
        PropertyList::Dict dict;
    } cases[] = {
        {"numbers count as their text",
         "<plist><dict><key>A</key><integer>7</integer><key>B</key><real>1.5</real></dict></plist>",
         {{"A", "7"}, {"B", "1.5"}}},
        {"other values are left out", "<plist><dict><key>A</key><true/><key>B</key><string>2</string></dict></plist>",
         {{"B", "2"}}},
        {"a key without value", "<plist><dict><key>A</key></dict></plist>", {}},
        {"no file", "", {}},
        {"broken XML", "<plist><dict><key>A</key><string>1</string>", {}},
        {"another root", "<quorvin><dict><key>A</key><string>1</string></dict></quorvin>", {}},
        {"an entity in an internal subset",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x \"boom\">]><plist><dict><key>A</key>"
         "<string>&x;</string></dict></plist>",
         {}},
    };
    // A value that is neither text nor number takes its key with it: true for A leaves only B=2.
    // Broken XML gives nothing, even though its pair A=1 was complete before the text ended.
    for (const auto& c : cases) EXPECT_EQ(PropertyList::parseDict(c.bytes), c.dict) << c.what;
    EXPECT_TRUE(PropertyList::readDict("/nonexistent/skins.dat").isEmpty());
}

// The map is written as text: the very bytes libxml2 writes of the same
// document, for every key and value.
TEST(PropertyList, TheDocumentIsWhatLibxml2WritesOfIt) {
    const PropertyList::Dict dicts[] = {
        {},
        {{"A.BMP", "1"}},
        {{"", ""}, {"EMPTY", ""}, {"A&B<C>.JPG", "12"}, {"菜单.PNG", "-1"}, {"CR\rLF\nTAB\t", "\"'"}},
        {{"X\x01", "\U0001F35C ½ ]]>"}, {" SPACE ", "  "}},
    };
    for (const PropertyList::Dict& dict : dicts) {
        Xml::Doc doc = Xml::newDoc("plist");
        xmlNode* root = Xml::root(doc);
        Xml::setAttr(root, "version", QStringLiteral("1.0"));
        xmlNode* d = Xml::addChild(root, "dict");
        for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
            Xml::addChild(d, "key", it.key());
            Xml::addChild(d, "string", it.value());
        }
        xmlChar* mem = nullptr;
        int size = 0;
        // Format 1 asks libxml2 for indentation, which dictDocument has to match. The buffer
        // belongs to the caller, so its bytes are copied before xmlFree releases it.
        xmlDocDumpFormatMemoryEnc(doc.get(), &mem, &size, "UTF-8", 1);
        QByteArray want(reinterpret_cast<const char*>(mem), size);
        xmlFree(mem);
        // The tree built above has no doctype, so it is put in after the first line break,
        // directly behind the XML declaration.
        want.insert(want.indexOf('\n') + 1, "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n");
        EXPECT_EQ(PropertyList::dictDocument(dict).toStdString(), want.toStdString());
    }
}
