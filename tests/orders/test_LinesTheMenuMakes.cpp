// Every kind of line the tablet's screens commit, made by the tablet's own
// code (the menu's pick, the dish form's units and options, the quick
// order's price, the set-meal panel, the set's component list) from the
// menu the real restaurant server syncs to it: the server takes it exactly
// as the tablet sends it and bills what the tablet shows, and each single
// field of the request changed away from what the menu allows is refused,
// naming its line, with nothing stored.

#include "CaipFormRules.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "OptionsCommit.h"
#include "SendRoad.h"
#include "ServerDb.h"
#include "ServerSteps.h"
#include "ServerSuite.h"
#include "SetMealChoice.h"
#include "TableOrder.h"
#include "TestSupport.h"
#include "XMLDocument.h"

#include <QRegularExpression>

#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A field of one row of the order request, changed: a value, or the
// attribute left out.
struct Change {
    // Shown through SCOPED_TRACE, so a failure tells which change of the kind it came from.
    const char* what;
    // Counted from 0 in the order of the request's rows. The refusal text counts from 1, so row 0
    // is expected back as 第 1 行.
    int row;
    const char* attr;
    // std::nullopt removes the attribute, which is a different case from setting it to an empty
    // text.
    std::optional<const char*> value;
};

struct LineKind {
    // Also becomes the test's name once spaces and punctuation are replaced, so two kinds must
    // still differ after that.
    const char* name;
    // Puts the kind's lines on the table as the screens commit them.
    std::function<void(TableOrder&, const NSCaipDBClass&)> commit;
    // Checked twice: against the rows in the built request and against the lines stored after the
    // unchanged request is taken. Add-ons and a set's dishes count as rows of their own.
    int rows;             // rows the request carries
    QList<Change> changes; // each refused
};

CaipPtr dish(const NSCaipDBClass& db, const char* id) { return db.GetCaipFromID(QString::fromLatin1(id)); }

// The dish form: a line of `quantity`, the methods given chosen as their
// buttons choose them (a count typed where a method asks for one), tastes
// marked, then the form's commit.
void formCommit(TableOrder& order, const NSCaipDBClass& db, const DishPtr& line, float quantity,
                const QList<std::pair<const char*, const char*>>& methods = {}, const QStringList& tastes = {}) {
    // The steps below depend on each other: the options are applied to the line, its remark text
    // is made from them, the check sees the finished line, and then the order takes it. The
    // ASSERTs here leave this helper but not the test, so the caller has to look for a fatal
    // failure itself.
    line->m_fQuantity = quantity;
    const std::shared_ptr<NSATreeClass> list = CaipFormRules::methodList(*line, &db);
    for (const auto& [id, count] : methods) {
        // Entry 0 is the tree's root, so the methods start at 1.
        for (int i = 1; i < list->m_length; ++i) {
            if (list->m_code[i] != QString::fromLatin1(id)) continue;
            // A method that asks for a count is not yet chosen by the button alone. The typed
            // count and the mark 1 complete it, as with Z01 and "2". An empty count in the table
            // stands for a method expected not to ask.
            if (CaipFormRules::chooseMethod(*list, i, true) == CaipFormRules::MethodChoice::AskCount) {
                list->m_str1[i] = QString::fromLatin1(count);
                list->m_uint[i] = 1;
            }
        }
    }
    const OptionsCommit::Result chosen = OptionsCommit::apply(*line, tastes, *list, &db);
    ASSERT_FALSE(OptionsCommit::lacksMethod(*line, chosen.chosen, &db));
    line->CreateKouwString(*NSServer::getMenuLookup());
    QString why;
    ASSERT_EQ(OptionsCommit::check(*line, chosen.addOns, &db, NSServer::getPortionFactors(), &why), OptionsCommit::Refusal::None) << qPrintable(why);
    // The line's own m_ExDishs go along as its components, which is how a set expanded before the
    // call keeps its dishes. The add-ons come from the chosen methods instead.
    ASSERT_TRUE(order.add(line, &db, line->m_ExDishs, chosen.addOns));
}

