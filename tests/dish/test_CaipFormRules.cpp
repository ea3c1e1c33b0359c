// The option form's arithmetic and choice rules, without a window: method
// price texts, surcharge, summary, portion prices, method choice and the
// keypad entries refused.

#include "CaipFormConstants.h"
#include "CaipFormRules.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDishClass.h"

#include <gtest/gtest.h>

namespace {

// Methods "name:price text:mark:count", node 1 on.
NSATreeClass methods(std::initializer_list<std::tuple<const char*, const char*, int, const char*>> rows) {
    // The name is handed to AddItem twice, so a row's first two texts are equal. Mark and count
    // are written through the index AddItem returns, which keeps a row's values together in one
    // node.
    NSATreeClass t;
    for (const auto& [name, price, mark, count] : rows) {
        const int i = t.AddItem(QString::fromUtf8(name), QString::fromUtf8(name), QString::fromUtf8(price));
        t.m_uint[i] = mark;
        t.m_str1[i] = QString::fromUtf8(count);
    }
    return t;
}

// Fills in id, unit and price only. A test that needs the dish's name, as the add-on and surcharge
// tests do, has to set m_strName itself.
CaipPtr caip(const char* id, const char* unit, const char* price) {
    auto c = std::make_shared<NSCaipClass>();
    c->m_strID = QString::fromUtf8(id);
    c->m_strDanw = QString::fromUtf8(unit);
    c->m_strPrice = QString::fromUtf8(price);
    return c;
}

} // namespace

// The text before the semicolon is the price and the text after it the flag: 5.5;1 gives 5.5 and
// 1. Without a semicolon the whole text serves as both, so 7 is price 7 with flag 7. A leading
// semicolon does not split: ;5 is worth 0 and its flag stays ;5. A price of 0 adds nothing to the
// title.
TEST(CaipFormRules, MethodPriceTextsGiveAPriceAFlagAndATitle) {
    struct Case {
        const char* text;
        float price;
        const char* flag;
        const char* title;
    } const cases[] = {
        {"5;1", 5, "1", "A 5元"}, {"5.5;1", 5.5f, "1", "A 5.5元"}, {"", 0, "", "A"},    {"7", 7, "7", "A 7元"},
        {";5", 0, ";5", "A"},     {"1", 1, "1", "A 1元"},          {"0", 0, "0", "A"},  {"3;0", 3, "0", "A 3元"},
    };
    NSDishClass line;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        // The comparison is in double, while c.price is a float widened to it. That holds for 5
        // and 5.5, which binary stores exactly; a case such as 0.1 would differ in the widened
        // digits and fail.
        EXPECT_DOUBLE_EQ(CaipFormRules::methodPrice(text).toDouble(), c.price);
        EXPECT_EQ(CaipFormRules::methodFlag(text), QString::fromUtf8(c.flag));
        const CaipFormRules::Method m{QStringLiteral("Z1"), QStringLiteral("A"), text, QString(), false};
        // With no menu given, the cost can only come from the method's own price text.
        EXPECT_EQ(CaipFormRules::methodTitle(m.name, CaipFormRules::methodCost(line, m, nullptr, QStringLiteral("元"))),
                  QString::fromUtf8(c.title));
    }
    // A taste's title puts the price straight behind the name, with neither a space nor the
    // currency.
    EXPECT_EQ(CaipFormRules::tasteTitle(QStringLiteral("辣"), QStringLiteral("2.5;1")), QStringLiteral("辣2.5"));
}

// A method that is a dish of the menu says that dish's price on its button,
// as the summary adds it (卤蛋 at 4, not its price text's 0); inside a set
// the method's own price text counts, as the surcharge takes it.
TEST(CaipFormRules, AnAddOnMethodsButtonSaysItsDishsPrice) {
    NSCaipDBClass menu;
    auto egg = caip("9", "个", "4");
    egg->m_strName = QStringLiteral("卤蛋");
    menu.m_CaipArray << egg;
    const CaipFormRules::Method m{QStringLiteral("9"), QStringLiteral("卤蛋"), QStringLiteral("0;1"), QString(), false};
    NSDishClass line;
    EXPECT_EQ(CaipFormRules::methodTitle(m.name, CaipFormRules::methodCost(line, m, &menu, QStringLiteral("元"))),
              QStringLiteral("卤蛋 4元"));
    // The currency text brings its own leading space. The last argument replaces the space between
    // name and cost, here by a line break.
    EXPECT_EQ(CaipFormRules::methodTitle(m.name, CaipFormRules::methodCost(line, m, &menu, QStringLiteral(" yuan")),
                                         u'\n'),
              QStringLiteral("卤蛋\n4 yuan"));
    line.m_bisExp = true; // a set's dish
    // The method's own text 0;1 is worth 0, and a cost of 0 is an empty text, not 0元.
    EXPECT_EQ(CaipFormRules::methodCost(line, m, &menu, QStringLiteral("元")), QString());
}

