// The numbers of this tablet's changing requests: never one twice, across a
// restart, a lost or damaged number file, or an older copy of it.
#include "NSServer.h"
#include "RequestNumbers.h"
#include "TestSupport.h"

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
