#include "MenuFixtures.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The committed fixtures are what the writer makes today: a change of the
// data-file form, the cipher or Base64 shows here first.
TEST(MenuFixtures, CommittedFilesAreTheWritersOutput) {
    // Written anew, the files would only be compared with themselves.
    if (qEnvironmentVariableIsSet("ORVEX_WRITE_FIXTURES")) {
        ASSERT_TRUE(menufixtures::writeAll(testutil::fixturePath("")));
        GTEST_SKIP() << "wrote the fixtures anew: review the diff";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(menufixtures::writeAll(dir.path()));
    int files = 0;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(dir.path().size() + 1);
        EXPECT_EQ(testutil::fixture(rel), testutil::readFile(path)) << rel.toStdString();
        ++files;
    }
    EXPECT_GT(files, 0);
}