// A method matching a dish costs the dish's price times count times line quantity: 12 × 2 × 3 =
// 72. On a set component its own price counts and the quantity does not: 3 × 2 = 6. A method that
// is no dish is reckoned the second way on the plain lines here too, so 5;0 with count 3 gives 15
// although the quantity is 2. An empty count is taken as 1 with flag 1 or 0, but adds nothing with
// flag 2.
TEST(CaipFormRules, SurchargeCountsDishPricedMethodsPerPortionExceptOnSetComponents) {
    NSCaipDBClass menu;
    auto dish = caip("9", "份", "12");
    // The rows below hold 加蛋 and never the id 9, so this name is what links the method to the
    // dish.
    dish->m_strName = QStringLiteral("加蛋");
    menu.m_CaipArray << dish;

    struct Case {
        const char* name;
        const char* price;
        const char* count;
        float quantity;
        bool component, addOn;
        float expected;
    } const cases[] = {
        {"加蛋", "3;1", "2", 3, false, false, 72}, // the dish's price, per portion
        {"加蛋", "3;1", "2", 3, true, false, 6},   // a set component: the method's own price
        {"加蛋", "3;1", "2", 3, true, true, 72},   // ... unless it is an add-on line
        {"红烧", "5;0", "3", 2, false, false, 15}, // not per portion
        {"红烧", "5", "1", 1, false, false, 5},
        {"红烧", ";5", "1", 1, false, false, 0},
        {"红烧", "5;1", "", 1, false, false, 5},   // counted one without a count: once
        {"红烧", "5;0", "", 1, false, false, 5},   // asking for its count, none typed: once
        {"红烧", "5;2", "", 1, false, false, 0},   // chosen without a count: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.price << " x" << c.count);
        NSDishClass line;
        line.m_fQuantity = c.quantity;
        line.m_bisExp = c.component;
        line.m_bAddOn = c.addOn;
        // 清蒸 is unmarked yet has a price and a count, so a sum that ignored the marks would come
        // out 9 too high.
        const NSATreeClass m = methods({{c.name, c.price, 1, c.count}, {"清蒸", "9;1", 0, "1"}});
        EXPECT_DOUBLE_EQ(CaipFormRules::surcharge(line, m, &menu).toDouble(), c.expected);
    }
}

TEST(CaipFormRules, SummaryJoinsMethodsTastesAndFreeText) {
    // X has a count but mark 0, so it is left out; the mark -1 of D below means not chosen as
    // well. A has no count and is written without a star.
    const NSATreeClass both = methods({{"A", "", 1, ""}, {"B", "2;0", 1, "2"}, {"X", "", 0, "4"}});
    EXPECT_EQ(CaipFormRules::methodText(both), QStringLiteral("A,B*2"));
    NSATreeClass tastes = methods({{"C", "", 1, ""}, {"D", "", -1, ""}});
    EXPECT_EQ(CaipFormRules::tasteText(tastes), QStringLiteral("C"));
    using R = CaipFormRules;
    // A comma goes only between two parts that both hold text, so the calls can be nested
    // whichever of the parts are empty.
    EXPECT_EQ(R::joined(R::methodText(both), R::joined(QStringLiteral("C"), QString())), QStringLiteral("A,B*2,C"));
    EXPECT_EQ(R::joined(QString(), R::joined(QStringLiteral("C"), QString())), QStringLiteral("C"));
    EXPECT_EQ(R::joined(R::methodText(both), QString()), QStringLiteral("A,B*2"));
    EXPECT_EQ(R::joined(QString(), R::joined(QString(), QStringLiteral("少冰"))), QStringLiteral("少冰"));

    NSDishClass line;
    line.m_strCaipName = QStringLiteral("红烧肉");
    line.m_strPrice = QStringLiteral("48");
    line.m_strUnits = QStringLiteral("份");
    line.m_fQuantity = 2;
    const QString yuan = QStringLiteral("元"), c = QStringLiteral("C");
    // The third argument decides whether the amount, 48 × 2 = 96, is shown; the quantity is
    // written either way.
    EXPECT_EQ(R::summary(line, c, true, yuan), QStringLiteral("红烧肉 2份 96元 C"));
    EXPECT_EQ(R::summary(line, c, false, yuan), QStringLiteral("红烧肉 2份 C"));
    // The second quantity gets its own place behind the first but takes no part in the amount,
    // which stays 96.
    line.m_fQuantity2 = 3;
    EXPECT_EQ(R::summary(line, c, true, yuan), QStringLiteral("红烧肉 2份 3条/只 96元 C"));
    EXPECT_EQ(R::summary(line, c, false, yuan), QStringLiteral("红烧肉 2份 3条/只 C"));
    // 1000 and 250 cents are 10 and 2.5, added once and not per portion: 96 + 10 + 2.5 = 108.5.
    line.m_fPrice2 = Money::fromCents(1000);
    line.m_fPrice3 = Money::fromCents(250);
    EXPECT_EQ(R::summary(line, c, true, yuan), QStringLiteral("红烧肉 2份 3条/只 108.5元 C")) << "with both surcharges";
}

