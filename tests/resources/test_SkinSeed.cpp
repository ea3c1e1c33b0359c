// The first start seeds the skin folder from the application's own resources.
#include "NSServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

class SkinSeed : public StateTest {};

TEST_F(SkinSeed, FirstStartCopiesTheNumberedPicturesInCapitals) {
    const QString doc = docPath() + "/first";
    NSServer::loadPath(doc);
    NSServer::createDir();
    // Counts 1.jpg, 2.jpg and so on up to the first missing number, so the test follows the
    // resources rather than a fixed total. The check below keeps an empty set from passing with
    // nothing compared.
    int expected = 0;
    while (expected < 99 && QFile::exists(NSServer::resourcePath(QStringLiteral("%1.jpg").arg(expected + 1)))) ++expected;
    ASSERT_GT(expected, 0);
    for (int n = 1; n <= expected; ++n) {
        const QString copy = doc + QStringLiteral("/skins/%1.JPG").arg(n);
        ASSERT_TRUE(QFile::exists(copy)) << copy.toStdString();
        QFile res(NSServer::resourcePath(QStringLiteral("%1.jpg").arg(n)));
        ASSERT_TRUE(res.open(QIODevice::ReadOnly));
        EXPECT_EQ(testutil::readFile(copy), res.readAll());
    }
    // Either both exist or neither does.
    EXPECT_EQ(QFile::exists(doc + "/skins/INTERFACE.XML"), QFile::exists(NSServer::resourcePath("INTERFACE.XML")));
}
