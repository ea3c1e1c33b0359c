// The writer writes handed-over files whole on its own thread, tells each
// one's outcome by its place in the list, keeps the waiting bytes bounded,
// and stops without leaving a file half written.
#include "FileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

QString nameOf(qsizetype k) { return QStringLiteral("P%1.BMP").arg(k); }
QByteArray bytesOf(qsizetype k, qsizetype size) { return QByteArray(size, char('a' + k % 26)); }

TEST(FileWriter, FilesHandedOverFromManyThreadsAreWrittenAndToldByTheirPlace) {
    QTemporaryDir dir;
    FileBatch files(dir.path());
    constexpr qsizetype kFiles = 40, kFailing = 13;
    // A bound below one file: each waits until nothing else does.
    FileWriter writer(files, kFiles, 900);
    std::vector<std::thread> fetchers;
    for (int t = 0; t < 4; ++t)
        fetchers.emplace_back([&, t] {
            for (qsizetype k = t; k < kFiles; k += 4)
                // This one's folder does not exist: it cannot be written.
                writer.add(k, k == kFailing ? QStringLiteral("GONE/") + nameOf(k) : nameOf(k), bytesOf(k, 1000));
        });
    for (std::thread& f : fetchers) f.join();
    for (qsizetype k = 0; k < kFiles; ++k) {
        EXPECT_EQ(writer.written(k), k != kFailing) << k;
        QFile f(dir.filePath(nameOf(k)));
        if (k == kFailing) continue;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << k;
        EXPECT_EQ(f.readAll(), bytesOf(k, 1000)) << k;
    }
    EXPECT_EQ(files.pending(), kFiles - 1);
}

TEST(FileWriter, StoppingLeavesEveryFileWholeOrAbsent) {
    QTemporaryDir dir;
    FileBatch files(dir.path());
    constexpr qsizetype kFiles = 64, kSize = 256 * 1024;
    {
        // The stop comes while the second file is in hand: it is finished,
        // the other 62 still wait, however fast the machine writes.
        FileWriter* stopped = nullptr;
        FileWriter writer(files, kFiles, qint64(kFiles) * kSize, [&](qsizetype k) {
            if (k == 1) stopped->stop();
        });
        stopped = &writer;
        for (qsizetype k = 0; k < kFiles; ++k) writer.add(k, nameOf(k), bytesOf(k, kSize));
        writer.written(0);
    }
    QStringList left;
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files)) {
        left << f.fileName();
        EXPECT_EQ(f.size(), kSize) << f.fileName().toStdString();
    }
    EXPECT_EQ(left, (QStringList{nameOf(0), nameOf(1)}));
}

TEST(FileWriter, TheMemoryOfWrittenFilesIsHandedBackEmptyWithinABound) {
    QTemporaryDir dir;
    FileBatch files(dir.path());
    // A quarter of the bound is kept: the small file's memory, not the large one's.
    FileWriter writer(files, 2, 4000);
    EXPECT_EQ(writer.spare(100).capacity(), 0);
    writer.add(0, nameOf(0), bytesOf(0, 800));
    writer.add(1, nameOf(1), bytesOf(1, 1200));
    ASSERT_TRUE(writer.written(0));
    ASSERT_TRUE(writer.written(1));
    const QByteArray spare = writer.spare(1000);
    EXPECT_TRUE(spare.isEmpty());
    EXPECT_GE(spare.capacity(), 800);
    EXPECT_EQ(writer.spare(100).capacity(), 0);
    // The file is whole though its memory went back.
    QFile f(dir.filePath(nameOf(0)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytesOf(0, 800));
    // Of several, the one that holds the size asked for, the smallest such.
    QTemporaryDir other;
    FileBatch otherFiles(other.path());
    FileWriter several(otherFiles, 3, 100000);
    for (qsizetype k = 0; k < 3; ++k) several.add(k, nameOf(k), bytesOf(k, 1000 * (k + 1)));
    for (qsizetype k = 0; k < 3; ++k) ASSERT_TRUE(several.written(k));
    const qsizetype middle = several.spare(1500).capacity();
    EXPECT_GE(middle, 2000);
    EXPECT_LT(middle, 3000);
    EXPECT_GE(several.spare(5000).capacity(), 3000); // none holds it: the largest
    EXPECT_LT(several.spare(1).capacity(), 2000);
}

} // namespace
