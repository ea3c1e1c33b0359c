/*
 * Checks a byte cipher, its Base64 coding and the protect/unprotect pair against a second writing
 * of the algorithm, a stored vector and chosen edge cases. The method names run against the
 * arithmetic: Decrypt adds the key table to the data and Encrypt subtracts it, so a round trip
 * calls Decrypt first. bytesOfLength supplies repeatable input, and reference gives the expected
 * output for either direction. Refused keys and empty data both come back as an empty array, so a
 * refusal can only be tested with data that is not empty.
 */
#include "NSEncDec.h"

#include <QList>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

QByteArray bytesOfLength(int n, quint32 seed) {
    // A seeded generator gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator rng(seed);
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char(rng.bounded(256));
    return b;
}

// The algorithm written out directly, independent of the implementation's loop.
QByteArray reference(const QByteArray& data, const QByteArray& key, bool encipher) {
    const QByteArray F(NSEncDec::kFixedKey);
    // Each key byte is paired with the fixed text's byte at the same index, so a key may be at
    // most 158 bytes long. The table is those k differences followed by the first 156 bytes of the
    // fixed text.
    const int k = key.size(), L = k + 156;
    std::vector<int> T(L);
    int A = 0;
    for (int i = 0; i < k; ++i) {
        // Adding 256 before the remainder keeps the value from going negative: 48 - 97 + 256 =
        // 207.
        T[i] = ((unsigned char)key[i] - (unsigned char)F[i] + 256) % 256;
        A ^= (unsigned char)key[i];
    }
    for (int j = 0; j < 156; ++j) T[k + j] = (unsigned char)F[j];
    // The start lies in 1..L-1 and the step in 1..9. For "null" the XOR of the key bytes is 27 and
    // L is 160, so the walk starts at 28 with step 2; after position 158 it wraps to 0 and the
    // offset becomes 2.
    int c = A % (L - 1) + 1;
    const int step = c % 9 + 1;
    long s = 0;
    QByteArray out(data.size(), '\0');
    for (int i = 0; i < data.size(); ++i) {
        int d = (unsigned char)data[i];
        // The remainder of a negative number is negative in C++, hence the second + 256 when
        // deciphering: 5 - 100 - 4 = -99 becomes 157, and enciphering gives (157 + 100 + 4) % 256
        // = 5 again.
        out[i] = char(encipher ? (d + T[c] + s) % 256 : ((d - T[c] - s) % 256 + 256) % 256);
        c += step;
        if (c > L - 1) {
            c %= L;
            s += step;
        }
    }
    return out;
}

} // namespace

TEST(NSEncDec, FixedTextIs158PrintableCharacters) {
    EXPECT_EQ(QByteArray(NSEncDec::kFixedKey).size(), 158);
    NSEncDec e;
    EXPECT_EQ(e.ikey(), 156);
}

TEST(NSEncDec, EmptyDataGivesEmptyData) {
    NSEncDec e;
    for (const char* key : {"", "null", "oexoeha.gvh"}) {
        EXPECT_TRUE(e.Decrypt({}, key).isEmpty());
        EXPECT_TRUE(e.Encrypt({}, key).isEmpty());
    }
}

TEST(NSEncDec, RoundTripsAndMatchesTheAlgorithm) {
    NSEncDec e;
    // Key lengths 0, 4, 11 and 36 give tables of 156, 160, 167 and 192 bytes.
    const QList<QByteArray> keys = {"", "null", "oexoeha.gvh", "00:1a:2b:3c:4d:5e-ABCDEFGHIJKLMNOPQR"};
    ASSERT_EQ(keys[3].size(), 36);
    for (const QByteArray& key : keys) {
        for (int n : {1, 155, 156, 157, 5000}) {
            // The seed differs for each pair of length and key, so no two rounds share a random
            // stream.
            const QByteArray data = bytesOfLength(n, quint32(n * 31 + key.size()));
            const QByteArray enc = e.Decrypt(data, key);
            ASSERT_EQ(enc.size(), n);
            EXPECT_EQ(enc, reference(data, key, true)) << key.constData() << " " << n;
            EXPECT_EQ(e.Encrypt(enc, key), data) << key.constData() << " " << n;
            // Deciphering is also compared on raw data, so an error that both directions share,
            // and a round trip would hide, still shows.
            EXPECT_EQ(e.Encrypt(data, key), reference(data, key, false));
        }
    }
}

