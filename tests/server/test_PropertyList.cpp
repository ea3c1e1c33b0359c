#include "PropertyList.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PropertyList, WritesAStandardPlistAndReadsItBack) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/skins.dat";
    const PropertyList::Dict map = {{"LOGO.PNG", "3"}, {"A&B<C>.JPG", "12"}, {"菜单.PNG", "-1"}};
    ASSERT_TRUE(PropertyList::writeDict(path, map));
    const QByteArray text = testutil::readFile(path);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
                                "\"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                "<plist version=\"1.0\">\n"));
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
    for (const auto& c : cases) EXPECT_EQ(PropertyList::parseDict(c.bytes), c.dict) << c.what;
    EXPECT_TRUE(PropertyList::readDict("/nonexistent/skins.dat").isEmpty());
}
