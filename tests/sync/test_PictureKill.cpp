// The picture download stopped with SIGKILL at random moments, as a crash or
// a power switch would stop the terminal, and started again: its version map
// never names a file that is missing or not whole, and a run to the end
// completes the pictures.
#include "DbPeek.h"
#include "PropertyList.h"
#include "ServerProcess.h"
#include "Store.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>

namespace {

constexpr int kPictures = 300;

// Runs the download in its own process; SIGKILL after killAfterMs unless it
// ended before, or once it is held at its holdAt-th file. Answers its exit
// code, or -1 when it was killed.
int runDownload(const QString& doc, int port, int killAfterMs = -1, int holdAt = -1) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{doc, QString::number(port)};
    if (holdAt >= 0) args << QString::number(holdAt);
    else p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral(SYNC_PICTURES_BIN), args);
    if (!p.waitForStarted(60000)) return -2;
    if (holdAt >= 0) {
        QByteArray said;
        while (!said.contains("held\n") && p.waitForReadyRead(120000)) said += p.readAllStandardOutput();
        if (said.contains("held\n")) killAfterMs = 0;
    }
    if (killAfterMs >= 0 && !p.waitForFinished(killAfterMs)) {
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(10000);
        return -1;
    }
    p.waitForFinished(120000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

class PictureKill : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << qPrintable(server.log());
        // Enough pictures that the download takes a while.
        QString error;
        std::unique_ptr<Db> db = Db::open(server.dbPath(), false, &error);
        ASSERT_TRUE(db) << qPrintable(error);
        QList<QByteArray> demo;
        Stmt s = db->prepare("SELECT data FROM file WHERE kind = 'picture' AND upper(name) LIKE '%.BMP'");
        while (s.step()) demo << s.blob(0);
        ASSERT_FALSE(demo.isEmpty());
        for (int i = 0; i < kPictures; ++i) {
            Stmt add = db->prepare("INSERT INTO file (kind, name, version, data) VALUES ('picture', ?, 1, ?)");
            add.bind(1, QStringLiteral("K%1.BMP").arg(i, 4, 10, QLatin1Char('0')));
            add.bindBlob(2, demo[i % demo.size()]);
            add.run();
        }
    }
    void TearDown() override {
        if (HasFailure()) std::fprintf(stderr, "server log:\n%s\n", qPrintable(server.log()));
    }

    ServerProcess server;
};

TEST_F(PictureKill, AKilledDownloadsMapNamesOnlyWholeFilesAndTheNextRunCompletesIt) {
    // The pictures as an undisturbed run stores them.
    QTemporaryDir reference, doc;
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(runDownload(reference.path(), server.port()), 0);
    const int fullMs = int(clock.elapsed());
    const QString refPics = reference.path() + QStringLiteral("/caippic");
    const PropertyList::Dict all = PropertyList::readDict(refPics + QStringLiteral("/caippic.dat"));
    ASSERT_GE(all.size(), kPictures);

    const QString pics = doc.path() + QStringLiteral("/caippic");
    QRandomGenerator random(20261214);
    int killed = 0, partial = 0;
    for (int round = 0; round < 12; ++round) {
        const int at = int(random.bounded(fullMs + 200));
        // The first run is held in the middle of its files, so one run at
        // least is stopped however fast the machine; the others at random.
        const int code = round == 0 ? runDownload(doc.path(), server.port(), -1, kPictures / 3)
                                    : runDownload(doc.path(), server.port(), at);
        ASSERT_TRUE(code == -1 || code == 0) << "round " << round << " exit " << code;
        if (code == -1) ++killed;

        const PropertyList::Dict map = PropertyList::readDict(pics + QStringLiteral("/caippic.dat"));
        if (!map.isEmpty() && map.size() < all.size()) ++partial;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QString file = pics + QLatin1Char('/') + it.key();
            ASSERT_TRUE(QFileInfo::exists(file)) << "round " << round << ": " << qPrintable(it.key());
            ASSERT_EQ(testutil::readFile(file), testutil::readFile(refPics + QLatin1Char('/') + it.key()))
                << "round " << round << ": " << qPrintable(it.key()) << " is not whole";
        }
        // A run that ended: some pictures change on the server, so the
        // next runs replace files the map names.
        if (code == 0)
            dbExec(server.dbPath(),
                   QStringLiteral("UPDATE file SET version = version + 10 WHERE kind = 'picture' AND id % 3 = %1")
                       .arg(round % 3));
    }
    EXPECT_GT(killed, 0);

    ASSERT_EQ(runDownload(doc.path(), server.port()), 0);
    const PropertyList::Dict map = PropertyList::readDict(pics + QStringLiteral("/caippic.dat"));
    EXPECT_EQ(map.keys(), all.keys());
    for (const QString& name : all.keys())
        EXPECT_EQ(testutil::readFile(pics + QLatin1Char('/') + name), testutil::readFile(refPics + QLatin1Char('/') + name))
            << qPrintable(name);
    // Nothing half-written is left behind.
    EXPECT_EQ(QDir(pics).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
    std::fprintf(stderr, "%d of 12 runs killed, %d left a partial map; a full run takes %d ms\n", killed, partial, fullMs);
}

} // namespace
