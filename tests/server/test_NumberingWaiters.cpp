// The file beside a table's order file that names the waiter of each
// unconfirmed line: whenever a kill comes during a save, the files left
// behind give every numbered line the waiter that numbered it, and an entry
// belongs to a line only by its uid and its dish together.
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "NumberingWaiters.h"
#include "OfflineOrderFile.h"
#include "OfflineTestData.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <optional>

using namespace offline;

namespace {

class NumberingWaitersTest : public StateTest {
protected:
    void TearDown() override {
        OfflineOrderFile::setBeforeSave({});
        StateTest::TearDown();
    }
    // A new line named by its remark.
    static DishPtr fresh(const char* dish, const char* remark) {
        DishPtr l = line(QString::fromLatin1(dish), QStringLiteral("菜"), 1, QStringLiteral("10"));
        l->m_iState = NSDishClass::kStateNew;
        l->m_strRemark = QString::fromLatin1(remark);
        return l;
    }
    static void number(const DishPtr& l, const char* uid, const char* waiter) {
        l->m_struid = QString::fromLatin1(uid);
        l->m_strUserID = QString::fromLatin1(waiter);
    }
};

// What a kill leaves on disk: the order file and the side file, each as it
// stands (nothing when absent).
struct OnDisk {
    std::optional<QByteArray> order, side;
};

std::optional<QByteArray> contentOf(const QString& path) {
    if (!QFile::exists(path)) return std::nullopt;
    return testutil::readFile(path);
}

} // namespace

