// Changing requests that carry an identity (`<request>`): the server keeps
// each one's answer with its change, and a repeat, whatever another tablet
// did to the table meanwhile, gets that first answer and changes nothing.
#include "DbPeek.h"
#include "Orders.h"
#include "ServerSuite.h"
#include "WireClient.h"

#include <sqlite3.h>

#include <functional>

namespace {

const QString kMine = QStringLiteral("ipad-reqid"), kTheirs = QStringLiteral("ipad-reqid-other");

// Everything a request may change, the kept outcomes aside.
QStringList restaurantState(const QString& path) {
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {"?"};
    for (const char* table : {"desk", "bill", "line", "line_return", "line_event", "print_job", "waiter_call",
                              "reservation"}) {
        sqlite3_stmt* s = nullptr;
        const QByteArray sql = QByteArray("SELECT * FROM ") + table + " ORDER BY rowid";
        sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList row{QString::fromLatin1(table)};
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
            out << row.join(u'|');
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

} // namespace

class RequestOutcomes : public ServerSuite<> {
protected:
    void SetUp() override {
        mine = std::make_unique<WireClient>(server->port(), kMine);
        theirs = std::make_unique<WireClient>(server->port(), kTheirs);
        ASSERT_EQ(mine->login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
        ASSERT_EQ(theirs->login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    }
    // Every table free again, the reservation booked again.
    void TearDown() override {
        dbExec(db(), QStringLiteral("UPDATE desk SET bill_id = NULL; UPDATE bill SET status = 'cleared' WHERE status = "
                                    "'open'; UPDATE reservation SET status = 'booked', bill_id = NULL, arrived_by = "
                                    "NULL WHERE id = 'Y0003'"));
        ServerSuite<>::TearDown();
    }
    static QString db() { return server->dbPath(); }

    QString says(WireClient& c, const WireRequest& r) {
        const QByteArray reply = c.exchange(r);
        return WireClient::isError(reply) ? WireClient::describe(reply) : QString("");
    }
    QString open(WireClient& c, const QString& desk, const QString& waiter) {
        const Xml::Doc d = XMLDocument(c.exchange(openDeskRequest(c.uid(), desk, 2, waiter)));
        return Xml::childText(replyData(d), "consumeid");
    }
    static WireRequest custom(const QString& uid, const char* name, const QString& p1, const QString& p2,
                              const QString& waiter, const QString& desk, const QString& bill) {
        WireRequest r = WireRequest::custom(QString::fromLatin1(name), p1, p2, uid);
        r.setCustom(waiter, desk, bill);
        return r;
    }
    static QString deskOf(const QString& bill) {
        return dbValue(db(), QStringLiteral("SELECT ifnull((SELECT id FROM desk WHERE bill_id = %1), '')").arg(bill));
    }
    static QString lineOf(const QString& bill, const char* dish) {
        return dbValue(db(), QStringLiteral("SELECT id FROM line WHERE bill_id = %1 AND dish_id = '%2'")
                                 .arg(bill, QString::fromLatin1(dish)));
    }

    std::unique_ptr<WireClient> mine, theirs;
    int number = 1000;
};

TEST_F(RequestOutcomes, ARepeatGetsItsFirstAnswerAndChangesNothingWhateverTheTableWentThrough) {
    // The table the request works on, a free one to move to and one to join.
    const QString table = QStringLiteral("A01"), spare = QStringLiteral("A02"), joined = QStringLiteral("A03"),
                  away = QStringLiteral("A04"), theirsAt = QStringLiteral("A06"), reserved = QStringLiteral("A05");
    const QString w = QStringLiteral("1001");
    struct Kind {
        const char* name;
        // The request, on the table's bill `bill` (empty when the request opens it).
        std::function<WireRequest(const QString& bill)> request;
        bool opensTable = false;
        // The table it opens, when not `table`.
        QString opens = QString();
    };
    const QList<Kind> kinds = {
        {"opendesk", [&](const QString&) { return openDeskRequest(kMine, table, 3, w); }, true},
        {"setdeskpeoples", [&](const QString& b) { return custom(kMine, "setdeskpeoples", "2", "7", w, table, b); }},
        {"changedesk",
         [&](const QString& b) {
             WireRequest r = WireRequest::typed(800012, kMine);
             r.set("waiterid", w);
             r.set("deskid", table);
             r.set("consumeid", b);
             r.set("tardeskid", spare);
             return r;
         }},
        {"cleardesk",
         [&](const QString& b) {
             WireRequest r = WireRequest::typed(800013, kMine);
             r.set("waiterid", w);
             r.set("deskid", table);
             r.set("deskstate", QStringLiteral("6"));
             r.set("consumeid", b);
             return r;
         }},
        {"deskunion", [&](const QString& b) { return custom(kMine, "deskunion", joined, b, w, QString(), "2"); }},
        {"adddish",
         [&](const QString& b) {
             return addDishRequest(kMine, table, b, w, {OrderLine(QString::number(++number), "301")});
         }},
        {"deldish",
         [&](const QString& b) {
             return delDishRequest(kMine, table, b, w, {ReturnLine{lineOf(b, "103"), "77", "103", "-1", "R01"}});
         }},
        {"modifyqty", [&](const QString& b) { return custom(kMine, "modifyqty", lineOf(b, "203"), "2", w, table, b); }},
        {"hasten",
         [&](const QString& b) {
             WireRequest r = WireRequest::typed(800008, kMine);
             r.set("waiterid", w);
             r.set("xiaofmxid", lineOf(b, "103"));
             r.set("deskid", table);
             r.set("caipid", QStringLiteral("103"));
             r.set("type", QStringLiteral("1"));
             r.set("msg", QStringLiteral("催菜"));
             return r;
         }},
        {"hasten, served",
         [&](const QString& b) {
             WireRequest r = WireRequest::typed(800008, kMine);
             r.set("waiterid", w);
             r.set("xiaofmxid", lineOf(b, "103"));
             r.set("deskid", table);
             r.set("caipid", QStringLiteral("103"));
             r.set("type", QStringLiteral("2"));
             return r;
         }},
        {"rebatedish",
         [&](const QString& b) {
             WireRequest r = custom(kMine, "rebatedish", lineOf(b, "103"), "R11", w, table, b);
             r.add("qty", QStringLiteral("1"));
             return r;
         }},
        {"rebatexiaof", [&](const QString& b) { return custom(kMine, "rebatexiaof", "D90", "10", w, table, b); }},
        {"print", [&](const QString& b) { return custom(kMine, "print", QString(), QString(), w, table, b); }},
        {"printalldish",
         [&](const QString& b) {
             WireRequest r = WireRequest::typed(800014, kMine);
             r.set("deskid", table);
             r.set("consumeid", b);
             r.set("waiterid", w);
             return r;
         }},
        // A reserved table opened with its booked dishes, and a reservation
        // imported into a table read free.
        {"yudopen", [&](const QString&) { return custom(kMine, "yudopen", "Y0003", reserved, w, reserved, "Y0003"); },
         true, reserved},
        {"yudopen2",
         [&](const QString&) {
             WireRequest r = custom(kMine, "yudopen2", "Y0003", table, w, table, "Y0003");
             r.add("param3", QString(""));
             return r;
         },
         true},
    };
    // What the other tablet does between the first try and the repeat, to
    // the party's bill wherever it is now and to the table.
    const struct {
        const char* name;
        std::function<void(const QString& bill, const QString& at)> act;
    } others[] = {
        {"cleared and opened again",
         [&](const QString& bill, const QString& opened) {
             const QString at = deskOf(bill);
             if (!at.isEmpty()) {
                 WireRequest clear = WireRequest::typed(800013, kTheirs);
                 clear.set("waiterid", QStringLiteral("1002"));
                 clear.set("deskid", at);
                 clear.set("consumeid", bill);
                 ASSERT_EQ(says(*theirs, clear), QString(""));
             }
             if (dbValue(db(), QStringLiteral("SELECT ifnull(bill_id, '') FROM desk WHERE id = '%1'").arg(opened))
                     .isEmpty()) {
                 ASSERT_FALSE(open(*theirs, opened, QStringLiteral("1002")).isEmpty());
             }
         }},
        {"changed",
         [&](const QString& bill, const QString&) {
             const QString at = deskOf(bill);
             if (at.isEmpty()) return;
             WireRequest change = WireRequest::typed(800012, kTheirs);
             change.set("waiterid", QStringLiteral("1002"));
             change.set("deskid", at);
             change.set("consumeid", bill);
             change.set("tardeskid", away);
             ASSERT_EQ(says(*theirs, change), QString(""));
         }},
        {"joined",
         [&](const QString& bill, const QString&) {
             const QString at = deskOf(bill);
             if (at.isEmpty()) return;
             const QString into = open(*theirs, theirsAt, QStringLiteral("1002"));
             ASSERT_EQ(says(*theirs, custom(kTheirs, "deskunion", at, into, "1002", bill, QString())), QString(""));
         }},
    };
    for (const Kind& k : kinds) {
        for (const auto& o : others) {
            SCOPED_TRACE(std::string(k.name) + ", " + o.name);
            QString bill;
            if (!k.opensTable) {
                bill = open(*mine, table, w);
                ASSERT_FALSE(bill.isEmpty());
                QList<OrderLine> lines = {OrderLine(QString::number(++number), "103"),
                                          OrderLine(QString::number(++number), "101")};
                // Only a weighed dish's provisional quantity may be weighed.
                if (QLatin1String(k.name) == QLatin1String("modifyqty")) {
                    OrderLine shrimp(QString::number(++number), "203");
                    shrimp.varQty = true;
                    lines << shrimp;
                }
                ASSERT_EQ(says(*mine, addDishRequest(kMine, table, bill, w, lines)), QString(""));
            }
            WireRequest r = k.request(bill);
            r.add("request", QString::number(++number));
            const QByteArray first = mine->exchange(r);
            ASSERT_FALSE(WireClient::isError(first)) << qPrintable(WireClient::describe(first));
            const QString at = k.opens.isEmpty() ? table : k.opens;
            if (k.opensTable)
                bill = dbValue(db(), QStringLiteral("SELECT ifnull(bill_id, '') FROM desk WHERE id = '%1'").arg(at));
            ASSERT_FALSE(bill.isEmpty());
            o.act(bill, at);
            const QStringList before = restaurantState(db());
            EXPECT_EQ(mine->exchange(r), first);
            EXPECT_EQ(restaurantState(db()), before);
            TearDown();
            SetUp();
        }
    }
}

TEST_F(RequestOutcomes, ARefusalIsAnsweredAgainAndANumberUsedTwiceIsRefused) {
    const QString w = QStringLiteral("1001");
    // A clear naming a bill the other tablet moved: refused, saying where;
    // asked again once the party is back, the same refusal, no clear.
    const QString bill = open(*mine, QStringLiteral("A07"), w);
    WireRequest change = WireRequest::typed(800012, kTheirs);
    change.set("waiterid", QStringLiteral("1002"));
    change.set("deskid", QStringLiteral("A07"));
    change.set("consumeid", bill);
    change.set("tardeskid", QStringLiteral("A08"));
    ASSERT_EQ(says(*theirs, change), QString(""));
    WireRequest clear = WireRequest::typed(800013, kMine);
    clear.set("waiterid", w);
    clear.set("deskid", QStringLiteral("A07"));
    clear.set("consumeid", bill);
    clear.add("request", QStringLiteral("5001"));
    const QByteArray refused = mine->exchange(clear);
    EXPECT_TRUE(WireClient::describe(refused).contains(QStringLiteral("现在在桌台"))) << refused.constData();
    change.set("deskid", QStringLiteral("A08"));
    change.set("tardeskid", QStringLiteral("A07"));
    ASSERT_EQ(says(*theirs, change), QString(""));
    EXPECT_EQ(mine->exchange(clear), refused);
    EXPECT_EQ(deskOf(bill), QStringLiteral("A07"));

    // The same number for another request: refused, nothing done.
    WireRequest guests = custom(kMine, "setdeskpeoples", "2", "5", w, QStringLiteral("A07"), bill);
    guests.add("request", QStringLiteral("5001"));
    EXPECT_TRUE(says(*mine, guests).contains(QStringLiteral("请求编号 5001"))) << qPrintable(says(*mine, guests));
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT guests FROM bill WHERE id = %1").arg(bill)), QStringLiteral("2"));
    // Another tablet's request under that number is its own.
    WireRequest theirGuests = custom(kTheirs, "setdeskpeoples", "2", "5", "1002", QStringLiteral("A07"), bill);
    theirGuests.add("request", QStringLiteral("5001"));
    EXPECT_EQ(says(*theirs, theirGuests), QString(""));

    // A refusal before the request reached the store (no login) is not kept:
    // asked again after the login it goes through.
    WireClient fresh(server->port(), QStringLiteral("ipad-reqid-fresh"));
    WireRequest call = custom(fresh.uid(), "setdeskpeoples", "2", "6", QStringLiteral("1003"), QStringLiteral("A07"), bill);
    call.add("request", QStringLiteral("9"));
    EXPECT_FALSE(says(fresh, call).isEmpty());
    ASSERT_EQ(fresh.login(QStringLiteral("1003"), QStringLiteral("1234")), 0);
    EXPECT_EQ(says(fresh, call), QString(""));

    // A read naming a request hears what became of it.
    const auto outcome = [&](const QString& n) {
        WireRequest read = updateMenuRequest(kMine, QStringLiteral("A07"), bill, w);
        read.add("request", n);
        return Xml::attr(Xml::child(replyData(XMLDocument(mine->exchange(read))), "outcome"), "state");
    };
    EXPECT_EQ(outcome(QStringLiteral("5001")), QStringLiteral("refused"));
    EXPECT_EQ(outcome(QStringLiteral("5002")), QStringLiteral("none"));
    // "Not carried out" is final: the request arriving later under that
    // number is refused.
    WireRequest late = custom(kMine, "setdeskpeoples", "2", "3", w, QStringLiteral("A07"), bill);
    late.add("request", QStringLiteral("5002"));
    EXPECT_TRUE(says(*mine, late).contains(QStringLiteral("未执行"))) << qPrintable(says(*mine, late));
    EXPECT_EQ(outcome(QStringLiteral("5002")), QStringLiteral("none"));
    WireRequest done = custom(kMine, "setdeskpeoples", "2", "3", w, QStringLiteral("A07"), bill);
    done.add("request", QStringLiteral("5003"));
    ASSERT_EQ(says(*mine, done), QString(""));
    EXPECT_EQ(outcome(QStringLiteral("5003")), QStringLiteral("done"));
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT guests FROM bill WHERE id = %1").arg(bill)), QStringLiteral("3"));
}

// A free table must not take a clear naming any bill for a repeat: a tablet
// that missed a table change would drop the party's lines.
TEST_F(RequestOutcomes, AClearOfABillMovedAwaySaysWhereItIsAndClearsNothing) {
    const QString w = QStringLiteral("1001");
    const QString bill = open(*mine, QStringLiteral("A09"), w);
    WireRequest change = WireRequest::typed(800012, kTheirs);
    change.set("waiterid", QStringLiteral("1002"));
    change.set("deskid", QStringLiteral("A09"));
    change.set("consumeid", bill);
    change.set("tardeskid", QStringLiteral("A10"));
    ASSERT_EQ(says(*theirs, change), QString(""));
    for (bool identified : {false, true}) {
        SCOPED_TRACE(identified ? "with an identity" : "without one");
        WireRequest clear = WireRequest::typed(800013, kMine);
        clear.set("waiterid", w);
        clear.set("deskid", QStringLiteral("A09"));
        clear.set("consumeid", bill);
        if (identified) clear.add("request", QStringLiteral("7001"));
        EXPECT_TRUE(says(*mine, clear).contains(QStringLiteral("现在在桌台"))) << qPrintable(says(*mine, clear));
        EXPECT_EQ(deskOf(bill), QStringLiteral("A10"));
    }
}

// An import naming the bill it read on a table cleared since: refused, saying
// so, and the reservation stays booked; asked with no identity after its
// party moved on, it is this tablet's and names the bill where it is.
TEST_F(RequestOutcomes, AnImportNamingABillClearedSinceIsRefusedAndOneMovedOnIsAnsweredWhereItIs) {
    const QString w = QStringLiteral("1001");
    const QString bill = open(*mine, QStringLiteral("A09"), w);
    WireRequest clear = WireRequest::typed(800013, kTheirs);
    clear.set("waiterid", QStringLiteral("1002"));
    clear.set("deskid", QStringLiteral("A09"));
    clear.set("consumeid", bill);
    ASSERT_EQ(says(*theirs, clear), QString(""));
    WireRequest import = custom(kMine, "yudopen2", "Y0003", "A09", w, QStringLiteral("A09"), QStringLiteral("Y0003"));
    import.add("param3", bill);
    EXPECT_TRUE(says(*mine, import).contains(QStringLiteral("已清台"))) << qPrintable(says(*mine, import));
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT status FROM reservation WHERE id = 'Y0003'")),
              QStringLiteral("booked"));

    import.set("param3", QString(""));
    const Xml::Doc first = XMLDocument(mine->exchange(import));
    const QString arrived = Xml::childText(replyData(first), "xiaofid");
    ASSERT_FALSE(arrived.isEmpty());
    WireRequest change = WireRequest::typed(800012, kTheirs);
    change.set("waiterid", QStringLiteral("1002"));
    change.set("deskid", QStringLiteral("A09"));
    change.set("consumeid", arrived);
    change.set("tardeskid", QStringLiteral("A10"));
    ASSERT_EQ(says(*theirs, change), QString(""));
    const QByteArray again = mine->exchange(import);
    ASSERT_FALSE(WireClient::isError(again)) << qPrintable(WireClient::describe(again));
    EXPECT_EQ(Xml::childText(replyData(XMLDocument(again)), "xiaofid"), arrived);
    EXPECT_TRUE(WireClient::isError(theirs->exchange(custom(kTheirs, "yudopen2", "Y0003", "A09", "1002",
                                                             QStringLiteral("A09"), QStringLiteral("Y0003")))))
        << "another tablet's import would add the dishes again";
}

// An import is the same request whatever a tablet fills in from data that
// may change between its tries: the reservation's tables and dishes as it
// read them, and the waiter it goes under. Asked again after the back office
// edited the booking, under another waiter logged in on the tablet, it gets
// its first answer and changes nothing; under a waiter without a session it
// is refused for the login, and hears nothing of the first answer. One the server has not taken names the
// reservation as the tablet read it (`yudver`, from the reservation's read):
// a booking edited since is not imported, and the waiter reads it again.
TEST_F(RequestOutcomes, AnImportIsTheSameRequestWhateverTheBookingAndWaiterItIsAskedAgainUnder) {
    const QString w = QStringLiteral("1001");
    const auto book = [&](const QString& id) {
        dbExec(db(), QStringLiteral("INSERT INTO reservation (id, guest, phone, booked_at, dining_at, guests, amount, "
                                    "remark) VALUES ('%1', '钱先生', '6', '2020-01-01 10:00:00', '2099-01-01 "
                                    "18:00:00', 2, '', ''); INSERT INTO reservation_dish (reservation_id, seq, "
                                    "dish_id, qty, tastes, serve_type, is_set, parent_seq) VALUES ('%1', 1, '201', 1, "
                                    "'', 0, 0, NULL)")
                         .arg(id));
    };
    const auto edit = [&](const QString& id) {
        dbExec(db(), QStringLiteral("INSERT INTO reservation_dish (reservation_id, seq, dish_id, qty, tastes, "
                                    "serve_type, is_set, parent_seq) VALUES ('%1', 2, '101', 1, '', 0, 0, NULL); "
                                    "UPDATE reservation SET guests = 5, remark = '加一位' WHERE id = '%1'")
                         .arg(id));
    };
    const auto version = [&](const QString& id, const QString& table) {
        const QByteArray reply = mine->exchange(custom(kMine, "yudinfo2", id, table, w, table, id));
        return Xml::attr(Xml::child(replyData(XMLDocument(reply)), "yud"), "ver");
    };
    const auto import = [&](const QString& id, const QString& table, const QString& ver, const QString& rows,
                            const QString& waiter, const QString& number) {
        WireRequest r = custom(kMine, "yudopen2", id, table, waiter, table, id);
        r.add("param3", QString(""));
        r.add("caip", rows);
        if (!ver.isNull()) r.add("yudver", ver);
        r.add("request", number);
        return r;
    };

    {
        SCOPED_TRACE("taken at the first try");
        const QString id = QStringLiteral("Y6601"), table = QStringLiteral("A08");
        book(id);
        const QString read = version(id, table);
        ASSERT_FALSE(read.isEmpty());
        const QByteArray first = mine->exchange(import(id, table, read, QStringLiteral("201"), w, "8001"));
        ASSERT_FALSE(WireClient::isError(first)) << qPrintable(WireClient::describe(first));
        edit(id);
        EXPECT_NE(version(id, table), read);
        const QStringList before = restaurantState(db());
        const WireRequest again =
            import(id, table, version(id, table), QStringLiteral("201,101"), QStringLiteral("1003"), "8001");
        const QByteArray unchecked = mine->exchange(again);
        EXPECT_TRUE(WireClient::isError(unchecked) && unchecked.contains("<relogin>1003</relogin>"))
            << unchecked.constData();
        ASSERT_EQ(mine->login(QStringLiteral("1003"), QStringLiteral("1234")), 0);
        EXPECT_EQ(mine->exchange(again), first);
        EXPECT_EQ(restaurantState(db()), before);
    }
    {
        SCOPED_TRACE("never taken");
        const QString id = QStringLiteral("Y6602"), table = QStringLiteral("A10");
        book(id);
        const QString read = version(id, table);
        edit(id);
        const QString refused = says(*mine, import(id, table, read, QStringLiteral("201"), w, "8002"));
        EXPECT_TRUE(refused.contains(QStringLiteral("已修改"))) << qPrintable(refused);
        EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT status FROM reservation WHERE id = '%1'").arg(id)),
                  QStringLiteral("booked"));
        EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT ifnull(bill_id, '') FROM desk WHERE id = '%1'").arg(table)),
                  QString(""));
        // Read again, it is imported.
        EXPECT_EQ(says(*mine, import(id, table, version(id, table), QStringLiteral("201,101"), w, "8003")),
                  QString(""));
        EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT status FROM reservation WHERE id = '%1'").arg(id)),
                  QStringLiteral("arrived"));
    }
}