// The set-meal panel: each group that waits takes the candidates given, by
// their place; `edit` changes the summary before the confirmation.
void panelCommit(TableOrder& order, const NSCaipDBClass& db, const char* set, const QList<QList<int>>& picks,
                 int sets = 1, const std::function<void(SetMealChoice&)>& edit = nullptr) {
    SetMealChoice choice(TableOrder::newLine(dish(db, set), *NSServer::getMenuLookup()), NSServer::getCaipDB());
    // True while a group waits for a choice. A set without choices gives false at once, so its
    // picks must be empty.
    bool waiting = choice.advance();
    for (const QList<int>& group : picks) {
        // Fails when more groups are given than the set asks for. The assertion after the loop
        // catches the opposite, a group left without picks.
        ASSERT_TRUE(waiting);
        for (int i : group) ASSERT_EQ(choice.select(i), SetMealChoice::Pick::Added);
        const SetMealChoice::Next next = choice.nextSelect();
        ASSERT_NE(next, SetMealChoice::Next::Missing);
        waiting = next == SetMealChoice::Next::Group;
    }
    ASSERT_FALSE(waiting) << "every group chosen";
    // A new choice is one set, so the loop starts at 1: two sets take one step up, one set takes
    // none.
    for (int i = 1; i < sets; ++i) ASSERT_TRUE(choice.changeQuantity(1));
    // Runs after the quantity is final and before the commit, so what it changes on the component
    // lines goes into the order.
    if (edit) edit(choice);
    ASSERT_TRUE(choice.commit(order));
}

