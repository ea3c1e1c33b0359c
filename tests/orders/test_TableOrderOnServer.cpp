// Every way the one writer changes a table's lines, on every kind of line,
// checked against what the real restaurant-server stores and bills: a plain
// line, a set with its dishes, a dish with an add-on line, a set's dish and
// an add-on line, each added, given one portion more, one less, the last
// one off, brought back, modified or imported from a reservation, then sent;
// or sent, then returned in part, returned whole or given. One server for
// the whole table; each case on a table opened for it and cleared after it.

#include "CommandTestData.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "NSUserClass.h"
#include "OrderSender.h"
#include "ServerDb.h"
#include "ServerSteps.h"
#include "ServerSuite.h"
#include "TableOrder.h"
#include "TestSupport.h"
#include "TextUtil.h"
#include "XMLDocument.h"

#include <QRegularExpression>
#include <functional>
#include <type_traits>
#include <gtest/gtest.h>

namespace {

enum class Kind { Plain, Set, AddOns, Member, AddOn };

struct Table {
    DeskPtr desk;
    QList<DishPtr> deleted;
    DishPtr target; // the line the case works on
    QString dish;   // its dish
};

} // namespace

class TableOrderOnServer : public ServerSuite<StateTest> {
protected:
    void SetUp() override {
        StateTest::SetUp();
        ASSERT_TRUE(server && server->running());
        db = cmdtest::installMenu();
        // The demo restaurant's 家常套餐 with two of its dishes, 牛肉面 whose
        // 卤蛋 is an add-on, as a sync would have stored them.
        db->m_CaipArray << cmdtest::dish("804", "家常套餐", "套", "58")
                        << cmdtest::dish("302", "干煸四季豆", "份", "32")
                        << cmdtest::dish("501", "牛肉面", "碗", "32")
                        << cmdtest::dish("505", "卤蛋", "个", "4");
        db->GetCaipFromID(QStringLiteral("804"))->m_bisSet = 1;
        db->GetCaipFromID(QStringLiteral("501"))->m_bAddOn = 1;
        // 宫保鸡丁 has a unit of its own with its own price.
        ASSERT_TRUE(serverdb::exec(server->dbPath(),
                                   "INSERT INTO dish_unit (dish_id, name, price) SELECT '103', '大份', '58' "
                                   "WHERE NOT EXISTS (SELECT 1 FROM dish_unit WHERE dish_id = '103' AND name = '大份')"));
        NSServer::setMacAdr(QStringLiteral("table-order"));
        NSServer::setWifiCheck([] { return true; });
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(server->port());
        NSServer::setOutTime(5);
        serversteps::logIn("1001");
    }

