// Every way the one writer changes a table's lines, on every kind of line,
// checked against what the real restaurant-server stores, bills and prints:
// a plain line, a set with its dishes, a dish with an add-on line, a set's
// dish, an add-on line, a weighed dish, a market-price and a custom dish, a
// dish with a priced cooking method, a priced set whose method adds an
// add-on line, a dish with two add-on dishes of its own counts, a set
// holding a dish it does not name (charged at its menu price), an add-on
// priced 0 that carries an extra charge under a priced dish. Each is added, given one portion more, one less, the last
// one off, brought back, modified, imported from a reservation, pasted from
// another table (unsent; once sent, weighed and given; its line ticked
// alone) or ordered on an offline table, then sent; or sent, then returned
// in part, returned whole, given or weighed. The tablet's total, the stored
// bill and the printed bill agree on every row. One server per kind; each
// case on a table opened for it and cleared after it.

#include "CommandTestData.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSKouwClass.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "NSUserClass.h"
#include "NSYuDingClass.h"
#include "OrderSender.h"
#include "ReservationImport.h"
#include "ReservationImports.h"
#include "SendRoad.h"
#include "ServerDb.h"
#include "ServerSteps.h"
#include "ServerSuite.h"
#include "SoldOutRefresh.h"
#include "TableOrder.h"
#include "TestSupport.h"
#include "TextUtil.h"
#include "XMLDocument.h"

#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <type_traits>

namespace {

enum class Kind {
    Plain,
    Set,
    AddOns,
    Member,
    AddOn,
    Weighed,
    MarketPrice,
    Custom,
    PricedMethod,
    SetWithAddOn,
    TwoAddOns,
    SetExtra,
    FreeAddOn
};

// How the case's lines reach its table.
enum class Road {
    Added,       // ordered there
    Reserved,    // imported as a reservation's reply reads them
    Offline,     // ordered on an offline table, then moved onto it
    Pasted,      // copied whole from another table's unsent lines
    PastedSent,  // copied whole from another table once sent there, the line weighed and given
    PastedAlone, // the line ticked alone on another table, copied
};

struct Table {
    DeskPtr desk;
    QList<DishPtr> deleted;
    DishPtr target; // the line the case works on
    QString dish;   // its dish
    DeskPtr source; // the server table a paste came from
};

void PrintTo(Kind kind, std::ostream* out) {
    *out << "kind " << int(kind);
}

} // namespace

class TableOrderServerTest : public ServerSuite<StateTest> {
protected:
    void SetUp() override {
        StateTest::SetUp();
        ASSERT_TRUE(server && server->running());
        db = cmdtest::installMenu();
        // The demo restaurant's 家常套餐 with two of its dishes, 牛肉面 whose
        // 卤蛋 is an add-on, 基围虾 sold by weight, 飞天茅台 at the day's
        // price, the custom 临时菜, and 儿童套餐 made a set whose method 卤蛋
        // is an add-on, as a sync would have stored them.
        db->m_CaipArray << cmdtest::dish("804", "家常套餐", "套", "58")
                        << cmdtest::dish("302", "干煸四季豆", "份", "32")
                        << cmdtest::dish("501", "牛肉面", "碗", "32")
                        << cmdtest::dish("505", "卤蛋", "个", "4")
                        << cmdtest::dish("203", "基围虾", "斤", "88")
                        << cmdtest::dish("952", "飞天茅台", "瓶", "0", 1)
                        << cmdtest::dish("999", "临时菜", "份", "0", 1)
                        << cmdtest::dish("803", "儿童套餐", "套", "38", 0, "505")
                        << cmdtest::dish("506", "加牛肉", "份", "12")
                        << cmdtest::dish("507", "加汤", "份", "0");
        db->GetCaipFromID(QStringLiteral("804"))->m_bisSet = 1;
        db->GetCaipFromID(QStringLiteral("501"))->m_bAddOn = 1;
        db->GetCaipFromID(QStringLiteral("203"))->m_bVarQty = 1;
        db->GetCaipFromID(QStringLiteral("999"))->m_bCustom = 1;
        db->GetCaipFromID(QStringLiteral("803"))->m_bisSet = 1;
        db->GetCaipFromID(QStringLiteral("803"))->m_bAddOn = 1;
        const CaipPtr greens = db->GetCaipFromID(QStringLiteral("301"));
        greens->m_strZuofID = QStringLiteral("Z07,Z08");
        greens->m_strZfjiag = QStringLiteral("0;1,2;1");
        // 家常套餐 and 商务套餐 name their dishes as the set-meal table gives them.
        const char* const rows[][3] = {{"804", "103", "1"}, {"804", "302", "1"}, {"804", "601", "1"},
                                       {"801", "101", "1"}, {"801", "301", "1"}, {"801", "701", "1"},
                                       {"801", "601", "2"}};
        for (const auto& [set, component, number] : rows) {
            const int row = db->m_Bom->AddChild(0, QString(""), QString::fromLatin1(number), QString(""));
            db->m_Bom->m_str1[row] = QString::fromLatin1(set);
            db->m_Bom->m_str2[row] = QString::fromLatin1(component);
        }
        // 宫保鸡丁 has a unit of its own with its own price; 儿童套餐 takes 卤蛋.
        ASSERT_TRUE(serverdb::exec(
            server->dbPath(),
            "INSERT INTO dish_unit (dish_id, name, price) SELECT '103', '大份', '58' "
            "WHERE NOT EXISTS (SELECT 1 FROM dish_unit WHERE dish_id = '103' AND name = '大份')"));
        ASSERT_TRUE(serverdb::exec(server->dbPath(), "UPDATE dish SET flags = flags | 128, methods = '505', "
                                                     "method_prices = '0;1' WHERE id = '803'"));
        // 牛肉面 also takes 加汤, a dish priced 0.
        ASSERT_TRUE(serverdb::exec(
            server->dbPath(),
            "INSERT OR IGNORE INTO dish (id, quick_code, name, unit, price, category_id) VALUES "
            "('507', 'JT', '加汤', '份', '0', '3010'); INSERT OR IGNORE INTO taste (id, text, is_method) VALUES "
            "('507', '加汤', 1); UPDATE dish SET methods = '505,506,507', method_prices = '0;1,0;1,0;1' "
            "WHERE id = '501'"));
        // Enough 基围虾 and 北京烤鸭 for every case.
        ASSERT_TRUE(serverdb::exec(server->dbPath(),
                                   "UPDATE sellout SET remaining = 1000 WHERE dish_id IN ('203', '102')"));
        NSServer::setMacAdr(QStringLiteral("table-order"));
        NSServer::setWifiCheck([] { return true; });
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(server->port());
        NSServer::setOutTime(5);
        serversteps::logIn("1001");
    }

