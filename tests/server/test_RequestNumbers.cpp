// The numbers of this tablet's changing requests: never one twice, across a
// restart, a lost or damaged number file, or an older copy of it.
#include "ChangingRequests.h"
#include "NSServer.h"
#include "RequestNumbers.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

TEST(RequestNumbers, NoNumberComesTwiceWhateverBecomesOfItsFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = NSServer::getDataPath();
    NSServer::setDataPath(dir.path());
    const QString file = dir.path() + u'/' + RequestNumbers::fileName();
    QSet<qint64> seen;
    QByteArray older;
    const struct {
        const char* name;
        std::function<void()> between;
    } starts[] = {
        {"a restart", [] {}},
        {"the file lost", [&] { QFile::remove(file); }},
        {"the file damaged", [&] { ASSERT_TRUE(testutil::writeFile(file, "garbage")); }},
        {"an older copy of the file", [&] { ASSERT_TRUE(testutil::writeFile(file, older)); }},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.name);
        s.between();
        RequestNumbers::restart();
        for (int i = 0; i < 150; ++i) { // past a block or two
            const qint64 n = RequestNumbers::next();
            ASSERT_GT(n, 0);
            EXPECT_FALSE(seen.contains(n)) << n;
            seen.insert(n);
        }
        if (older.isEmpty()) older = testutil::readFile(file);
    }
    NSServer::setDataPath(before);
}

// A restart with the clock behind the number file (set back, or the file
// from a tablet whose clock ran ahead): the numbers go on from the file, and
// the file is ahead of every number given before the number is used.
TEST(RequestNumbers, WithTheClockBehindTheFileTheFileIsAheadOfEveryNumberGiven) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = NSServer::getDataPath();
    NSServer::setDataPath(dir.path());
    const QString file = dir.path() + u'/' + RequestNumbers::fileName();
    const qint64 ahead = QDateTime::currentMSecsSinceEpoch() * 1000 + 3'600'000'000'000;
    ASSERT_TRUE(testutil::writeFile(file, QByteArray::number(ahead) + '\n'));
    QSet<qint64> seen;
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        RequestNumbers::restart();
        for (int i = 0; i < 100; ++i) {
            const qint64 n = RequestNumbers::next();
            ASSERT_GE(n, ahead);
            EXPECT_FALSE(seen.contains(n)) << n;
            seen.insert(n);
            EXPECT_GT(testutil::readFile(file).trimmed().toLongLong(), n) << "the file is ahead of " << n;
        }
    }
    NSServer::setDataPath(before);
}

// A number file beyond any number a tablet gives is damage: the numbers go
// on from the clock, within what the server takes.
TEST(RequestNumbers, ANumberFileBeyondEveryNumberIsDamage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = NSServer::getDataPath();
    NSServer::setDataPath(dir.path());
    ASSERT_TRUE(testutil::writeFile(dir.path() + u'/' + RequestNumbers::fileName(), "900000000000000000\n"));
    RequestNumbers::restart();
    const qint64 n = RequestNumbers::next();
    EXPECT_GE(n, QDateTime::currentMSecsSinceEpoch() * 1000 - 60'000'000);
    EXPECT_LE(n, ChangingRequests::kLargestNumber);
    NSServer::setDataPath(before);
}