// The tests take an index into this list, so its order decides each kind's parameter and table. It
// is built on the first call, because its size is needed to register the tests, before a fixture
// has run.
const QList<LineKind>& kinds() {
    static const QList<LineKind> all{
        {"plain",
         [](TableOrder& o, const NSCaipDBClass& db) {
             // The same dish is picked twice on purpose: the two picks must end up as one row.
             o.pick(dish(db, "101"), &db, TableOrder::kMenuScreen);
             o.pick(dish(db, "101"), &db, TableOrder::kMenuScreen);
         },
         1,
         {{"another price", 0, "price", "47"},
          {"a unit it is not sold in", 0, "danw", "中"},
          {"weighed", 0, "VarQty", "1"},
          {"as a set", 0, "Set", "1"},
          {"a method it does not offer", 0, "tasteid", "Z05"},
          {"a surcharge below 0", 0, "addamt", "-1"}}},
        {"weighed",
         [](TableOrder& o, const NSCaipDBClass& db) { o.pick(dish(db, "203"), &db, TableOrder::kMenuScreen); },
         1,
         {{"not weighed", 0, "VarQty", std::nullopt}, {"another price", 0, "price", "80"}}},
        {"a portion",
         [](TableOrder& o, const NSCaipDBClass& db) {
             const DishPtr line = TableOrder::newLine(dish(db, "304"), *NSServer::getMenuLookup());
             CaipFormRules::changePrice(*line, dish(db, "304").get(), QStringLiteral("中"), 2.0f, 3.0f);
             formCommit(o, db, line, 2);
         },
         1,
         {{"the regular price", 0, "price", "30"}, {"a portion it has not", 0, "danw", "小"}}},
        {"a unit of its own",
         [](TableOrder& o, const NSCaipDBClass& db) {
             const DishPtr line = TableOrder::newLine(dish(db, "102"), *NSServer::getMenuLookup());
             // The unit names and prices are parallel lists, so one index serves both. If the menu
             // lacked the unit, indexOf would give -1 and value() an empty text, not a crash.
             const qsizetype half = line->m_muNameArray.indexOf(QStringLiteral("半只"));
             line->m_strUnits = line->m_muNameArray.value(half);
             line->m_strPrice = line->m_muPriceArray.value(half);
             formCommit(o, db, line, 1);
         },
         1,
         {{"the whole duck's price", 0, "price", "168"}, {"another dish's unit", 0, "danw", "半份"}}},
        {"methods with their counts",
         [](TableOrder& o, const NSCaipDBClass& db) {
             formCommit(o, db, TableOrder::newLine(dish(db, "301"), *NSServer::getMenuLookup()), 2, {{"Z08", ""}});
             const DishPtr fish = TableOrder::newLine(dish(db, "201"), *NSServer::getMenuLookup());
             fish->m_strPrice = QStringLiteral("188");
             // An extra charge of 5.00 on top of the method's own surcharge. The row's addamt has
             // to cover both, which is why 9.99 is among the refused changes.
             fish->m_fPrice3 = Money::fromCents(500);
             fish->AddKouwID(QStringLiteral("少辣"));
             formCommit(o, db, fish, 1, {{"Z02", ""}}, {QStringLiteral("T12")});
             const DishPtr steamed = TableOrder::newLine(dish(db, "201"), *NSServer::getMenuLookup());
             steamed->m_strPrice = QStringLiteral("150");
             // The count 2 is typed because this method asks for one. It is the third row, whose
             // refused changes set the count to 0 or name another method than the text does.
             formCommit(o, db, steamed, 1, {{"Z01", "2"}});
         },
         3,
         {{"less than its method", 0, "addamt", "1.99"},
          {"no surcharge for its method", 0, "addamt", std::nullopt},
          {"a method counted one counted twice", 0, "taste", "蒜蓉炒×2"},
          {"less than its method beside an extra charge", 1, "addamt", "9.99"},
          {"words that are not its remark", 1, "taste", "红烧×1,微辣,多辣"},
          {"a count of 0", 2, "taste", "清蒸×0"},
          {"another method than the text says", 2, "tasteid", "Z04"}}},
        {"add-ons",
         [](TableOrder& o, const NSCaipDBClass& db) {
             // The two methods chosen here are dishes themselves, so they leave as rows 1 and 2
             // after their dish in row 0.
             formCommit(o, db, TableOrder::newLine(dish(db, "501"), *NSServer::getMenuLookup()), 2, {{"505", ""}, {"506", ""}});
         },
         3,
         {{"an add-on at 0", 1, "price", "0"},
          {"an add-on as a set's dish", 2, "AddOn", std::nullopt},
          {"its dish as a set", 0, "AddOn", std::nullopt},
          {"a dish its methods do not name", 1, "gds", "101"},
          {"an add-on as a method", 0, "tasteid", "505"}}},
        {"a fixed set",
         [](TableOrder& o, const NSCaipDBClass& db) { panelCommit(o, db, "801", {}); },
         5,
         {{"more rice than a set holds", 4, "qty", "3"},
          {"a dish at its own price", 1, "price", "48"},
          {"a dish beyond its groups", 1, "gds", "102"},
          {"another set price", 0, "price", "80"},
          {"the set without its dishes", 0, "Set", std::nullopt},
          {"a dish without its set", 3, "Exp", std::nullopt}}},
        {"a set of choices, two of them",
         [](TableOrder& o, const NSCaipDBClass& db) { panelCommit(o, db, "802", {{0, 1}, {1}}, 2); },
         5,
         {{"more soups than chosen", 3, "qty", "4"},
          {"more of a hot dish than chosen", 1, "qty", "5"},
          {"a dish beyond its groups", 1, "gds", "102"}}},
        {"a set's dish with a method chosen on the panel",
         [](TableOrder& o, const NSCaipDBClass& db) {
             // No group waits in this set, so the picks are empty and the edit finds the component
             // lines already there.
             panelCommit(o, db, "801", {}, 1, [](SetMealChoice& choice) {
                 for (const DishPtr& l : choice.allSelectDishs()) {
                     if (l->m_strCaipID() != u"301") continue;
                     const std::shared_ptr<NSATreeClass> methods = choice.methodList(*l);
                     // Every method is marked, 1 for the one wanted and -1 for the rest, so
                     // nothing chosen earlier on the line remains.
                     for (int i = 1; i < methods->m_length; ++i)
                         methods->m_uint[i] = methods->m_code[i] == u"Z08" ? 1 : -1;
                     choice.applyMethods(*l, *methods, QString());
                 }
             });
         },
         5,
         {{"its method free", 2, "addamt", std::nullopt}, {"its method counted twice", 2, "taste", "蒜蓉炒×2"}}},
        {"a listed set with a dish added",
         [](TableOrder& o, const NSCaipDBClass& db) {
             const DishPtr set = TableOrder::newLine(dish(db, "804"), *NSServer::getMenuLookup());
             TableOrder::expandSet(*set, &db);
             const DishPtr duck = TableOrder::newLine(dish(db, "102"), *NSServer::getMenuLookup());
             // The duck is made a component of the set before it joins the set's list. It is
             // appended after the dishes expandSet put there, so it is the last of the five rows,
             // row 4.
             TableOrder::asComponentOf(*set, *duck, &db);
             set->m_ExDishs << duck;
             formCommit(o, db, set, 1);
         },
         5,
         {{"the added dish at 0", 4, "price", "0"},
          {"more of a dish than the set holds", 1, "qty", "2"},
          {"a set's dish at its own price", 1, "price", "38"}}},
        {"a market price",
         [](TableOrder& o, const NSCaipDBClass& db) {
             const DishPtr line = TableOrder::newLine(dish(db, "952"), *NSServer::getMenuLookup());
             line->m_strPrice = QStringLiteral("1888.5");
             formCommit(o, db, line, 2);
         },
         1,
         {{"a unit it is not sold in", 0, "danw", "箱"}, {"a price no keypad takes", 0, "price", "99999999"}}},
        {"a dish typed in",
         [](TableOrder& o, const NSCaipDBClass& db) {
             const DishPtr line = TableOrder::newLine(dish(db, "999"), *NSServer::getMenuLookup());
             // Name, remark, price and unit are all typed by the waiter. The changes listed below
             // therefore name no other price or unit.
             line->m_strCaipName = QStringLiteral("红烧鱼块");
             line->AddKouwID(QStringLiteral("红烧鱼块"));
             line->m_strPrice = QStringLiteral("35.5");
             line->m_strUnits = QStringLiteral("扎");
             formCommit(o, db, line, 2);
         },
         1,
         {{"weighed", 0, "VarQty", "1"},
          {"as a set", 0, "Set", "1"},
          {"an extra charge below the keypad", 0, "addamt", "-10000000"}}},
    };
    return all;
}

} // namespace