TEST(NSEncDec, EmptyKeyWrapsWithGrowingOffset) {
    // Empty key: table is the first 156 bytes of the fixed text, start 1, step 2.
    NSEncDec e;
    const QByteArray F(NSEncDec::kFixedKey);
    // Enciphering zeros yields the table bytes plus the offset alone. Step 2 from position 1
    // visits 78 odd positions up to 155, so 80 bytes reach just past the first wrap.
    const QByteArray zeros(80, '\0');
    const QByteArray enc = e.Decrypt(zeros, QByteArray());
    EXPECT_EQ((unsigned char)enc[0], (unsigned char)F[1]);
    EXPECT_EQ((unsigned char)enc[1], (unsigned char)F[3]);
    // Byte 78 (the 79th) is back at position 1 with offset 2.
    EXPECT_EQ((unsigned char)enc[78], (unsigned char)(F[1] + 2));
}

// A fixed vector: 600 bytes under a terminal-identifier key whose table is
// 173 bytes long with step 9, so the walk wraps 31 times, each time landing
// on another start and raising the offset. Computed once and kept as is:
// files written by earlier versions must still read.
TEST(NSEncDec, KnownVectorAcrossManyWrapsWithAnOddStep) {
    // The XOR of these 17 bytes is 106, so the walk starts at 107. Bytes 0 to 7 use positions 107
    // to 170; byte 8 would be at 179 and lands on 6 with offset 9.
    const QByteArray key("00:1a:2b:3c:4d:5e");
    QByteArray data(600, '\0');
    // 37 is odd, so any 256 consecutive bytes of this pattern hold each byte value once.
    for (int i = 0; i < data.size(); ++i) data[i] = char((i * 37 + 11) & 0xFF);
    const QByteArray expected = QByteArray::fromHex(
        "3b79a6ccf414637b355eda1914439381aae1ef256297b8d4f0dd09152bbfbfcff2124ea1cbe3ff28243f608dc3f4d3f9"
        "8c8dc6da021422517599b7fc294b6588c97995567d5c9ec8c60b2c5c82a4e01221456f5c8b8f9d38387ca3ace8133164"
        "7e6995b9e0014269125cccf0507181b4b0cbec195a7a94cde82945cc18abe2ef2b63848caad1ed265e7aaad4eeea91e7"
        "567ac6f729536d97ade3fce8173b5f7dcbe9933667988bb50ff521456c8dcbf81e4666b5cd87b02c6b6695e5d3fc3341"
        "77b4e90a26422f5b677d1111214464a0f31d35517a7691b2df1546254bdedf182c546674a3c7eb094e7b9db7da1bcbe7"
        "a8cfaef01a185d7eaed4f632647397c1aedde1ef8a8acef5fe3a6583b6d0bbe70b325394bb64ae1e42a2c3d306021d3e"
        "6baccce61f3a7b971e6afd34417db5d6defc233f78b0ccfc26403ce339a8cc18497ba5bfe9ff354e3a698db1cf1d3be5"
        "88b9eadd0761477397bedf1d4a7098b8071fd9027ebdb8e737254e8593c9063b5c789481adb9cf63637396b6f2456f87"
        "a3ccc8e304316798779d30316a7ea6b8c6f5193d5ba0cdef092c6d1d39fa2100426c6aafd000264884b6c5e913002f33"
        "41dcdc2047508cb7d508220d395d84a5e60db6007094f4152558546f90bdfe1e38718ccde970bc4f8693cf0728304e75"
        "91ca021e4e78928e358bfa1e6a9bcdf7113b5187a08cbbdf03216f8d37da0b3c2f59b399c5e910316f9cc2ea0a59712b"
        "54d00f0a398977a0d7e51b588daecae6d3ff0b21b5b5c5e8084497c1d9f51e1a355683b9eac9ef8283bcd0f80a18476b"
        "8fadf21f415b7ebf6f8b4c735294bebc012252789ad60817");
    ASSERT_EQ(expected.size(), 600);
    NSEncDec e;
    EXPECT_EQ(e.Decrypt(data, key).toHex(), expected.toHex());
    EXPECT_EQ(e.Encrypt(expected, key).toHex(), data.toHex());
}

