// What a table read answers beside the table's rows: the sold-out list as
// stored at that moment, however it changed since the server last answered
// it (the server keeps the list between reads), and on each row the asking
// tablet's own numbered returns of it.
#include "Bills.h"
#include "DbPeek.h"
#include "Message.h"
#include "Orders.h"
#include "ServerSuite.h"
#include "Store.h"
#include "WireClient.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class TableReads : public ServerSuite<> {
protected:
    static QString db() { return server->dbPath(); }

    static std::unique_ptr<WireClient> tablet(const QString& uid) {
        auto c = std::make_unique<WireClient>(server->port(), uid);
        EXPECT_EQ(c->login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
        return c;
    }

    // The list as the reply gives it, "dish=qty/txt/reason" in its order.
    static QString listIn(const QByteArray& reply) {
        EXPECT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
        const Xml::Doc doc = XMLDocument(reply);
        QStringList out;
        for (xmlNode* g : Xml::children(Xml::child(replyData(doc), "sellout"), "gds"))
            out << QStringLiteral("%1=%2/%3/%4")
                       .arg(Xml::text(g), Xml::attr(g, "qty"), Xml::attr(g, "txt"), Xml::attr(g, "reason"));
        return out.join(u' ');
    }
    // The list of a table read, and of a menu refresh without a table: both
    // must give the same.
    static QString list(WireClient& c, const QString& desk) {
        const QString onTable =
            listIn(c.exchange(updateMenuRequest(c.uid(), desk, QString(), QStringLiteral("1001"))));
        const QString alone =
            listIn(c.exchange(updateMenuRequest(c.uid(), QString(), QString(), QStringLiteral("1001"))));
        EXPECT_EQ(onTable, alone);
        return onTable;
    }
    // The stored list, as the reply writes its numbers for these values.
    static QString stored() {
        QStringList out;
        for (const QString& r :
             dbRows(db(), QStringLiteral("SELECT dish_id, remaining, reason FROM sellout ORDER BY dish_id"), 3)) {
            const QStringList f = r.split(u'|');
            const double left = std::max(0.0, f[1].toDouble());
            out << QStringLiteral("%1=%2/%3/%4").arg(f[0], QString::number(left, 'g', 15),
                                                      f[2].isEmpty() ? QString() : QStringLiteral("1"), f[2]);
        }
        return out.join(u' ');
    }
};

