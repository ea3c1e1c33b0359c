/*
 * Checks the forms in which NSServer stores files and the rows DataFile takes from them. Protected
 * text is enciphered under a key and kept as Base64, plain writers keep the bytes as given, and
 * pictures have only their first 1024 bytes enciphered. The file tests write into the fixture's
 * data folder and read back, either through NSServer or as raw bytes, while the DataFileForm tests
 * need no file.
 */
#include "DataFile.h"
#include "NSEncDec.h"
#include "NSServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class ProtectedFiles : public StateTest {
protected:
    QString path(const QString& name) const { return dataPath() + "/" + name; }
};

// Repeatable bytes that are no text: 11, 48, 85 and so on, modulo 256. As 37 is odd, 256 bytes in
// a row hold every value once, zero and those above 0x7f included.
QByteArray pattern(int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char(i * 37 + 11);
    return b;
}

TEST_F(ProtectedFiles, WrittenTextReadsBackUnderTheSameKeyOnly) {
    const QByteArray plain = "<quorvin><data><record f1=\"1\" f2=\"微辣\"/></data></quorvin>";
    // With no key given, the terminal's own key is used, which is "null" until an address is set.
    ASSERT_TRUE(NSServer().stringDataWriteToFile(path("kouw.dat"), std::nullopt, plain));
    const QByteArray stored = testutil::readFile(path("kouw.dat"));
    EXPECT_EQ(stored, NSEncDec::protect(plain, "null")); // Base64 of the cipher under the identifier, nothing else
    EXPECT_EQ(NSServer().stringDataReadFromFile(path("kouw.dat")), plain);

    // Another terminal: bytes that are no document, so no rows.
    NSServer::setMacAdr("00:1a:2b:3c:4d:5e");
    const QByteArray other = NSServer().stringDataReadFromFile(path("kouw.dat"));
    // A wrong key is not reported: the result has the same length but other bytes, so callers
    // notice only when the content fails to parse.
    EXPECT_EQ(other.size(), plain.size());
    EXPECT_NE(other, plain);
    EXPECT_EQ(DataFile::read(path("kouw.dat"), "record", NSServer::terminalKey()).count(), 0);
    // The file itself is unchanged, and naming the old key still finds its one row.
    EXPECT_EQ(DataFile::read(path("kouw.dat"), "record", QByteArray("null")).count(), 1);

    // A named key.
    ASSERT_TRUE(NSServer().stringDataWriteToFile(path("skin"), QByteArray(NSEncDec::kPageKey), plain));
    EXPECT_EQ(NSServer().stringDataReadFromFile(path("skin"), QByteArray(NSEncDec::kPageKey)), plain);
}

TEST_F(ProtectedFiles, UnreadableInputGivesNoBytes) {
    EXPECT_TRUE(NSServer().stringDataReadFromFile(path("missing.dat")).isEmpty());
    // An empty file, characters outside Base64, five characters where groups of four are needed,
    // and raw binary.
    for (const QByteArray& bad : {QByteArray(), QByteArray("not base64!"), QByteArray("QUJDR"), pattern(300)}) {
        ASSERT_TRUE(testutil::writeFile(path("bad.dat"), bad));
        EXPECT_TRUE(NSServer().stringDataReadFromFile(path("bad.dat")).isEmpty());
    }
}

TEST_F(ProtectedFiles, AnUnusableKeyIsNoSuccess) {
    // The cipher refuses keys with bytes above 0x7f; a writer must not claim it stored the data.
    EXPECT_FALSE(NSServer().stringDataWriteToFile(path("x.dat"), QByteArray("clé"), "data"));
    // A refused write must not leave an empty or partial file under the name.
    EXPECT_FALSE(QFile::exists(path("x.dat")));
}