// Lines are numbered by two waiters, confirmed and deleted while the table is
// saved again and again, alone or among the files of a move (written as one,
// with a note a stop may lose); a kill may come before any file of a save is
// replaced. Loaded from what each such moment leaves, every numbered line
// finds the waiter that numbered it.
TEST_F(NumberingWaitersTest, AKillAtAnyMomentOfASaveLeavesEveryNumberedLineItsWaiter) {
    const struct {
        const char* road;
        const char* desk;
        std::function<void(const DeskPtr&)> save;
    } roads[] = {
        {"alone", "A01", [](const DeskPtr& t) { NSServer::saveSelectDish(t); }},
        {"with a move", "A02", [](const DeskPtr& t) { ASSERT_TRUE(NSServer::saveTogether(NSServer::filesOf(*t))); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        const DeskPtr t = desk(QString::fromLatin1(road.desk));
        const QString orderFile = NSServer::deskFilePath(t->m_strDeskID);
        const QString sideFile = NumberingWaiters::pathFor(orderFile);
        std::map<QString, QString> waiterOf; // by remark, once numbered
        QList<OnDisk> moments;
        QStringList writes;
        OfflineOrderFile::setBeforeSave([&](const QString& path, const QByteArray&) {
            writes << QFileInfo(path).fileName();
            moments << OnDisk{contentOf(orderFile), contentOf(sideFile)};
        });

        const DishPtr l1 = fresh("101", "L1"), l2 = fresh("103", "L2"), l3 = fresh("101", "L3"),
                      l4 = fresh("103", "L4");
        auto numbered = [&](const DishPtr& l, const char* uid, const char* waiter) {
            number(l, uid, waiter);
            waiterOf[l->m_strRemark] = l->m_strUserID;
        };
        const std::function<void()> steps[] = {
            [&] { t->m_DishList = {l1, l2}; },
            // The same uid under two waiters, for two dishes.
            [&] { numbered(l1, "5", "1001"), numbered(l2, "5", "1002"); },
            [&] {
                t->m_DishList << l3;
                numbered(l3, "7", "1002");
                l2->m_iState = 1; // confirmed
            },
            [&] {
                t->m_DishList.removeOne(l1); // deleted while unconfirmed
                t->m_DishList << l4;
                numbered(l4, "6", "1001");
            },
            [&] { l3->m_iState = l4->m_iState = 1; },
        };
        for (const auto& step : steps) {
            const qsizetype before = writes.size();
            step();
            road.save(t);
            ASSERT_GT(writes.size(), before);
            moments << OnDisk{contentOf(orderFile), contentOf(sideFile)};
            if (writes.size() - before > 1 && writes[before].endsWith(QLatin1String(".WAITERS"))) {
                EXPECT_TRUE(writes[before + 1].endsWith(QLatin1String(".ATD")))
                    << "new entries reach the disk before the order file that numbers their lines";
            }
        }
        OfflineOrderFile::setBeforeSave({});
        EXPECT_TRUE(writes.contains(t->m_strDeskID + QStringLiteral(".ATD.WAITERS"))) << qPrintable(writes.join(u' '));
        EXPECT_FALSE(QFile::exists(sideFile)) << "nothing left unconfirmed, nothing beside the order file";

        const QString replay = docPath() + QStringLiteral("/replay");
        ASSERT_TRUE(QDir().mkpath(replay));
        const QString replayOrder = replay + u'/' + t->m_strDeskID + QStringLiteral(".ATD");
        int checked = 0;
        for (qsizetype m = 0; m < moments.size(); ++m) {
            SCOPED_TRACE(m);
            const OnDisk& at = moments[m];
            if (!at.order) continue;
            QFile::remove(replayOrder);
            QFile::remove(NumberingWaiters::pathFor(replayOrder));
            ASSERT_TRUE(testutil::writeFile(replayOrder, *at.order));
            if (at.side) {
                ASSERT_TRUE(testutil::writeFile(NumberingWaiters::pathFor(replayOrder), *at.side));
            }
            NSDeskClass loaded;
            loaded.m_strDeskID = t->m_strDeskID;
            ASSERT_TRUE(OfflineOrderFile::readInto(*at.order, loaded));
            NumberingWaiters::apply(replayOrder, loaded, 0);
            for (const DishPtr& l : loaded.m_DishList) {
                if (l->m_struid == QLatin1String("-1")) continue;
                ++checked;
                EXPECT_EQ(l->m_strUserID, waiterOf[l->m_strRemark]) << qPrintable(l->m_strRemark);
            }
        }
        EXPECT_GT(checked, 4);
    }
}

// Which lines an entry hands its waiter to: the uid and the dish must both
// match, each entry serves one line, and only lines from `from` on that have
// a number and no waiter yet take one.
TEST_F(NumberingWaitersTest, AnEntryBelongsToALineByItsUidAndDishTogether) {
    using Entry = NumberingWaiters::Entry;
    struct Line {
        const char *uid, *dish, *waiter;
    };
    struct Case {
        const char* what;
        QList<Entry> entries;
        QList<Line> lines;
        qsizetype from;
        QStringList waiters; // of the lines afterwards
        const char* bytes = nullptr; // the side file, when not the entries
    };
    const QList<Case> cases = {
        {"uid and dish match", {{"5", "101", "1001"}}, {{"5", "101", ""}}, 0, {"1001"}},
        {"a stale entry with the same uid for another dish hands nothing over",
         {{"5", "103", "1001"}},
         {{"5", "101", ""}},
         0,
         {""}},
        {"the same dish under another uid takes nothing", {{"6", "101", "1001"}}, {{"5", "101", ""}}, 0, {""}},
        {"two lines of one uid and dish take one entry each, in order",
         {{"5", "101", "1001"}, {"5", "101", "1002"}},
         {{"5", "101", ""}, {"5", "101", ""}},
         0,
         {"1001", "1002"}},
        {"a line whose waiter is known keeps it", {{"5", "101", "1001"}}, {{"5", "101", "1003"}}, 0, {"1003"}},
        {"lines before the first loaded one are not touched",
         {{"5", "101", "1001"}},
         {{"5", "101", ""}, {"5", "101", ""}},
         1,
         {"", "1001"}},
        {"lines without a number take nothing",
         {{"5", "101", "1001"}},
         {{"-1", "101", ""}, {"-2", "101", ""}, {"", "101", ""}},
         0,
         {"", "", ""}},
        {"a damaged side file hands nothing over", {}, {{"5", "101", ""}}, 0, {""}, "<quorvin><line uid=\"5\" dish"},
    };
    const QString orderFile = NSServer::deskFilePath(QStringLiteral("A02"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testutil::writeFile(NumberingWaiters::pathFor(orderFile),
                                        c.bytes ? QByteArray(c.bytes) : NumberingWaiters::write(c.entries)));
        NSDeskClass t;
        for (const Line& l : c.lines) {
            DishPtr d = line(QString::fromLatin1(l.dish), QStringLiteral("菜"), 1, QStringLiteral("10"));
            number(d, l.uid, l.waiter);
            t.m_DishList << d;
        }
        NumberingWaiters::apply(orderFile, t, c.from);
        QStringList got;
        for (const DishPtr& d : t.m_DishList) got << d->m_strUserID;
        EXPECT_EQ(got.join(u'|').toStdString(), c.waiters.join(u'|').toStdString());
    }
}