TEST_F(TableReads, EveryChangeOfTheSoldOutListShowsInTheNextReadWhoeverMadeIt) {
    auto reader = tablet(QStringLiteral("ipad-sellout-reader"));
    auto other = tablet(QStringLiteral("ipad-sellout-other"));
    const QString readerBill = [&] {
        const QByteArray r = reader->exchange(openDeskRequest(reader->uid(), QStringLiteral("A05"), 2, "1001"));
        return Xml::childText(replyData(XMLDocument(r)), "consumeid");
    }();
    const QString otherBill = [&] {
        const QByteArray r = other->exchange(openDeskRequest(other->uid(), QStringLiteral("A06"), 2, "1001"));
        return Xml::childText(replyData(XMLDocument(r)), "consumeid");
    }();
    ASSERT_FALSE(readerBill.isEmpty());
    ASSERT_FALSE(otherBill.isEmpty());
    int number = 0;
    // 基围虾, sold by weight.
    auto shrimp = [&] {
        OrderLine l(QString::number(++number), QStringLiteral("203"));
        l.varQty = true;
        return l;
    };
    auto order = [&](const QList<OrderLine>& lines) {
        return other->exchange(addDishRequest(other->uid(), QStringLiteral("A06"), otherBill,
                                              QStringLiteral("1001"), lines));
    };
    const QString table = QStringLiteral("CREATE TABLE sellout (dish_id TEXT PRIMARY KEY REFERENCES dish(id) ON DELETE "
                                         "CASCADE, remaining REAL NOT NULL, reason TEXT NOT NULL DEFAULT '')");

    struct Case {
        const char* name;
        std::function<void()> change;
        const char* shows; // what the list holds after it ("" when only the stored list is compared)
    } cases[] = {
        {"an order of a counted dish by another tablet",
         [&] { EXPECT_FALSE(WireClient::isError(order({shrimp()}))); },
         "203=9//"},
        {"an order refused after it counted a dish down: nothing changes",
         [&] {
             EXPECT_TRUE(WireClient::isError(
                 order({shrimp(), OrderLine(QString::number(++number), "702")})));
         },
         "203=9//"},
        {"a count set by another program",
         [&] { dbExec(db(), QStringLiteral("UPDATE sellout SET remaining = 3, reason = '限量' WHERE dish_id = '203'")); },
         "203=3/1/限量"},
        {"a dish put on the list", [&] { dbExec(db(), QStringLiteral("INSERT INTO sellout VALUES ('101', 0, '')")); },
         "101=0//"},
        {"a dish taken off the list",
         [&] { dbExec(db(), QStringLiteral("DELETE FROM sellout WHERE dish_id = '101'")); }, ""},
        {"a dish removed from the menu takes its row along",
         [&] {
             dbExec(db(), QStringLiteral("INSERT INTO dish (id, name, category_id) SELECT 'X1', '试菜', category_id "
                                         "FROM dish WHERE id = '101'"));
             dbExec(db(), QStringLiteral("INSERT INTO sellout VALUES ('X1', 2, '')"));
             EXPECT_TRUE(list(*reader, QStringLiteral("A05")).contains(QStringLiteral("X1=2//")));
             dbExec(db(), QStringLiteral("DELETE FROM dish WHERE id = 'X1'"));
         },
         ""},
        {"the list made again by another program, without what tells the server of changes",
         [&] {
             dbExec(db(), QStringLiteral("DROP TABLE sellout"));
             dbExec(db(), table);
             dbExec(db(), QStringLiteral("INSERT INTO sellout VALUES ('203', 7, ''), ('702', 0, '')"));
         },
         "203=7//"},
        {"and changed again afterwards",
         [&] { dbExec(db(), QStringLiteral("UPDATE sellout SET remaining = 6 WHERE dish_id = '203'")); }, "203=6//"},
        {"and counted down by an order",
         [&] { EXPECT_FALSE(WireClient::isError(order({shrimp()}))); },
         "203=5//"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Read, so the server has the list before the change.
        const QString before = list(*reader, QStringLiteral("A05"));
        EXPECT_EQ(before, stored());
        k.change();
        const QString after = list(*reader, QStringLiteral("A05"));
        EXPECT_EQ(after, stored());
        if (*k.shows) {
            EXPECT_TRUE(after.split(u' ').contains(QString::fromUtf8(k.shows))) << qPrintable(after);
        }
    }
}

// A row names, as "uid/waiter" in the order they were booked, the returns of
// it the asking tablet booked under a number: a tablet that lost the answer
// to a return knows by them that it was booked. Another tablet's returns and
// unnumbered ones are not named.
TEST_F(TableReads, ARowNamesTheAskingTabletsNumberedReturnsOfIt) {
    auto a = tablet(QStringLiteral("ipad-returns-a"));
    auto b = tablet(QStringLiteral("ipad-returns-b"));
    const QString desk = QStringLiteral("A07");
    const QByteArray opened = a->exchange(openDeskRequest(a->uid(), desk, 2, QStringLiteral("1001")));
    const QString bill = Xml::childText(replyData(XMLDocument(opened)), "consumeid");
    ASSERT_FALSE(bill.isEmpty());
    ASSERT_FALSE(WireClient::isError(a->exchange(addDishRequest(
        a->uid(), desk, bill, QStringLiteral("1001"),
        {OrderLine("1", "101", "5"), OrderLine("2", "103", "3"), OrderLine("3", "301", "1")}))));
    auto rows = [&](WireClient& c) {
        const Xml::Doc doc = XMLDocument(c.exchange(updateMenuRequest(c.uid(), desk, QString(), "1001")));
        QStringList out;
        for (xmlNode* r : Xml::children(replyData(doc), "row"))
            out << (Xml::hasAttr(r, "ret") ? Xml::attr(r, "ret") : QStringLiteral("-"));
        return out;
    };
    const QStringList ids = [&] {
        const Xml::Doc doc = XMLDocument(a->exchange(updateMenuRequest(a->uid(), desk, QString(), "1001")));
        QStringList out;
        for (xmlNode* r : Xml::children(replyData(doc), "row")) out << Xml::attr(r, "id");
        return out;
    }();
    ASSERT_EQ(ids.size(), 3);
    struct Return {
        WireClient* by;
        int row;
        const char* uid;
    } returns[] = {
        {a.get(), 0, "40"}, {b.get(), 0, "41"}, {a.get(), 1, ""}, {a.get(), 0, "42"}, {b.get(), 1, "43"},
    };
    const char* dishes[] = {"101", "103", "301"};
    for (const Return& r : returns) {
        const QByteArray reply = r.by->exchange(delDishRequest(
            r.by->uid(), desk, bill, QStringLiteral("1001"),
            {ReturnLine{ids[r.row], QString::fromLatin1(r.uid), QString::fromLatin1(dishes[r.row]), "-1", "R01"}}));
        ASSERT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
    }
    EXPECT_EQ(rows(*a), (QStringList{"40/1001,42/1001", "-", "-"}));
    EXPECT_EQ(rows(*b), (QStringList{"41/1001", "43/1001", "-"}));
}

// The server's own store, in this process, beside no server.
class TableReadStore : public ::testing::Test {
protected:
    void SetUp() override {
        m_pool = std::make_unique<StorePool>(m_dir.path() + QStringLiteral("/reads.db"), false, 2);
        QString error;
        ASSERT_TRUE(m_pool->init(false, &error)) << qPrintable(error);
    }
    StorePool& pool() { return *m_pool; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<StorePool> m_pool;
};

// A table read looks for the asking tablet's returns of the bill's lines
// through the lines' index and the returns' index by line: every return ever
// booked is not read.
TEST_F(TableReadStore, TheReturnsOfABillsLinesAreFoundThroughTheirIndexes) {
    StorePool::Lease db = pool().acquire();
    Stmt plan = db->prepare((QByteArray("EXPLAIN QUERY PLAN ") + Bills::kOwnReturnsQuery).constData());
    QStringList steps;
    while (plan.step()) steps << plan.text(3);
    const QString all = steps.join(u'\n');
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("SEARCH l USING (COVERING )?INDEX line_bill "))))
        << qPrintable(all);
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("SEARCH r USING (COVERING )?INDEX line_return_line "))))
        << qPrintable(all);
    for (const QString& step : steps) EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN"))) << qPrintable(all);
}

