// The version map names a file only once a flush holds it: on checkpoint(),
// and in the background once enough data waits.
#include "DurableVersionMap.h"
#include "FileBatch.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct Folder {
    QTemporaryDir dir;
    FileBatch files{dir.path()};
    QString map() const { return dir.path() + "/caippic.dat"; }
};

TEST(DurableVersionMap, ACheckpointWritesWhatWasNamedAfterTheFilesAreFlushed) {
    Folder f;
    ASSERT_TRUE(PropertyList::writeDict(f.map(), {{"OLD.BMP", "1"}, {"KEEP.BMP", "2"}}));
    DurableVersionMap map(f.files, f.map(), PropertyList::readDict(f.map()));
    // Nothing changed: nothing to write.
    ASSERT_TRUE(map.checkpoint());

    map.remove("OLD.BMP");
    ASSERT_TRUE(f.files.write("NEW.BMP", "bytes"));
    map.name("NEW.BMP", "7");
    EXPECT_EQ(PropertyList::readDict(f.map()).size(), 2); // not before the checkpoint
    ASSERT_TRUE(map.checkpoint());
    EXPECT_EQ(f.files.pending(), 0);
    const PropertyList::Dict want{{"KEEP.BMP", "2"}, {"NEW.BMP", "7"}};
    EXPECT_EQ(PropertyList::readDict(f.map()), want);
    EXPECT_EQ(map.versions(), want);
    // No file waits now: the map alone is written, and flushed on its own.
    map.remove("KEEP.BMP");
    ASSERT_TRUE(map.checkpoint());
    EXPECT_EQ(PropertyList::readDict(f.map()), (PropertyList::Dict{{"NEW.BMP", "7"}}));
    // The new map took its name: nothing under a temporary one stays.
    QStringList left = QDir(f.dir.path()).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{"NEW.BMP", "caippic.dat"}));
    EXPECT_FALSE(map.failed());
}

TEST(DurableVersionMap, EnoughWaitingDataIsFlushedAndNamedInTheBackground) {
    Folder f;
    DurableVersionMap map(f.files, f.map(), {});
    map.startFlushing();
    const QByteArray picture(256 * 1024, 'p');
    QStringList names;
    for (qint64 written = 0; written < DurableVersionMap::kRoundBytes; written += picture.size()) {
        names << QStringLiteral("P%1.BMP").arg(names.size());
        ASSERT_TRUE(f.files.write(names.last(), picture));
        map.name(names.last(), "1");
    }
    // No checkpoint: the map file comes to name every file by itself.
    QDeadlineTimer deadline(30000);
    while (PropertyList::readDict(f.map()).size() < names.size() && !deadline.hasExpired()) QThread::msleep(5);
    EXPECT_EQ(PropertyList::readDict(f.map()).keys(), map.versions().keys());
    EXPECT_EQ(PropertyList::readDict(f.map()).size(), names.size());
    ASSERT_TRUE(map.checkpoint());
}

TEST(DurableVersionMap, AMapThatCannotBeWrittenFailsEveryCheckpointAfter) {
    Folder f;
    // The map's folder is gone: the map file cannot be made.
    const QString lost = f.dir.path() + "/gone/caippic.dat";
    DurableVersionMap map(f.files, lost, {});
    map.startFlushing();
    ASSERT_TRUE(f.files.write("A.BMP", QByteArray(DurableVersionMap::kRoundBytes, 'a')));
    map.name("A.BMP", "1");
    QDeadlineTimer deadline(30000);
    while (!map.failed() && !deadline.hasExpired()) QThread::msleep(5);
    EXPECT_TRUE(map.failed());
    EXPECT_FALSE(map.checkpoint());
    EXPECT_FALSE(QFileInfo::exists(lost));
}

} // namespace