// A read naming a request says "none" (never seen) only for a number its
// tablet's kept outcomes reach: an older one's outcome may have gone with
// age, and then the tablet decides by the table, never by a "none" that
// would roll back a change the server made.
TEST_F(RequestOutcomes, AReadSaysNeverSeenOnlyWhereTheKeptOutcomesReach) {
    WireClient aged(server->port(), QStringLiteral("ipad-reqid-aged"));
    ASSERT_EQ(aged.login(QStringLiteral("1003"), QStringLiteral("1234")), 0);
    const QString bill = open(aged, QStringLiteral("A07"), QStringLiteral("1003"));
    ASSERT_FALSE(bill.isEmpty());
    const auto outcome = [&](const char* n) {
        WireRequest read = updateMenuRequest(aged.uid(), QStringLiteral("A07"), bill, QStringLiteral("1003"));
        read.add("request", QString::fromLatin1(n));
        return Xml::attr(Xml::child(replyData(XMLDocument(aged.exchange(read))), "outcome"), "state");
    };
    EXPECT_EQ(outcome("9101"), QStringLiteral("unknown")) << "none kept yet";
    WireRequest guests = custom(aged.uid(), "setdeskpeoples", "2", "3", "1003", QStringLiteral("A07"), bill);
    guests.add("request", QStringLiteral("9102"));
    ASSERT_EQ(says(aged, guests), QString(""));
    EXPECT_EQ(outcome("9102"), QStringLiteral("done"));
    EXPECT_EQ(outcome("9103"), QStringLiteral("none"));
    EXPECT_EQ(outcome("9101"), QStringLiteral("unknown")) << "older than the oldest kept";
    // Gone with age.
    dbExec(db(), QStringLiteral("DELETE FROM request_outcome WHERE terminal = '%1'").arg(aged.uid()));
    EXPECT_EQ(outcome("9102"), QStringLiteral("unknown"));
}