// The parameter is an index into kinds(), so each kind is a test of its own and one failing does
// not hide the others.
class LinesTheMenuMakes : public ServerSuite<StateTest>, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        StateTest::SetUp();
        ASSERT_TRUE(server && server->running());
        // Each kind has a tablet id of its own.
        NSServer::setMacAdr(QStringLiteral("menu-lines-%1").arg(GetParam()));
        NSServer::setWifiCheck([] { return true; });
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(server->port());
        NSServer::setOutTime(10);
        // The link has to be set up before this call, and the menu lookup below needs its result.
        // Dish 802 being found shows that the synced menu holds what the kinds use.
        ASSERT_TRUE(NSServer().ayncCaip());
        db = NSServer::getCaipDB();
        ASSERT_TRUE(db && db->GetCaipFromID(QStringLiteral("802")));
        serversteps::logIn("1001");
    }
    // The request as it goes, with a change.
    static QString send(const QByteArray& request) {
        // Gives an empty text when the server took the request, its refusal when it refused, and a
        // fixed text when neither came. A lost answer thus passes neither for an acceptance nor
        // for a refusal naming a row.
        NSTcpPacket packet(NSServer::link(), NSTcpPacket::kAddDish);
        packet.setSendDocument(XMLDocument(request));
        packet.setTellsRefusal(true);
        if (packet.sendPacketForNone(true)) return QString();
        return packet.refused() ? packet.refusal() : QStringLiteral("(no answer)");
    }
    // Read from the server's database, not from the tablet's table, so it shows what the server
    // really kept.
    QStringList stored(const NSDeskClass& desk) const {
        return serverdb::rows(server->dbPath(), "SELECT dish_id || ' ' || qty || ' ' || price FROM line WHERE bill_id = ?",
                              {desk.m_strLinesBill});
    }

    std::shared_ptr<NSCaipDBClass> db;
};