    DishPtr line(const char* id, float qty) const {
        DishPtr l = TableOrder::newLine(db->GetCaipFromID(QString::fromLatin1(id)), *NSServer::getMenuLookup());
        l->m_fQuantity = qty;
        return l;
    }
    // The kind's lines for two portions, heads first, members for one portion.
    QList<DishPtr> linesOf(Kind kind) const {
        switch (kind) {
        case Kind::Plain:
            return {line("101", 2)};
        case Kind::Set:
        case Kind::Member:
            return {line("804", 2), line("103", 1), line("302", 1)};
        case Kind::AddOns:
        case Kind::AddOn:
            return {line("501", 2), line("505", 1)};
        case Kind::Weighed:
            return {line("203", 2)};
        case Kind::MarketPrice: {
            DishPtr l = line("952", 2);
            l->m_strPrice = QStringLiteral("1888.5");
            return {l};
        }
        case Kind::Custom: {
            // The name typed travels as its first entry that is no taste.
            DishPtr l = line("999", 2);
            l->m_strCaipName = QStringLiteral("红烧鱼块");
            l->AddKouwID(QStringLiteral("红烧鱼块"));
            l->m_strPrice = QStringLiteral("35.5");
            return {l};
        }
        case Kind::PricedMethod: {
            DishPtr l = line("301", 2);
            l->AddKouwID(QStringLiteral("Z08"));
            l->m_strZuofShul = QStringLiteral(",1");
            l->m_fPrice2 = Money::fromCents(200);
            return {l};
        }
        case Kind::SetWithAddOn:
            return {line("803", 2), line("505", 1)};
        case Kind::TwoAddOns:
            // Two 卤蛋 and one 加牛肉 in each bowl.
            return {line("501", 2), line("505", 2), line("506", 1)};
        case Kind::SetExtra:
            // 北京烤鸭 added to the set's list: 家常套餐 does not name it.
            return {line("804", 2), line("103", 1), line("302", 1), line("102", 1)};
        case Kind::FreeAddOn: {
            // The bowl's 加汤 with 1.5 typed as its extra charge.
            DishPtr soup = line("507", 1);
            soup->m_fPrice3 = Money::fromCents(150);
            return {line("501", 2), soup};
        }
        }
        return {};
    }
    // The kind's lines added to `desk` as the screens add them.
    void addTo(NSDeskClass& desk, QList<DishPtr>& deleted, Kind kind) const {
        const QList<DishPtr> lines = linesOf(kind);
        TableOrder order(desk, deleted);
        if (kind == Kind::Set || kind == Kind::Member || kind == Kind::SetExtra)
            order.add(lines[0], NSServer::getCaipDB().get(), lines.mid(1));
        else if (lines.size() > 1)
            order.add(lines[0], NSServer::getCaipDB().get(), {}, lines.mid(1));
        else
            order.add(lines[0], NSServer::getCaipDB().get());
    }
    static int targetIndex(Kind kind) { return kind == Kind::Member || kind == Kind::AddOn ? 1 : 0; }
    // A free table of the server, not kept for a reservation.
    QString freeTable() const {
        return serverdb::value(server->dbPath(),
                               "SELECT id FROM desk WHERE bill_id IS NULL AND id NOT IN "
                               "(SELECT desk_id FROM reservation_desk) ORDER BY sort LIMIT 1");
    }
    // A free table opened for two holding the kind's lines for two portions,
    // come by `road`.
    Table table(Kind kind, Road road) {
        Table t;
        const QString dish = linesOf(kind)[targetIndex(kind)]->m_strCaipID();
        if (road == Road::PastedSent) {
            t.source = serversteps::openTable(freeTable(), 2);
            QList<DishPtr> none;
            addTo(*t.source, none, kind);
            send(t.source);
            const DishPtr sent = sentOf(*t.source, dish);
            weigh(t.source, sent);
            give(t.source, sent);
        }
        t.desk = serversteps::openTable(freeTable(), 2);
        TableOrder order(*t.desk, t.deleted);
        switch (road) {
        case Road::Added:
            addTo(*t.desk, t.deleted, kind);
            break;
        case Road::Reserved: {
            const QList<DishPtr> lines = linesOf(kind);
            for (const DishPtr& l : lines) {
                l->m_struid = l->m_strCaipID();
                if (lines.size() == 1) continue;
                l->m_bisSet = l == lines[0];
                l->m_bisExp = true;
                l->m_parentpos = 0;
                if (l != lines[0]) l->m_fQuantity *= 2;
            }
            EXPECT_TRUE(order.importReserved(lines, NSServer::getCaipDB().get()).isEmpty());
            break;
        }
        case Road::Offline: {
            NSDeskClass offline;
            QList<DishPtr> deleted;
            addTo(offline, deleted, kind);
            TableOrder(offline, deleted).moveTo(*t.desk);
            break;
        }
        case Road::Pasted:
        case Road::PastedAlone:
        case Road::PastedSent: {
            DeskPtr from = t.source;
            QList<DishPtr> deleted;
            if (!from) {
                from = std::make_shared<NSDeskClass>();
                from->m_strDeskID = QStringLiteral("B99");
                addTo(*from, deleted, kind);
            }
            if (road == Road::PastedAlone) from->m_DishList[targetIndex(kind)]->m_bisChoose = true;
            const QList<DishPtr> copies = TableOrder(*from, deleted).copies();
            const TableOrder::LeftOut left =
                order.paste(copies, QStringLiteral("1001"), QStringLiteral("张敏"), db.get(), NSServer::getPortionFactors());
            const bool alone = road == Road::PastedAlone && targetIndex(kind) != 0;
            EXPECT_EQ(left.alone, alone ? QStringList{db->GetCaipFromID(dish)->m_strName} : QStringList());
            EXPECT_TRUE(left.soldOut.isEmpty() && left.beyondLimits.isEmpty());
            break;
        }
        }
        NSServer::setNowDesk(t.desk);
        t.target = t.desk->m_DishList.value(targetIndex(kind));
        t.dish = dish;
        return t;
    }
    static DishPtr sentOf(const NSDeskClass& desk, const QString& dish) {
        for (const DishPtr& l : desk.m_DishList)
            if (l->m_strCaipID() == dish) return l;
        return nullptr;
    }
    // The kind's line on the table as the server gave it back.
    static DishPtr sent(const Table& t) { return sentOf(*t.desk, t.dish); }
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
    static void give(const DeskPtr& desk, const DishPtr& line) {
        QList<DishPtr> none;
        line->m_bisChoose = true;
        const QList<DishPtr> given = TableOrder(*desk, none).toGive();
        ASSERT_EQ(given, QList<DishPtr>{line});
        NSTcpPacket gift(NSServer::link(), QStringLiteral("rebatedish"), line->m_strXfmxID, QStringLiteral("R11"));
        ASSERT_TRUE(
            gift.SetCustom(NSServer::getNowUser()->m_strUserID, desk->m_strDeskID, desk->m_strConsumeID));
        ASSERT_TRUE(gift.addElement(QStringLiteral("qty"), TextUtil::fmtNum(line->m_fQuantity)));
        ASSERT_TRUE(gift.sendPacketForNone(true));
        ASSERT_EQ(OrderSender::updateMenu(desk), OrderSender::Reread::Done);
        NSServer::saveSelectDish();
    }
    // The order list's weighing of the sent line: 2.5 of it. The server
    // weighs only a dish sold by weight whose quantity is provisional; any
    // other line keeps its quantity (the rows say which).
    static void weigh(const DeskPtr& desk, const DishPtr& line) {
        ASSERT_TRUE(line);
        if (!NSServer().XModifyDishQty(*line, *desk, QStringLiteral("2.5"))) return;
        QList<DishPtr> none;
        TableOrder(*desk, none).weighed(line, 2.5f);
    }
    // The order list's send of every pending line; nothing to order sends nothing.
    static void send(const DeskPtr& desk) {
        if (!desk->HaveAddDish()) return;
        NSUserClass& user = *NSServer::getNowUser();
        QList<DishPtr> numbered;
        OrderSender::mark(desk, -1, user, &numbered);
        ASSERT_EQ(OrderSender::transmit(desk, user, numbered), OrderSender::Outcome::Sent)
            << qPrintable(server->log().right(600));
    }
    // What the server stored on the table's bill: "dish×qty@price", then
    // "+surcharge", "~" for a quantity to be weighed, "/type" for a serving
    // type other than at once, and "^head" for a member.
    QStringList stored(const Table& t) const {
        QStringList out;
        for (const QString& row : serverdb::rows(
                 server->dbPath(),
                 "SELECT dish_id, qty, price, CASE WHEN head_id IS NULL THEN '' ELSE "
                 "(SELECT dish_id FROM line h WHERE h.id = line.head_id) END, add_amount, var_qty, "
                 "serve_type FROM line WHERE bill_id = ? ORDER BY id",
                 {t.desk->m_strConsumeID})) {
            const QStringList c = row.split(u'|');
            QString s = c[0] + QStringLiteral("×") + TextUtil::fmtNum(c[1].toDouble()) + u'@' + c[2];
            if (c[4].toDouble() != 0) s += u'+' + TextUtil::fmtNum(c[4].toDouble());
            if (c[5] != u"0") s += u'~';
            if (c[6] != u"0") s += u'/' + c[6];
            if (!c[3].isEmpty()) s += u'^' + c[3];
            out << s;
        }
        return out;
    }
    // What the server bills the table: its line in the table map ("2人 60元").
    static QString billed(const Table& t) {
        NSTcpPacket map(NSServer::link(), NSTcpPacket::kDeskState);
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
    // The table's bill as the order list prints it: its total, and the sum
    // of its printed lines.
    std::pair<QString, QString> printed(const Table& t) const {
        NSServer::setNowDesk(t.desk);
        if (!NSServer().XPrint()) return {QStringLiteral("(no print)"), QString()};
        const QStringList text =
            serverdb::value(server->dbPath(),
                            "SELECT text FROM print_job WHERE bill_id = ? ORDER BY id DESC LIMIT 1",
                            {t.desk->m_strConsumeID})
                .split(u'\n');
        const QString rule = QStringLiteral("--------------------------------");
        qint64 cents = 0;
        for (qsizetype i = text.indexOf(rule) + 1; i > 0 && i < text.lastIndexOf(rule); ++i)
            cents += std::llround(text[i].section(QStringLiteral("  "), -1).toDouble() * 100);
        QString total;
        for (const QString& l : text)
            if (l.startsWith(QStringLiteral("合计: "))) total = l.mid(4);
        return {total, TextUtil::fmtNum(double(cents) / 100)};
    }

    std::shared_ptr<NSCaipDBClass> db;
};

class TableOrderOnServer : public TableOrderServerTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(TableOrderOnServer, EveryChangeIsStoredBilledAndPrintedAsTheTabletShowsIt) {
    using Change = std::function<void(TableOrder&, Table&)>;
    const auto minus = [this](TableOrder& o, Table& t) {
        o.unpick(*db->GetCaipFromID(t.dish), TableOrder::kMenuScreen);
    };
    const auto none = [](TableOrder&, Table&) {};
    struct Op {
        const char* name;
        Change before;          // before the send
        Change after = nullptr; // once the table holds the sent lines
        Road road = Road::Added;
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
                 if (t.target->m_bAddOn) addOns << line("505", 1);
             }
             ASSERT_TRUE(o.modify(t.target, *edited, edited->m_ExDishs, addOns, NSServer::getCaipDB().get()));
         }},
        {"imported from a reservation", none, nullptr, Road::Reserved},
        {"returned in part", none, [](TableOrder&, Table& t) { giveBackPart(t, sent(t), 1); }},
        {"returned whole", none, [](TableOrder&, Table& t) { giveBackPart(t, sent(t), 2); }},
        {"given", none, [](TableOrder&, Table& t) { give(t.desk, sent(t)); }},
        {"pasted from another table's unsent lines", none, nullptr, Road::Pasted},
        {"pasted from another table once sent, weighed and given", none, nullptr, Road::PastedSent},
        {"pasted alone from another table", none, nullptr, Road::PastedAlone},
        {"ordered on an offline table", none, nullptr, Road::Offline},
        {"weighed", none, [](TableOrder&, Table& t) { weigh(t.desk, sent(t)); }},
    };
    constexpr size_t kOps = std::extent_v<decltype(ops)>;
    struct Case {
        Kind kind;
        QStringList stored[kOps];
        const char* billed[kOps];
    };
    // A line of `q` portions of the kind's dish.
    const auto one = [](const char* text, double q) {
        QString s = QString::fromUtf8(text);
        return QStringList{s.replace(QStringLiteral("%q"), TextUtil::fmtNum(q))};
    };
    // Brought back, a line is as it left: at its last portion. A set's dishes
    // are returned with it by the server; a dish's add-on lines too, named by
    // the tablet's return.
    const QStringList set2{"804×2@58", "103×2@0^804", "302×2@0^804"}, noodles2{"501×2@32", "505×2@4^501"},
        set1{"804×1@58", "103×1@0^804", "302×1@0^804"}, noodles1{"501×1@32", "505×1@4^501"},
        set0{"804×0@58", "103×0@0^804", "302×0@0^804"}, noodles0{"501×0@32", "505×0@4^501"},
        kids2{"803×2@38", "505×2@4^803"};
    const auto shrimp = [&](double q) { return one("203×%q@88~", q); };
    const auto wine = [&](double q) { return one("952×%q@1888.5", q); };
    const auto fish = [&](double q) { return one("999×%q@35.5", q); };
    const auto greens = [&](double q) { return one("301×%q@28+2", q); };
    const auto kids = [&](double q) {
        return QStringList{QStringLiteral("803×%1@38").arg(TextUtil::fmtNum(q)),
                           QStringLiteral("505×%1@4^803").arg(TextUtil::fmtNum(q))};
    };
    const auto bowls = [&](double q) {
        return QStringList{QStringLiteral("501×%1@32").arg(TextUtil::fmtNum(q)),
                           QStringLiteral("505×%1@4^501").arg(TextUtil::fmtNum(2 * q)),
                           QStringLiteral("506×%1@12^501").arg(TextUtil::fmtNum(q))};
    };
    const auto family = [&](double q) {
        QStringList lines{QStringLiteral("804×%1@58").arg(TextUtil::fmtNum(q))};
        for (const char* member : {"103×%1@0^804", "302×%1@0^804", "102×%1@168^804"})
            lines << QString::fromUtf8(member).arg(TextUtil::fmtNum(q));
        return lines;
    };
    const auto soup = [&](double q) {
        return QStringList{QStringLiteral("501×%1@32").arg(TextUtil::fmtNum(q)),
                           QStringLiteral("507×%1@0+1.5^501").arg(TextUtil::fmtNum(q))};
    };
    // clang-format off
    const Case cases[] = {
        {Kind::Plain,
         {{"101×2@48"}, {"101×3@48"}, {"101×1@48"}, {}, {"101×1@48"}, {"101×3@48"}, {"101×2@48"}, {"101×1@48"},
          {"101×0@48"}, {"101×2@48/7"}, {"101×2@48"}, {"101×2@48"}, {"101×2@48"}, {"101×2@48"}, {"101×2@48"}},
         {"96", "144", "48", "0", "48", "144", "96", "48", "0", "0", "96", "96", "96", "96", "96"}},
        {Kind::Set,
         {set2, {"804×3@58", "103×3@0^804", "302×3@0^804"}, set1, {}, set1,
          {"804×3@58", "302×3@0^804", "103×3@0^804"}, set2, set1, set0,
          {"804×2@58/7", "103×2@0^804", "302×2@0^804"}, set2, set2, set2, set2, set2},
         {"116", "174", "58", "0", "58", "174", "116", "58", "0", "0", "116", "116", "116", "116", "116"}},
        // An add-on line is charged for its dish, whatever its head costs;
        // given with its dish, it is given too.
        {Kind::AddOns,
         {noodles2, {"501×3@32", "505×3@4^501"}, noodles1, {}, noodles1, {"501×3@32", "505×3@4^501"}, noodles2,
          noodles1, noodles0, {"501×2@32/7", "505×2@4^501"}, noodles2, noodles2, noodles2, noodles2, noodles2},
         {"72", "108", "36", "0", "36", "108", "72", "36", "0", "0", "72", "72", "72", "72", "72"}},
        {Kind::Member,
         {set2, set2, set2, set2, set2 + QStringList{"103×1@38"}, set2, set2,
          {"804×2@58", "103×1@0^804", "302×2@0^804"}, {"804×2@58", "103×0@0^804", "302×2@0^804"},
          {"804×2@58", "103×2@0/7^804", "302×2@0^804"}, set2, set2, {}, set2, set2},
         {"116", "116", "116", "116", "154", "116", "116", "116", "116", "116", "116", "116", "0", "116", "116"}},
        {Kind::AddOn,
         {noodles2, noodles2, noodles2, noodles2, noodles2 + QStringList{"505×1@4"}, noodles2, noodles2,
          {"501×2@32", "505×1@4^501"}, {"501×2@32", "505×0@4^501"}, {"501×2@32", "505×2@4/7^501"}, noodles2,
          noodles2, {}, noodles2, noodles2},
         {"72", "72", "72", "72", "76", "72", "72", "68", "64", "64", "72", "72", "0", "72", "72"}},
        {Kind::Weighed,
         {shrimp(2), shrimp(3), shrimp(1), {}, shrimp(1), shrimp(3), shrimp(2), shrimp(1), shrimp(0),
          {"203×2@88~/7"}, shrimp(2), shrimp(2.5), shrimp(2), shrimp(2), {"203×2.5@88"}},
         {"176", "264", "88", "0", "88", "264", "176", "88", "0", "0", "176", "220", "176", "176", "220"}},
        {Kind::MarketPrice,
         {wine(2), wine(3), wine(1), {}, wine(1), wine(3), wine(2), wine(1), wine(0), {"952×2@1888.5/7"}, wine(2),
          wine(2), wine(2), wine(2), wine(2)},
         {"3777", "5665.5", "1888.5", "0", "1888.5", "5665.5", "3777", "1888.5", "0", "0", "3777", "3777",
          "3777", "3777", "3777"}},
        // Taken off, a custom dish's line is dropped: picked again, it asks for its name.
        {Kind::Custom,
         {fish(2), fish(3), fish(1), {}, {}, fish(3), fish(2), fish(1), fish(0), {"999×2@35.5/7"}, fish(2),
          fish(2), fish(2), fish(2), fish(2)},
         {"71", "106.5", "35.5", "0", "0", "106.5", "71", "35.5", "0", "0", "71", "71", "71", "71", "71"}},
        // The method costs 2 for the whole line, whatever its quantity.
        {Kind::PricedMethod,
         {greens(2), greens(3), greens(1), {}, greens(1), greens(3), greens(2), greens(1), greens(0),
          {"301×2@28+2/7"}, greens(2), greens(2), greens(2), greens(2), greens(2)},
         {"58", "86", "30", "0", "30", "86", "58", "30", "0", "0", "58", "58", "58", "58", "58"}},
        // Priced as a whole, the set carries its dishes; its add-on is charged.
        {Kind::SetWithAddOn,
         {kids2, kids(3), kids(1), {}, kids(1), kids(3), kids2, kids(1), kids(0), {"803×2@38/7", "505×2@4^803"},
          kids2, kids2, kids2, kids2, kids2},
         {"84", "126", "42", "0", "42", "126", "84", "42", "0", "0", "84", "84", "84", "84", "84"}},
        // Modified, the bowl takes one 卤蛋 for each of its three portions.
        {Kind::TwoAddOns,
         {bowls(2), bowls(3), bowls(1), {}, bowls(1), {"501×3@32", "505×3@4^501"}, bowls(2), bowls(1), bowls(0),
          {"501×2@32/7", "505×4@4^501", "506×2@12^501"}, bowls(2), bowls(2), bowls(2), bowls(2), bowls(2)},
         {"104", "156", "52", "0", "52", "108", "104", "52", "0", "0", "104", "104", "104", "104", "104"}},
        // The duck the set does not name costs its menu price beside the set's.
        {Kind::SetExtra,
         {family(2), family(3), family(1), {}, family(1),
          {"804×3@58", "102×3@168^804", "302×3@0^804", "103×3@0^804"}, family(2), family(1), family(0),
          {"804×2@58/7", "103×2@0^804", "302×2@0^804", "102×2@168^804"}, family(2), family(2), family(2), family(2),
          family(2)},
         {"452", "678", "226", "0", "226", "678", "452", "226", "0", "0", "452", "452", "452", "452", "452"}},
        // An add-on priced 0 is charged its extra charge, whatever its dish costs.
        {Kind::FreeAddOn,
         {soup(2), soup(3), soup(1), {}, soup(1), {"501×3@32", "505×3@4^501"}, soup(2), soup(1), soup(0),
          {"501×2@32/7", "507×2@0+1.5^501"}, soup(2), soup(2), soup(2), soup(2), soup(2)},
         {"65.5", "97.5", "33.5", "0", "33.5", "108", "65.5", "33.5", "0", "0", "65.5", "65.5", "65.5", "65.5",
          "65.5"}},
    };
    // clang-format on
    const Case* c = nullptr;
    for (const Case& k : cases)
        if (k.kind == GetParam()) c = &k;
    ASSERT_TRUE(c);
    for (size_t i = 0; i < kOps; ++i) {
        SCOPED_TRACE(ops[i].name);
        Table t = table(c->kind, ops[i].road);
        if (HasFatalFailure()) return;
        TableOrder order(*t.desk, t.deleted);
        ops[i].before(order, t);
        const QString shown = t.desk->GetAllDishPrice().text();
        send(t.desk);
        if (ops[i].after) ops[i].after(order, t);
        const QString bill = QString::fromLatin1(c->billed[i]);
        EXPECT_EQ(stored(t), c->stored[i]);
        EXPECT_EQ(billed(t), bill);
        EXPECT_EQ(t.desk->GetAllDishPrice().text(), bill) << "the tablet's total as read back";
        if (!ops[i].after) {
            EXPECT_EQ(shown, bill) << "the tablet's total before the send";
        }
        const auto [total, lines] = printed(t);
        EXPECT_EQ(total, bill) << "the printed bill";
        EXPECT_EQ(lines, bill) << "its printed lines";
        EXPECT_TRUE(NSServer().clearDesk()) << "the table free for the next case";
        if (t.source) {
            NSServer::setNowDesk(t.source);
            EXPECT_TRUE(NSServer().clearDesk()) << "the table pasted from";
        }
        if (HasFatalFailure()) return;
    }
}

