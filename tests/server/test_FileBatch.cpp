// A batch writes each file whole under its name, a new one or one taking an
// old file's place, and leaves no temporary file behind, also when a file
// cannot be written.
#include "FileBatch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList leftovers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*") + QLatin1String(FileBatch::kTempSuffix)},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

TEST(FileBatch, NewAndReplacedFilesAreWrittenWholeAndCounted) {
    QTemporaryDir dir;
    {
        QFile old(dir.filePath("OLD.BMP"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Longer than the new one: none of it may stay.
        old.write("the old picture");
    }
    FileBatch files(dir.path());
    const QByteArray fresh(70000, 'n'), replacing("new");

    ASSERT_TRUE(files.write("NEW.BMP", fresh));
    ASSERT_TRUE(files.write("OLD.BMP", replacing));

    EXPECT_EQ(readAll(dir.filePath("NEW.BMP")), fresh);
    EXPECT_EQ(readAll(dir.filePath("OLD.BMP")), replacing);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"NEW.BMP", "OLD.BMP"}));
    EXPECT_EQ(files.pending(), 2);
    EXPECT_EQ(files.pendingBytes(), fresh.size() + replacing.size());
    EXPECT_TRUE(files.sync());
    EXPECT_EQ(files.pending(), 0);
}

TEST(FileBatch, AFileThatCannotTakeItsNameFailsAndLeavesWhatWasThere) {
    QTemporaryDir dir;
    // The name is a folder's, and another lies in a folder that does not exist.
    ASSERT_TRUE(QDir(dir.path()).mkpath("TAKEN.BMP/inside"));
    FileBatch files(dir.path());

    EXPECT_FALSE(files.write("TAKEN.BMP", "bytes"));
    EXPECT_FALSE(files.write("GONE/LOST.BMP", "bytes"));

    EXPECT_TRUE(QDir(dir.filePath("TAKEN.BMP/inside")).exists());
    EXPECT_TRUE(leftovers(dir.path()).isEmpty()) << qPrintable(leftovers(dir.path()).join(' '));
    EXPECT_EQ(files.pending(), 0);
    EXPECT_EQ(files.pendingBytes(), 0);
}

} // namespace