TEST_P(LinesTheMenuMakes, TheServerTakesWhatTheTabletCommitsAndRefusesEachFieldChangedAway) {
    // Twelve tables for twelve kinds. A thirteenth kind, index 12, would wrap around to A01 and
    // share it with the first.
    static const char* const kTables[] = {"A01", "A02", "A03", "A04", "A05", "A06",
                                          "A07", "A08", "V01", "V02", "V03", "V05"};
    const LineKind& kind = kinds()[GetParam()];
    const DeskPtr desk = serversteps::openTable(QString::fromLatin1(kTables[GetParam() % std::size(kTables)]), 2);
    // stored() looks lines up by this bill. With an empty id it would find none, and "nothing
    // stored" would hold without proving anything.
    ASSERT_FALSE(desk->m_strLinesBill.isEmpty());
    QList<DishPtr> deleted;
    TableOrder order(*desk, deleted);
    kind.commit(order, *db);
    // An ASSERT failing inside a commit helper returns only from that helper, so the test must
    // stop here before it sends a half-made order.
    if (HasFatalFailure()) return;
    for (const DishPtr& l : desk->m_DishList) SendRoad::putOnRoad(*l);
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kAddDish);
    ASSERT_TRUE(packet.setAddDish(*desk, QStringLiteral("1001"), *NSServer::getMenuLookup()));
    // Kept as bytes, so each change starts from the same request and the last send is exactly what
    // the tablet built.
    const QByteArray request = NSTcpPacket::serialise(packet.sendDocument());
    // The rows returned are nodes inside the document passed in, so they are valid only while it
    // lives. Counting them on a temporary is fine, but changing one needs a named document.
    const auto rowsOf = [](const Xml::Doc& doc) {
        return Xml::children(Xml::child(Xml::child(Xml::root(doc), "data"), "detail"), "row");
    };
    ASSERT_EQ(rowsOf(XMLDocument(request)).size(), kind.rows) << request.constData();

    for (const Change& c : kind.changes) {
        SCOPED_TRACE(c.what);
        // Parsed anew for each change, so one change never carries over into the next.
        Xml::Doc doc = XMLDocument(request);
        xmlNode* row = rowsOf(doc).value(c.row);
        ASSERT_TRUE(row);
        if (c.value) {
            // A change equal to what the tablet sent would be no change: the server would take the
            // request, and its lines would spoil the checks that follow.
            ASSERT_NE(Xml::attr(row, c.attr), QString::fromUtf8(*c.value)) << "a change";
            Xml::setAttr(row, c.attr, QString::fromUtf8(*c.value));
        } else {
            // Leaving out an attribute the row never had would likewise test nothing.
            ASSERT_TRUE(Xml::hasAttr(row, c.attr));
            xmlUnsetProp(row, reinterpret_cast<const xmlChar*>(c.attr));
        }
        const QString why = send(NSTcpPacket::serialise(doc.get()));
        EXPECT_TRUE(why.contains(QStringLiteral("第 %1 行").arg(c.row + 1))) << qPrintable(why);
        // Also what the next change relies on, since all of them go to the same bill and it must
        // still be empty.
        EXPECT_TRUE(stored(*desk).isEmpty()) << "nothing of a refused request";
    }
    // As the tablet sent it: taken, and billed as the tablet shows it.
    ASSERT_EQ(send(request), QString());
    EXPECT_EQ(stored(*desk).size(), kind.rows);
    // Taken before the read below, which replaces the table's lines with the server's. Taken
    // afterwards, it would compare the server's sum with itself.
    const QString shown = desk->GetAllDishPrice().text();
    ASSERT_TRUE(NSServer().XDeskDetail(*desk));
    EXPECT_EQ(desk->GetAllDishPrice().text(), shown) << "the bill read back";
}

// Range leaves out its end, so the indexes run from 0 to the last kind, and a kind added to the
// list is tested without a change here.
INSTANTIATE_TEST_SUITE_P(EveryKindOfLine, LinesTheMenuMakes, ::testing::Range(0, int(kinds().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             QString name = QString::fromLatin1(kinds()[info.param].name);
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name. A run of other characters becomes one underscore:
                             // "a set's dish" turns into "a_set_s_dish".
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
                             return name.toStdString();
                         });