    DishPtr line(const char* id, float qty) const {
        DishPtr l = TableOrder::newLine(db->GetCaipFromID(QString::fromLatin1(id)));
        l->m_fQuantity = qty;
        return l;
    }
    // A free table of the server opened for two, without lines.
    Table freeTable() const {
        Table t;
        const QString id =
            serverdb::value(server->dbPath(), "SELECT id FROM desk WHERE bill_id IS NULL AND id NOT IN "
                                              "(SELECT desk_id FROM reservation_desk) ORDER BY sort LIMIT 1");
        t.desk = serversteps::openTable(id, 2);
        return t;
    }
    // A free table with the kind's lines for two portions: added, or
    // (`reserved`) imported as a reservation's reply reads them (a group's
    // links counting from its first line).
    Table table(Kind kind, bool reserved = false) {
        Table t = freeTable();
        TableOrder order(*t.desk, t.deleted);
        QList<DishPtr> lines;
        switch (kind) {
        case Kind::Plain:
            lines = {line("101", 2)};
            break;
        case Kind::Set:
        case Kind::Member:
            lines = {line("804", 2), line("103", 1), line("302", 1)};
            break;
        case Kind::AddOns:
        case Kind::AddOn:
            lines = {line("501", 2), line("505", 1)};
            break;
        }
        if (!reserved) {
            if (kind == Kind::Set || kind == Kind::Member)
                order.add(lines[0], lines.mid(1));
            else if (kind != Kind::Plain)
                order.add(lines[0], {}, lines.mid(1));
            else
                order.add(lines[0]);
        } else {
            for (const DishPtr& l : lines) {
                l->m_struid = l->m_strCaipID();
                if (lines.size() == 1) continue;
                l->m_bisSet = l == lines[0];
                l->m_bisExp = true;
                l->m_parentpos = 0;
                if (l != lines[0]) l->m_fQuantity *= 2;
            }
            order.importReserved(lines);
        }
        const int target = kind == Kind::Member || kind == Kind::AddOn ? 1 : 0;
        t.target = t.desk->m_DishList[target];
        t.dish = t.target->m_strCaipID();
        return t;
    }
    // The kind's line on the table as the server gave it back.
    static DishPtr sent(const Table& t) {
        for (const DishPtr& l : t.desk->m_DishList)
            if (l->m_strCaipID() == t.dish) return l;
        return nullptr;
    }
    // The order list's return of `quantity` of the line: the returns with
    // the table's pending lines as the request's list, then the table read back.
    static void giveBackPart(const Table& t, const DishPtr& line, float quantity) {
        const TableOrder order(*t.desk, const_cast<QList<DishPtr>&>(t.deleted));
        ASSERT_TRUE(order.mayReturn(*line, quantity));
        const TableOrder::Return r = order.returnOf(line, quantity, QStringLiteral("R01"));
        t.desk->m_DishList = QList<DishPtr>{r.line} + r.addOns + order.besideReturns();
        ASSERT_TRUE(OrderSender::sendReturns(t.desk, *NSServer::getNowUser()));
        ASSERT_EQ(OrderSender::updateMenu(t.desk), OrderSender::Reread::Done);
        NSServer::saveSelectDish();
    }
    // The order list's gift of the ticked line.
    static void give(const Table& t, const DishPtr& line) {
        line->m_bisChoose = true;
        const QList<DishPtr> given = TableOrder(*t.desk, const_cast<QList<DishPtr>&>(t.deleted)).toGive();
        ASSERT_EQ(given, QList<DishPtr>{line});
        NSTcpPacket gift(QStringLiteral("rebatedish"), line->m_strXfmxID, QStringLiteral("R11"));
        ASSERT_TRUE(
            gift.SetCustom(NSServer::getNowUser()->m_strUserID, t.desk->m_strDeskID, t.desk->m_strConsumeID));
        ASSERT_TRUE(gift.addElement(QStringLiteral("qty"), TextUtil::fmtNum(line->m_fQuantity)));
        ASSERT_TRUE(gift.sendPacketForNone(true));
        ASSERT_EQ(OrderSender::updateMenu(t.desk), OrderSender::Reread::Done);
        NSServer::saveSelectDish();
    }
    // The order list's send of every pending line; nothing to order sends nothing.
    static void send(const Table& t) {
        if (!t.desk->HaveAddDish()) return;
        NSUserClass& user = *NSServer::getNowUser();
        QList<DishPtr> numbered;
        OrderSender::mark(t.desk, -1, user, &numbered);
        ASSERT_EQ(OrderSender::transmit(t.desk, user, numbered), OrderSender::Outcome::Sent)
            << qPrintable(server->log().right(600));
    }
    // What the server stored on the table's bill: "dish×qty@price", "^head" for a member.
    QStringList stored(const Table& t) const {
        QStringList out;
        for (const QString& row :
             serverdb::rows(server->dbPath(),
                            "SELECT dish_id, qty, price, CASE WHEN head_id IS NULL THEN '' ELSE "
                            "(SELECT dish_id FROM line h WHERE h.id = line.head_id) END FROM line "
                            "WHERE bill_id = ? ORDER BY id",
                            {t.desk->m_strConsumeID})) {
            const QStringList c = row.split(u'|');
            out << c[0] + QStringLiteral("×") + TextUtil::fmtNum(c[1].toDouble()) + u'@' + c[2] +
                       (c[3].isEmpty() ? QString() : u'^' + c[3]);
        }
        return out;
    }
    // What the server bills the table: its line in the table map ("2人 60元").
    static QString billed(const Table& t) {
        NSTcpPacket map(NSTcpPacket::kDeskState);
        if (!map.setAllDeskState() || !map.sendPacketForNone(true)) return QStringLiteral("(no table map)");
        const Xml::Doc doc = XMLDocument(map.receiveMessage().toUtf8());
        for (xmlNode* d : Xml::children(Xml::child(Xml::root(doc), "data"), "desk")) {
            if (Xml::attr(d, "f1") != t.desk->m_strDeskID) continue;
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("([0-9.]+)元")).match(Xml::attr(d, "f6"));
            return m.hasMatch() ? m.captured(1) : Xml::attr(d, "f6");
        }
        return QStringLiteral("(no entry)");
    }

    std::shared_ptr<NSCaipDBClass> db;
};