TEST(NSEncDec, OutputCarriesAnyByte) {
    NSEncDec e;
    QByteArray data(4096, '\0');
    for (int i = 0; i < data.size(); ++i) data[i] = char(i);
    const QByteArray enc = e.Decrypt(data, "null");
    // Enciphered data can hold zero bytes, so it has to be handled by its length and not as a C
    // string.
    EXPECT_TRUE(enc.contains('\0'));
    EXPECT_TRUE(std::any_of(enc.begin(), enc.end(), [](char c) { return (unsigned char)c > 127; }));
}

TEST(NSEncDec, KeysOutsideTheCipherRangeAreRefused) {
    NSEncDec e;
    const QByteArray data("hello");
    EXPECT_TRUE(e.Decrypt(data, QByteArray(159, 'a')).isEmpty());
    EXPECT_TRUE(e.Encrypt(data, QByteArray(159, 'a')).isEmpty());
    // The key is short enough; it is refused for its bytes above 127.
    EXPECT_TRUE(e.Decrypt(data, QByteArray("caf\xc3\xa9")).isEmpty());
    EXPECT_EQ(e.Decrypt(data, QByteArray(158, 'a')).size(), 5); // the longest usable key
    // An even number of equal bytes has XOR 0, so this key starts at 1 with step 2, as the empty
    // key does, but over a table of 314 bytes.
    EXPECT_EQ(e.Encrypt(e.Decrypt(data, QByteArray(158, 'z')), QByteArray(158, 'z')), data);
}

struct B64Case {
    const char* in;
    const char* out;
};

TEST(NSEncDec, Base64EncodesWithPadding) {
    // The last case needs the value 63 twice, which pins '/' as its character in the alphabet.
    const B64Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
                             {"\xff\xfe\xfd", "//79"}};
    for (const auto& c : cases) EXPECT_EQ(NSEncDec::encodeBase64(c.in), QByteArray(c.out)) << c.in;
    // No line breaks, however long.
    EXPECT_FALSE(NSEncDec::encodeBase64(QByteArray(1000, 'x')).contains('\n'));
}

TEST(NSEncDec, Base64DecodeCases) {
    struct Case {
        const char* text;
        bool ok;
        const char* out;
    };
    // White space is skipped wherever it stands, but padding must be complete, at the end and no
    // longer than needed. A refused text gives empty output, as the valid empty text does, so only
    // the flag tells the two apart.
    const Case cases[] = {
        {"Zg==", true, "f"},          {"Zm8=", true, "fo"},         {"Zm9v", true, "foo"},
        {"Zm9v\nYmFy", true, "foobar"}, {" Zm 9v\r\n\tYmFy ", true, "foobar"},
        {"", true, ""},               {"Zg", false, ""},            {"Zm8", false, ""},
        {"Zm9v!", false, ""},         {"Z===", false, ""},          {"Zg==Zg==", false, ""},
        {"Zg=a", false, ""},          {"Zm9vYmFy=", false, ""},     {"\xc3\xa9", false, ""},
    };
    for (const auto& c : cases) {
        // Starting from the opposite of the expected result makes the test fail if the flag is
        // never written.
        bool ok = !c.ok;
        const QByteArray out = NSEncDec::decodeBase64(c.text, &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(out, QByteArray(c.out)) << c.text;
    }
}

TEST(NSEncDec, ProtectAndUnprotectRoundTrip) {
    const QByteArray text = QStringLiteral("<quorvin>菜品 error</quorvin>").toUtf8();
    const QByteArray p = NSEncDec::protect(text, QStringLiteral("null"));
    EXPECT_EQ(NSEncDec::unprotect(p, QStringLiteral("null")), text);
    // Another key need only give something other than the text; no error is asked for.
    EXPECT_NE(NSEncDec::unprotect(p, QStringLiteral("00:11")), text);
    EXPECT_TRUE(NSEncDec::unprotect("not base64!", QStringLiteral("null")).isEmpty());
}