// A connection keeps the sold-out list it read with the list's version. A
// change read inside its own transaction is not kept: rolled back at its
// commit, the version it moved on to is taken again by the next change, and
// a kept copy of the undone list would be answered for that one's.
TEST_F(TableReadStore, ASoldOutChangeRolledBackAtItsCommitIsNeverAnsweredLater) {
    StorePool::Lease reader = pool().acquire();
    reader->exec("INSERT INTO category (id, name, parent_id) VALUES ('c', 'c', 'c');"
                 "INSERT INTO dish (id, name, category_id) VALUES ('UNDONE', 'u', 'c'), ('KEPT', 'k', 'c')");
    const auto list = [](Db& db, bool inReadTxn) {
        ReplyText reply;
        if (inReadTxn) {
            ReadTxn txn(db);
            Bills::writeSellout(db, reply);
        } else {
            Bills::writeSellout(db, reply);
        }
        return reply.bytes();
    };
    EXPECT_FALSE(list(*reader, true).contains("<gds"));

    // On the same connection: a change puts a dish on the list, reads the
    // list inside its transaction, and its commit fails.
    reader->exec("BEGIN IMMEDIATE");
    reader->exec("INSERT INTO sellout (dish_id, remaining) VALUES ('UNDONE', 0)");
    EXPECT_TRUE(list(*reader, false).contains("UNDONE"));
    sqlite3_commit_hook(reader->handle(), [](void*) { return 1; }, nullptr);
    EXPECT_THROW(reader->exec("COMMIT"), DbError);
    sqlite3_commit_hook(reader->handle(), nullptr, nullptr);
    ASSERT_FALSE(reader->inTransaction());

    // Another connection's change takes the same next version.
    {
        StorePool::Lease other = pool().acquire();
        other->exec("INSERT INTO sellout (dish_id, remaining) VALUES ('KEPT', 0)");
    }
    const QByteArray after = list(*reader, true);
    EXPECT_TRUE(after.contains("KEPT")) << after.constData();
    EXPECT_FALSE(after.contains("UNDONE")) << after.constData();
}

} // namespace