namespace {

std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
    static const char* const names[] = {"Plain",  "Set",          "AddOns",       "Member",    "AddOn",
                                        "Weighed", "MarketPrice", "Custom",       "PricedMethod", "SetWithAddOn",
                                        "TwoAddOns", "SetExtra", "FreeAddOn"};
    return names[int(info.param)];
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EveryKindOfLine, TableOrderOnServer,
                         ::testing::Values(Kind::Plain, Kind::Set, Kind::AddOns, Kind::Member, Kind::AddOn,
                                           Kind::Weighed, Kind::MarketPrice, Kind::Custom, Kind::PricedMethod,
                                           Kind::SetWithAddOn, Kind::TwoAddOns, Kind::SetExtra, Kind::FreeAddOn),
                         kindName);

// A pasted line is a new line, numbered when it is sent by the waiter who
// pasted it, whether the line it was copied from was new, waiting for a
// confirmation (numbered by another waiter, stored by the server, its reply
// lost) or sent: both tables sent, each bill holds each line once.
TEST_F(TableOrderServerTest, APastedLineIsNewWhateverTheStageOfItsSource) {
    serversteps::logIn("1002");
    const auto li = NSServer::getNowUser();
    const DeskPtr a = serversteps::openTable(freeTable(), 2);
    QList<DishPtr> deleted;
    TableOrder onA(*a, deleted);
    onA.add(line("302", 1), NSServer::getCaipDB().get());
    send(a);
    const DishPtr unconfirmed = line("103", 1);
    onA.add(unconfirmed, NSServer::getCaipDB().get());
    SendRoad::number(*unconfirmed, *li);
    SendRoad::putOnRoad(*unconfirmed);
    ASSERT_TRUE(NSServer().addDish(*a, li->m_strUserID));
    SendRoad::noConfirmation(a->m_DishList);
    ASSERT_TRUE(unconfirmed->isUnconfirmed());
    onA.add(line("101", 1), NSServer::getCaipDB().get());
    const QList<DishPtr> copies = onA.copies();
    ASSERT_EQ(copies.size(), 3);

    serversteps::logIn("1001");
    const DeskPtr b = serversteps::openTable(freeTable(), 2);
    QList<DishPtr> deletedB;
    EXPECT_TRUE(TableOrder(*b, deletedB)
                    .paste(copies, QStringLiteral("1001"), QStringLiteral("张敏"), db.get(), NSServer::getPortionFactors())
                    .isEmpty());
    send(b);
    NSServer::setNowDesk(a);
    send(a);

    // dish, waiter who entered it, and whether it carries a number of its own.
    const auto onBill = [&](const DeskPtr& desk) {
        return serverdb::rows(server->dbPath(),
                              "SELECT dish_id || ' ' || entered_by || ' ' || (uid_num IS NOT NULL) FROM line "
                              "WHERE bill_id = ? ORDER BY dish_id",
                              {desk->m_strConsumeID});
    };
    EXPECT_EQ(onBill(a), (QStringList{"101 1001 1", "103 1002 1", "302 1002 1"}));
    EXPECT_EQ(onBill(b), (QStringList{"101 1001 1", "103 1001 1", "302 1001 1"}));
    const QStringList numbers = serverdb::rows(
        server->dbPath(), "SELECT DISTINCT entered_by || ':' || uid_num FROM line WHERE bill_id IN (?, ?)",
        {a->m_strConsumeID, b->m_strConsumeID});
    EXPECT_EQ(numbers.size(), 6) << "no line under another's number";
    for (const DeskPtr& d : {a, b}) {
        EXPECT_FALSE(d->HaveAddDish());
        NSServer::setNowDesk(d);
        EXPECT_TRUE(NSServer().clearDesk());
    }
}