TEST_F(TableOrderOnServer, EveryChangeOfEveryKindOfLineIsStoredAndBilledAsTheTabletShowsIt) {
    using Change = std::function<void(TableOrder&, Table&)>;
    const auto minus = [this](TableOrder& o, Table& t) {
        o.unpick(*db->GetCaipFromID(t.dish), TableOrder::kMenuScreen);
    };
    const auto none = [](TableOrder&, Table&) {};
    struct Op {
        const char* name;
        Change before;          // before the send
        Change after = nullptr; // once the table holds the sent lines
        bool reserved = false;
    };
    const Op ops[] = {
        {"added", none},
        {"one more", [](TableOrder& o, Table& t) { o.addPortion(t.target); }},
        {"the menu's minus", minus},
        {"the last one off",
         [&](TableOrder& o, Table& t) {
             minus(o, t);
             minus(o, t);
         }},
        {"brought back",
         [&](TableOrder& o, Table& t) {
             minus(o, t);
             minus(o, t);
             o.pick(db->GetCaipFromID(t.dish), db.get(), TableOrder::kMenuScreen);
         }},
        {"modified",
         [this](TableOrder& o, Table& t) {
             const DishPtr edited = o.copyForEditing(t.target, db.get());
             edited->m_strRemark = QStringLiteral("少辣");
             QList<DishPtr> addOns;
             if (t.dish == u"103") {
                 // Its unit of its own with its price: inside its set it stays at 0.
                 edited->m_strUnits = QStringLiteral("大份");
                 edited->m_strPrice = QStringLiteral("58");
             } else if (t.dish != u"505") {
                 edited->m_fQuantity = 3;
                 if (t.dish == u"501") addOns << line("505", 1);
             }
             ASSERT_TRUE(o.modify(t.target, *edited, edited->m_ExDishs, addOns));
         }},
        {"imported from a reservation", none, nullptr, true},
        {"returned in part", none, [](TableOrder&, Table& t) { giveBackPart(t, sent(t), 1); }},
        {"returned whole", none, [](TableOrder&, Table& t) { giveBackPart(t, sent(t), 2); }},
        {"given", none, [](TableOrder&, Table& t) { give(t, sent(t)); }},
    };
    struct Case {
        Kind kind;
        const char* name;
        QStringList stored[std::extent_v<decltype(ops)>];
        const char* billed[std::extent_v<decltype(ops)>];
    };
    // Brought back, a line is as it left: at its last portion. A set's dishes
    // are returned with it by the server, add-on lines by the tablet.
    const QStringList set2{"804×2@58", "103×2@0^804", "302×2@0^804"}, noodles2{"501×2@32", "505×2@4^501"},
        set1{"804×1@58", "103×1@0^804", "302×1@0^804"}, noodles1{"501×1@32", "505×1@4^501"},
        set0{"804×0@58", "103×0@0^804", "302×0@0^804"}, noodles0{"501×0@32", "505×0@4^501"};
    const Case cases[] = {
        {Kind::Plain,
         "a plain line",
         {{"101×2@48"},
          {"101×3@48"},
          {"101×1@48"},
          {},
          {"101×1@48"},
          {"101×3@48"},
          {"101×2@48"},
          {"101×1@48"},
          {"101×0@48"},
          {"101×2@48"}},
         {"96", "144", "48", "0", "48", "144", "96", "48", "0", "0"}},
        {Kind::Set,
         "a set with its dishes",
         {set2,
          {"804×3@58", "103×3@0^804", "302×3@0^804"},
          set1,
          {},
          set1,
          {"804×3@58", "302×3@0^804", "103×3@0^804"},
          set2,
          set1,
          set0,
          set2},
         {"116", "174", "58", "0", "58", "174", "116", "58", "0", "0"}},
        {Kind::AddOns,
         "a dish with an add-on",
         {noodles2,
          {"501×3@32", "505×3@4^501"},
          noodles1,
          {},
          noodles1,
          {"501×3@32", "505×3@4^501"},
          noodles2,
          noodles1,
          noodles0,
          noodles2},
         {"64", "96", "32", "0", "32", "96", "64", "32", "0", "0"}},
        {Kind::Member,
         "a set's dish",
         {set2,
          set2,
          set2,
          set2,
          set2 + QStringList{"103×1@38"},
          set2,
          set2,
          {"804×2@58", "103×1@0^804", "302×2@0^804"},
          {"804×2@58", "103×0@0^804", "302×2@0^804"},
          set2},
         {"116", "116", "116", "116", "154", "116", "116", "116", "116", "116"}},
        {Kind::AddOn,
         "an add-on line",
         {noodles2,
          noodles2,
          noodles2,
          noodles2,
          noodles2 + QStringList{"505×1@4"},
          noodles2,
          noodles2,
          {"501×2@32", "505×1@4^501"},
          {"501×2@32", "505×0@4^501"},
          noodles2},
         {"64", "64", "64", "64", "68", "64", "64", "64", "64", "64"}},
    };
    for (const Case& c : cases) {
        for (size_t i = 0; i < std::size(ops); ++i) {
            SCOPED_TRACE(std::string(c.name) + ", " + ops[i].name);
            Table t = table(c.kind, ops[i].reserved);
            TableOrder order(*t.desk, t.deleted);
            ops[i].before(order, t);
            const QString shown = t.desk->GetAllDishPrice().text();
            send(t);
            if (ops[i].after) ops[i].after(order, t);
            EXPECT_EQ(stored(t), c.stored[i]);
            EXPECT_EQ(billed(t), QString::fromLatin1(c.billed[i]));
            EXPECT_EQ(t.desk->GetAllDishPrice().text(), QString::fromLatin1(c.billed[i]))
                << "the tablet's total as read back";
            if (!ops[i].after)
                EXPECT_EQ(shown, QString::fromLatin1(c.billed[i]))
                    << "the tablet's total before the send";
            EXPECT_TRUE(NSServer().clearDesk()) << "the table free for the next case";
            if (HasFatalFailure()) return;
        }
    }
}

