// A process killed while it saves must leave whole offline files behind:
// every file parses and holds one complete save, the last or an earlier one.
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "OfflineOrderFile.h"
#include "OfflineTestData.h"
#include "TestSupport.h"

#include <QFile>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using OfflineOrderFile::Kind;
using namespace offline;

namespace {

constexpr int kLines = 20;

int tablesOf(int generation) { return 2 + generation % 7; }

QList<DeskPtr> generation(int g, const QString& id) {
    QList<DeskPtr> out;
    const int tables = id.isEmpty() ? tablesOf(g) : 1;
    for (int t = 0; t < tables; ++t) {
        auto d = desk(id, g);
        for (int i = 0; i < kLines; ++i) {
            auto l = line(QStringLiteral("D%1").arg(i), QStringLiteral("菜%1").arg(i), 1 + i, "12.5");
            l->m_strRemark = QStringLiteral("gen %1").arg(g);
            d->m_DishList.append(l);
        }
        out.append(d);
    }
    return out;
}

// The generation a file holds; -1 when there is no file. Fails the test
// when the file is not one complete save.
int checkFile(const QString& path, const QString& id) {
    if (!QFile::exists(path)) return -1;
    const QList<DeskPtr> desks = OfflineOrderFile::read(testutil::readFile(path), Kind::OfflineTables);
    EXPECT_FALSE(desks.isEmpty()) << "unreadable " << path.toStdString();
    if (desks.isEmpty()) return -2;
    const int g = desks[0]->m_iClientNum;
    EXPECT_EQ(desks.size(), id.isEmpty() ? tablesOf(g) : 1);
    for (const DeskPtr& d : desks) {
        EXPECT_EQ(d->m_iClientNum, g);
        EXPECT_EQ(d->m_strDeskID, id);
        EXPECT_EQ(d->m_DishList.size(), kLines);
        for (const DishPtr& l : d->m_DishList) EXPECT_EQ(l->m_strRemark, QStringLiteral("gen %1").arg(g));
    }
    return g;
}

[[noreturn]] void saveForever(int from) {
    for (int g = from;; ++g) {
        NSServer::setOutDesk(std::make_shared<QList<DeskPtr>>(generation(g, "")));
        NSServer::setNowDesk(nullptr);
        NSServer::saveSelectDish(); // the offline list
        NSServer::saveSelectDish(generation(g, "12").first());
    }
}

class CrashSafety : public StateTest {};

} // namespace

TEST_F(CrashSafety, KilledWhileSavingLeavesWholeFiles) {
    const QString outdesk = dataPath() + "/OUTDESK.ATD";
    const QString deskFile = dataPath() + "/12.ATD";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(2000, 150000);

    // At least 20 kills, and enough that several saves went through; a save
    // may take long on a busy machine, so a round that saw none waits longer.
    int last = -1, lastDesk = -1, advanced = 0, misses = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
    for (int round = 0; (round < 20 || advanced < 3) && !HasFailure(); ++round) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no save finished in time";
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) saveForever(last + 1);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng) + misses * 100000));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const int g = checkFile(outdesk, "");
        const int gd = checkFile(deskFile, "12");
        EXPECT_GE(g, last);
        EXPECT_GE(gd, lastDesk);
        if (g > last) {
            ++advanced;
            misses = 0;
        } else {
            ++misses;
        }
        last = g;
        lastDesk = gd;
    }
    EXPECT_GT(advanced, 0);
}