TEST(CaipFormRules, PortionsTakeTheFactorsOrTheUnitListsOwnPrices) {
    // One tofu object serves the whole test and is changed on the way, first its price and later
    // its custom mark, so the blocks below depend on their order.
    const CaipPtr tofu = caip("601", "例", "38");
    struct Case {
        const char* price;
        const char* unit;
        float mid, big;
        const char* expected;
    } const cases[] = {
        {"38", "中", 2, 3, "76"}, {"38", "大", 2, 3, "114"}, {"38", "例", 2, 3, "38"}, {"12.5", "中", 1.5f, 3, "18.75"},
    };
    // Without a unit list the price is worked out from the menu dish: 中 multiplies it by the first
    // factor, 大 by the second, and 例 leaves it. 12.5 at a factor of 1.5 gives 18.75, with no
    // rounding to whole amounts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        tofu->m_strPrice = QString::fromUtf8(c.price);
        NSDishClass line;
        line.m_strUnits = QStringLiteral("例");
        EXPECT_TRUE(CaipFormRules::changePrice(line, tofu.get(), QString::fromUtf8(c.unit), c.mid, c.big));
        EXPECT_EQ(line.m_strPrice, QString::fromUtf8(c.expected));
        EXPECT_EQ(line.m_strUnits, QString::fromUtf8(c.unit));
    }
    // The loop leaves the price at 12.5. At 38 the factors would give 76 and 114, which cannot be
    // mistaken for the listed 50 and 55.
    tofu->m_strPrice = QStringLiteral("38");

    // A unit list of its own wins; a portion it lacks changes nothing.
    NSDishClass listed;
    listed.m_strUnits = QStringLiteral("例");
    listed.m_strPrice = QStringLiteral("38");
    // Names and prices belong together by position, so 中 stands here twice, at 50 and at 55.
    listed.m_muNameArray = {QStringLiteral("例"), QStringLiteral("中"), QStringLiteral("中")};
    listed.m_muPriceArray = {QStringLiteral("38"), QStringLiteral("50"), QStringLiteral("55")};
    EXPECT_TRUE(CaipFormRules::changePrice(listed, tofu.get(), QStringLiteral("中"), 2, 3));
    EXPECT_EQ(listed.m_strPrice, QStringLiteral("55")) << "the last of equal names";
    // The factor 3 would give 114, but a line with a list of its own does not fall back on the
    // factors.
    EXPECT_FALSE(CaipFormRules::changePrice(listed, tofu.get(), QStringLiteral("大"), 2, 3));
    EXPECT_EQ(listed.m_strUnits, QStringLiteral("中"));
    EXPECT_EQ(listed.m_strPrice, QStringLiteral("55"));

    // A custom dish changes the unit only; a dish without portions nothing.
    tofu->m_bCustom = 1;
    NSDishClass custom;
    // The line's own 20 has to stay; the menu price and the factor would make it 38 × 3 = 114.
    custom.m_strPrice = QStringLiteral("20");
    EXPECT_TRUE(CaipFormRules::changePrice(custom, tofu.get(), QStringLiteral("大"), 2, 3));
    EXPECT_EQ(custom.m_strUnits + custom.m_strPrice, QStringLiteral("大20"));
    const CaipPtr pork = caip("101", "份", "48");
    NSDishClass plain;
    EXPECT_FALSE(CaipFormRules::changePrice(plain, pork.get(), QStringLiteral("中"), 2, 3));
    EXPECT_FALSE(CaipFormRules::isPortionDish(pork.get()));
    EXPECT_FALSE(CaipFormRules::isPortionDish(caip("", "例", "38").get())) << "no id";
    EXPECT_FALSE(CaipFormRules::isPortionDish(nullptr));

    // The time follows the distance along 例, 中, 大 at 300 ms a step, the same in both directions.
    EXPECT_EQ(CaipFormRules::markerSlideMs(QStringLiteral("例"), QStringLiteral("大")), 600);
    EXPECT_EQ(CaipFormRules::markerSlideMs(QStringLiteral("大"), QStringLiteral("例")), 600);
    EXPECT_EQ(CaipFormRules::markerSlideMs(QStringLiteral("例"), QStringLiteral("中")), 300);
    EXPECT_EQ(CaipFormRules::markerSlideMs(QStringLiteral("中"), QStringLiteral("大")), 300);
}