// The rows of the table at the keypads' limits: quantities of 9999.99 (a
// group's members at their share), the largest market price, an extra
// charge beyond a float's cents, the largest extra charge beside the largest
// method surcharge. Each is added, given one more (refused where a quantity
// would pass the limit), returned in part or given, then the tablet's total,
// the bill the server stores and the bill it prints agree to the cent.
TEST_F(TableOrderServerTest, AmountsAtTheKeypadsLimitsAreStoredBilledAndPrintedAsTheTabletShowsThem) {
    using Members = QList<std::pair<const char*, float>>; // dish and its quantity a portion
    struct Row {
        const char* name;
        const char* dish;
        float quantity;
        const char *price, *methods, *extra; // typed, or none
        Members components, addOns;
        const char* totals[4]; // added, one more, returned in part (one), given
    };
    // 红烧肉 takes a cooking method of the largest price the menu may give,
    // so the largest method surcharge is one the server takes for it.
    ASSERT_TRUE(serverdb::exec(server->dbPath(), "UPDATE dish SET methods = 'Z01', method_prices = "
                                                 "'9999999.99;1' WHERE id = '101'"));
    const Row rows[] = {
        {"9999.99 of a plain dish", "101", 9999.99f, nullptr, nullptr, nullptr, {}, {},
         {"479999.52", "479999.52", "479951.52", "0"}},
        {"the largest market price", "952", 2, "9999999.99", nullptr, nullptr, {}, {},
         {"19999999.98", "29999999.97", "9999999.99", "0"}},
        {"an extra charge beyond a float's cents", "101", 2, nullptr, nullptr, "200000.01", {}, {},
         {"200096.01", "200144.01", "200048.01", "0"}},
        {"the largest extra charge and method surcharge", "101", 2, nullptr, "9999999.99", "9999999.99", {}, {},
         {"20000095.98", "20000143.98", "20000047.98", "0"}},
        {"a set of 4999.99 with two of a dish each", "801", 4999.99f, nullptr, nullptr, nullptr,
         {{"101", 1}, {"601", 2}}, {}, {"439999.12", "439999.12", "439911.12", "0"}},
        {"a dish of 4999.99 with two add-ons each", "501", 4999.99f, nullptr, nullptr, nullptr, {}, {{"505", 2}},
         {"199999.6", "199999.6", "199959.6", "0"}},
    };
    // The row's line as the screens make it, with its members, on the table.
    const auto order = [this](TableOrder& o, const Row& r) {
        const DishPtr head = line(r.dish, r.quantity);
        if (r.price) head->m_strPrice = QString::fromLatin1(r.price);
        if (r.methods) {
            head->AddKouwID(QStringLiteral("Z01"));
            head->m_fPrice2 = Money::fromText(QString::fromLatin1(r.methods));
        }
        if (r.extra) head->m_fPrice3 = Money::fromText(QString::fromLatin1(r.extra));
        const auto lines = [this](const Members& members) {
            QList<DishPtr> out;
            for (const auto& [id, qty] : members) out << line(id, qty);
            return out;
        };
        return o.add(head, NSServer::getCaipDB().get(), lines(r.components), lines(r.addOns));
    };
    using Change = std::function<void(TableOrder&, Table&)>;
    const Change changes[] = {
        [](TableOrder&, Table&) {},
        [](TableOrder& o, Table& t) { o.addPortion(t.target); },
        [](TableOrder&, Table& t) { giveBackPart(t, sent(t), 1); },
        [](TableOrder&, Table& t) { give(t.desk, sent(t)); },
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
            Table t;
            t.desk = serversteps::openTable(freeTable(), 2);
            TableOrder tableOrder(*t.desk, t.deleted);
            ASSERT_TRUE(order(tableOrder, r)) << "the keypads take every row";
            t.target = t.desk->m_DishList[0];
            t.dish = QString::fromLatin1(r.dish);
            const bool before = i < 2;
            if (before) changes[i](tableOrder, t);
            const QString shown = t.desk->GetAllDishPrice().text();
            send(t.desk);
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

// A booking's dishes by either road, opened from the table map (the server
// stores them) or imported on the tablet (the tablet sends them): the same
// lines, bill and paper. A dish booked as given and one of the kitchen's
// serving type go at once and are charged; a group holding a dish sold out
// since stays out, named alike; a set comes with its dishes, a priced
// method with its price.
TEST_F(TableOrderServerTest, ABookingBecomesTheSameLinesByEitherRoad) {
    db->m_CaipArray << cmdtest::dish("104", "水煮鱼", "份", "68") << cmdtest::dish("205", "香辣蟹", "份", "128");
    // The method as a sync stores it: a booking names it by its text.
    NSKouwClass garlic;
    garlic.m_strKouw = QStringLiteral("蒜蓉炒");
    garlic.m_strKouwid = QStringLiteral("Z08");
    garlic.m_bZuof = true;
    db->m_KwzfArray << garlic;
    const QString imported = freeTable();
    for (const char* id : {"Y8001", "Y8002"}) {
        const QString r = QString::fromLatin1(id);
        ASSERT_TRUE(serverdb::exec(
            server->dbPath(),
            QStringLiteral("INSERT INTO reservation (id, guest, phone, booked_at, dining_at, guests, amount, remark) "
                           "VALUES ('%1', '郑先生', '5', '2020-01-01 10:00:00', '2099-01-01 18:00:00', 2, '', ''); "
                           "INSERT INTO reservation_dish (reservation_id, seq, dish_id, qty, tastes, serve_type, "
                           "is_set, parent_seq) VALUES ('%1', 1, '104', 2, '', 7, 0, NULL), "
                           "('%1', 2, '103', 1, '', 3, 0, NULL), ('%1', 3, '301', 2, 'Z08', 0, 0, NULL), "
                           "('%1', 4, '804', 1, '', 0, 1, NULL), ('%1', 5, '103', 1, '', 0, 0, 4), "
                           "('%1', 6, '302', 1, '', 0, 0, 4), ('%1', 7, '804', 1, '', 0, 1, NULL), "
                           "('%1', 8, '302', 1, '', 0, 0, 7), ('%1', 9, '205', 1, '', 0, 0, 7)")
                .arg(r)
                .toUtf8()
                .constData()));
    }
    ASSERT_TRUE(serverdb::exec(server->dbPath(), "INSERT INTO reservation_desk (reservation_id, desk_id, guests) "
                                                 "VALUES ('Y8001', 'T03', 2), ('Y8002', 'T04', 2)"));
    const QStringList leftOut{QStringLiteral("家常套餐（香辣蟹）")};

    // From the table map: the server opens the reserved table with its dishes.
    Table byServer;
    byServer.desk = std::make_shared<NSDeskClass>();
    byServer.desk->m_strDeskID = byServer.desk->m_strDeskName = QStringLiteral("T03");
    byServer.desk->m_strConsumeID = QStringLiteral("Y8001");
    NSServer::setNowDesk(byServer.desk);
    NSYuDingClass booking;
    ASSERT_TRUE(NSServer().XYuDingInfo(*byServer.desk, booking));
    QStringList soldOut;
    ASSERT_TRUE(NSServer().OpenYudingDesk(booking, &soldOut));
    EXPECT_EQ(soldOut, leftOut);
    ASSERT_TRUE(NSServer().XDeskDetail(*byServer.desk));

    // Imported on the tablet, which knows what is sold out, then sent.
    ASSERT_TRUE(SoldOutRefresh::now());
    Table byTablet;
    byTablet.desk = std::make_shared<NSDeskClass>();
    byTablet.desk->m_strDeskID = byTablet.desk->m_strDeskName = imported;
    byTablet.desk->m_strConsumeID = QStringLiteral("Y8002");
    NSYuDingClass record;
    ASSERT_TRUE(NSServer().XYuDingInfo2(*byTablet.desk, record));
    ReservationImports::Entry entry;
    entry.listed.m_strOrderid = QStringLiteral("Y8002");
    entry.deskId = entry.deskName = imported;
    soldOut.clear();
    ASSERT_EQ(ReservationImport::run(byTablet.desk, record, entry, &soldOut), ReservationImport::Outcome::Done);
    EXPECT_EQ(soldOut, leftOut);
    send(byTablet.desk);

    const QStringList lines{"104×2@68",    "103×1@38",    "301×2@28+2", "804×1@58",
                            "103×1@0^804", "302×1@0^804"};
    for (Table* t : {&byServer, &byTablet}) {
        SCOPED_TRACE(qPrintable(t->desk->m_strDeskID));
        EXPECT_EQ(stored(*t), lines);
        EXPECT_EQ(billed(*t), QStringLiteral("290"));
        EXPECT_EQ(t->desk->GetAllDishPrice().text(), QStringLiteral("290")) << "the tablet's total as read back";
        const auto [total, printedLines] = printed(*t);
        EXPECT_EQ(total, QStringLiteral("290"));
        EXPECT_EQ(printedLines, QStringLiteral("290"));
        NSServer::setNowDesk(t->desk);
        EXPECT_TRUE(NSServer().clearDesk());
    }
}