TEST_F(ProtectedFiles, PlainWritersStoreExactlyTheBytes) {
    const QString text = QStringLiteral("<quorvin>翡翠花菇</quorvin>");
    ASSERT_TRUE(NSServer().stringWriterToFile(path("reply.dat"), text));
    EXPECT_EQ(testutil::readFile(path("reply.dat")), text.toUtf8()); // no byte order mark, no terminating zero

    ASSERT_TRUE(NSServer().dataWriterToFile(path("pic.BMP"), pattern(5000)));
    ASSERT_TRUE(NSServer().dataWriterToFile(path("pic.BMP"), pattern(10)));
    EXPECT_EQ(testutil::readFile(path("pic.BMP")), pattern(10)); // replaced whole, not overwritten in place

    EXPECT_FALSE(NSServer().dataWriterToFile(docPath() + "/no/such/folder/x", "x"));
    EXPECT_FALSE(NSServer().stringWriterToFile(QString(), "x"));
    // No temporary file is left beside the written ones.
    EXPECT_EQ(QDir(dataPath()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ProtectedFiles, PictureHeadIsDecipheredAndTheRestTakenAsItIs) {
    const NSEncDec cipher;
    // Sizes on both sides of the 1024-byte head: 1023 is all head, 1025 has one plain byte after
    // it.
    for (int n : {1, 1023, 1024, 1025, 4000}) {
        SCOPED_TRACE(n);
        const QByteArray image = pattern(n);
        const int head = qMin(n, 1024);
        // Decrypt makes the stored head here, so readCaipImage must undo exactly that step to
        // return the image. For n = 4000, 1024 bytes go through the cipher and 2976 are appended
        // unchanged.
        QByteArray stored = cipher.Decrypt(image.left(head), "null") + image.mid(head);
        ASSERT_TRUE(NSServer().dataWriterToFile(path("P.BMP"), stored));
        EXPECT_EQ(NSServer().readCaipImage(path("P.BMP")), image);
    }
    // One run of the cipher over the first 1024 bytes: the 1025th byte is stored plain.
    QByteArray stored = cipher.Decrypt(pattern(1024), "null") + "Z";
    ASSERT_TRUE(NSServer().dataWriterToFile(path("P.BMP"), stored));
    EXPECT_EQ(NSServer().readCaipImage(path("P.BMP")).right(1), "Z");

    ASSERT_TRUE(testutil::writeFile(path("E.BMP"), QByteArray()));
    EXPECT_TRUE(NSServer().readCaipImage(path("E.BMP")).isEmpty());
    EXPECT_TRUE(NSServer().readCaipImage(path("none.BMP")).isEmpty());
}

TEST(DataFileForm, RowsRoundTripWithMissingAndSpecialValues) {
    // A null value, an empty one, a row with no values and a short row each have to keep their
    // place.
    const DataFile::Rows rows = {{"1", "a&b<c>\"d'", QString(), ""}, {}, {"3"}};
    const QByteArray xml = DataFile::build("record", rows);
    const DataFile f = DataFile::fromXml(xml, "record");
    ASSERT_EQ(f.count(), 3);
    const QStringList r0 = f.columns(0, 5);
    EXPECT_EQ(r0[0], "1");
    EXPECT_EQ(r0[1], "a&b<c>\"d'");
    EXPECT_TRUE(r0[2].isNull()); // left out
    EXPECT_FALSE(r0[3].isNull()); // present and empty
    EXPECT_TRUE(r0[4].isNull());
    EXPECT_EQ(f.columns(1, 2), QStringList(2));
    // Asking for a row past the end, 7 of 3, gives the requested number of blank columns instead
    // of failing.
    EXPECT_EQ(f.columns(7, 1), QStringList(1));
}

TEST(DataFileForm, OnlyTheFirstDataElementAndItsRowsCount) {
    // Of the four record elements only the two inside the first data element count. Within a row,
    // f12 lands at index 11, while g1, f0 and f01 are no column names and are dropped.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"GBK\"?><any><x><record f1=\"no\"/></x>"
                           "<data><row f1=\"no\"/><record f1=\"1\" f12=\"v\" g1=\"no\" f0=\"no\" f01=\"no\"/>"
                           "<record f1=\"2&#20013;\"/></data><data><record f1=\"no\"/></data></any>";
    const DataFile f = DataFile::fromXml(xml, "record");
    ASSERT_EQ(f.count(), 2);
    EXPECT_EQ(f.columns(0, 12), QStringList({"1", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, "v"}));
    // The character reference &#20013; is U+4E2D, so it must come out as one Chinese character.
    EXPECT_EQ(f.columns(1, 1)[0], "2中");
    // A document cut short and one without a data element both give no rows.
    EXPECT_EQ(DataFile::fromXml("<a><data>", "record").count(), 0);
    EXPECT_EQ(DataFile::fromXml("<a/>", "record").count(), 0);
}

} // namespace