// The rows of the table at the keypads' limits: quantities of 9999.99 (a
// group's members at their share), the largest market price, an extra
// charge beyond a float's cents, the largest extra charge beside the largest
// method surcharge. Each is added, given one more (refused where a quantity
// would pass the limit), returned in part or given, then the tablet's total,
// the bill the server stores and the bill it prints agree to the cent.
TEST_F(TableOrderOnServer, AmountsAtTheKeypadsLimitsAreStoredBilledAndPrintedAsTheTabletShowsThem) {
    using Members = QList<std::pair<const char*, float>>; // dish and its quantity a portion
    struct Row {
        const char* name;
        const char* dish;
        float quantity;
        const char *price, *methods, *extra; // typed, or none
        Members components, addOns;
        const char* totals[4]; // added, one more, returned in part (one), given
    };
    const Row rows[] = {
        {"9999.99 of a plain dish", "101", 9999.99f, nullptr, nullptr, nullptr, {}, {},
         {"479999.52", "479999.52", "479951.52", "0"}},
        {"the largest market price", "201", 2, "9999999.99", nullptr, nullptr, {}, {},
         {"19999999.98", "29999999.97", "9999999.99", "0"}},
        {"an extra charge beyond a float's cents", "101", 2, nullptr, nullptr, "200000.01", {}, {},
         {"200096.01", "200144.01", "200048.01", "0"}},
        {"the largest extra charge and method surcharge", "101", 2, nullptr, "9999999.99", "9999999.99", {}, {},
         {"20000095.98", "20000143.98", "20000047.98", "0"}},
        {"a set of 4999.99 with two of a dish each", "804", 4999.99f, nullptr, nullptr, nullptr,
         {{"103", 1}, {"302", 2}}, {}, {"289999.42", "289999.42", "289941.42", "0"}},
        {"a dish of 4999.99 with two add-ons each", "501", 4999.99f, nullptr, nullptr, nullptr, {}, {{"505", 2}},
         {"159999.68", "159999.68", "159967.68", "0"}},
    };
    // The row's line as the screens make it, with its members, on the table.
    const auto order = [this](TableOrder& o, const Row& r) {
        const DishPtr head = line(r.dish, r.quantity);
        if (r.price) head->m_strPrice = QString::fromLatin1(r.price);
        if (r.methods) head->m_fPrice2 = Money::fromText(QString::fromLatin1(r.methods));
        if (r.extra) head->m_fPrice3 = Money::fromText(QString::fromLatin1(r.extra));
        const auto lines = [this](const Members& members) {
            QList<DishPtr> out;
            for (const auto& [id, qty] : members) out << line(id, qty);
            return out;
        };
        return o.add(head, lines(r.components), lines(r.addOns));
    };
    using Change = std::function<void(TableOrder&, Table&)>;
    const Change changes[] = {
        [](TableOrder&, Table&) {},
        [](TableOrder& o, Table& t) { o.addPortion(t.target); },
        [](TableOrder&, Table& t) { giveBackPart(t, sent(t), 1); },
        [](TableOrder&, Table& t) { give(t, sent(t)); },
    };
    const char* changeNames[] = {"added", "one more", "returned in part", "given"};
    // The statement the server prints for the table: its total, once its
    // lines are seen to add up to it.
    const auto printed = [](const Table& t) -> QString {
        if (!NSServer().XPrint()) return QStringLiteral("(not printed)");
        const QString text = serverdb::value(server->dbPath(), "SELECT text FROM print_job WHERE bill_id = ? "
                                                               "ORDER BY id DESC LIMIT 1",
                                             {t.desk->m_strConsumeID});
        const QStringList lines = text.split(u'\n');
        const QString rule = QStringLiteral("--------------------------------");
        Money sum;
        for (qsizetype i = lines.indexOf(rule) + 1; i > 0 && i < lines.lastIndexOf(rule); ++i)
            sum += Money::fromText(lines[i].section(QStringLiteral("  "), -1));
        const QRegularExpressionMatch total = QRegularExpression(QStringLiteral("合计: (\\S+)")).match(text);
        if (!total.hasMatch()) return text;
        return sum == Money::fromText(total.captured(1)) ? total.captured(1) : QStringLiteral("(lines do not add up)");
    };
    for (const Row& r : rows) {
        for (size_t i = 0; i < std::size(changes); ++i) {
            SCOPED_TRACE(std::string(r.name) + ", " + changeNames[i]);
            const QString expected = QString::fromLatin1(r.totals[i]);
            Table t = freeTable();
            TableOrder tableOrder(*t.desk, t.deleted);
            ASSERT_TRUE(order(tableOrder, r)) << "the keypads take every row";
            t.target = t.desk->m_DishList[0];
            t.dish = QString::fromLatin1(r.dish);
            const bool before = i < 2;
            if (before) changes[i](tableOrder, t);
            const QString shown = t.desk->GetAllDishPrice().text();
            send(t);
            if (!before) changes[i](tableOrder, t);
            if (before) {
                EXPECT_EQ(shown, expected) << "the tablet's total before the send";
            }
            EXPECT_EQ(billed(t), expected) << "the bill the server stores";
            EXPECT_EQ(printed(t), expected) << "the bill the server prints";
            EXPECT_EQ(t.desk->GetAllDishPrice().text(), expected) << "the tablet's total as read back";
            EXPECT_TRUE(NSServer().clearDesk()) << "the table free for the next case";
            if (HasFatalFailure()) return;
        }
    }
}