TEST(CaipFormRules, MethodChoiceInBothModes) {
    using R = CaipFormRules;
    // Writes the count of a marked node and a dash for any other, from node 1 on. A marked node
    // with an empty count leaves no trace in the string, so B is checked through m_uint below.
    auto marks = [](const NSATreeClass& t) {
        QString s;
        for (int i = 1; i < t.m_length; ++i) s += t.m_uint[i] == 1 ? t.m_str1[i] : QStringLiteral("-");
        return s;
    };
    // Several: A counts one, B leaves A, A again unmarks it keeping its count.
    NSATreeClass m = methods({{"A", "5;1", -1, ""}, {"B", "", -1, ""}, {"C", "2;0", -1, ""}});
    EXPECT_EQ(R::chooseMethod(m, 1, true), R::MethodChoice::Changed);
    EXPECT_EQ(marks(m), QStringLiteral("1--"));
    R::chooseMethod(m, 2, true);
    EXPECT_EQ(m.m_uint[1], 1) << "B leaves A marked";
    EXPECT_EQ(m.m_uint[2], 1);
    EXPECT_EQ(m.m_str1[2], QString()) << "another flag chooses without a count";
    R::chooseMethod(m, 1, true);
    EXPECT_EQ(m.m_uint[1], 0);
    EXPECT_EQ(m.m_str1[1], QStringLiteral("1")) << "the count stays";
    EXPECT_EQ(R::chooseMethod(m, 3, true), R::MethodChoice::AskCount);
    // The starting mark is -1 and unmarking writes 0, so the check only rules out 1.
    EXPECT_NE(m.m_uint[3], 1) << "marked only when the count is confirmed";
    EXPECT_EQ(m.m_uint[2], 1);

    // One at a time: B clears A; B again leaves none; asking clears the others too.
    NSATreeClass one = methods({{"A", "5;1", -1, ""}, {"B", "1", -1, ""}, {"C", "0", -1, ""}});
    R::chooseMethod(one, 1, false);
    R::chooseMethod(one, 2, false);
    EXPECT_EQ(marks(one), QStringLiteral("-1-"));
    R::chooseMethod(one, 2, false);
    EXPECT_EQ(marks(one), QStringLiteral("---"));
    R::chooseMethod(one, 1, false);
    // A loses its mark as soon as the question is put, so no method is chosen until a count is
    // confirmed.
    EXPECT_EQ(R::chooseMethod(one, 3, false), R::MethodChoice::AskCount);
    EXPECT_EQ(marks(one), QStringLiteral("---"));
}

TEST(CaipFormRules, KeypadEntriesRefused) {
    using R = CaipFormRules;
    // The rule depends on the field. A price may be empty or 0 but neither negative nor malformed;
    // a method count has to be typed and may not be 0; an extra charge of -5 passes only with
    // signKey set; the second quantity takes -1.
    struct Case {
        int tag;
        const char* entry;
        bool signKey;
        R::Refusal expected;
    } const cases[] = {
        {CaipFormTag::kPrice, "-5", false, R::Refusal::Price},
        {CaipFormTag::kPrice, "1..5", false, R::Refusal::Price},
        {CaipFormTag::kPrice, "0", false, R::Refusal::None},
        {CaipFormTag::kPrice, "8.50", false, R::Refusal::None},
        {CaipFormTag::kPrice, "", false, R::Refusal::None},
        {CaipFormTag::kMethodCount, "0", false, R::Refusal::Count},
        {CaipFormTag::kMethodCount, "", false, R::Refusal::Count},
        {CaipFormTag::kMethodCount, "2", false, R::Refusal::None},
        {CaipFormTag::kExtraCharge, "-5", false, R::Refusal::ExtraCharge},
        {CaipFormTag::kExtraCharge, "-5", true, R::Refusal::None},
        {CaipFormTag::kExtraCharge, "0", false, R::Refusal::None},
        {CaipFormTag::kSecondQuantity, "-1", false, R::Refusal::None},
        {CaipFormTag::kQuantity, "", false, R::Refusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " '" << c.entry << "' " << c.signKey);
        EXPECT_EQ(R::refusal(c.tag, QString::fromUtf8(c.entry), c.signKey), c.expected);
    }
    // Counts whole rows, a started one included: 6 items at 5 a row take 2, and no items take
    // none.
    EXPECT_EQ(R::rows(5, 5), 1);
    EXPECT_EQ(R::rows(6, 5), 2);
    EXPECT_EQ(R::rows(6, 6), 1);
    EXPECT_EQ(R::rows(7, 6), 2);
    EXPECT_EQ(R::rows(0, 5), 0);
}
