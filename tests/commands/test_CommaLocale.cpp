// Numbers under a locale whose decimal separator is a comma, in the test
// process and in the restaurant server it starts: they go out, are stored and
// come back as C-locale text.
#include "CommandTestData.h"
#include "CommaLocale.h"
#include "NSTcpPacket.h"
#include "OfflineOrderFile.h"
#include "ServerDb.h"
#include "ServerSuite.h"
#include "TestSupport.h"

using namespace cmdtest;

// The locale object lives as long as the suite: it is set before the first test and deleted after
// the last, so the tests and the server share one setting.
class CommaLocaleEndToEnd : public ServerSuite<StateTest> {
protected:
    // Before the test's server starts, so that it runs under the locale too.
    static void SetUpTestSuite() { locale = new CommaLocale; }
    static void TearDownTestSuite() {
        delete locale;
        locale = nullptr;
    }
    // The skip comes before the server check, so a machine without a comma locale reports a skip
    // with its reason instead of a failure.
    void SetUp() override {
        StateTest::SetUp();
        if (!locale->active()) GTEST_SKIP() << qPrintable(locale->why());
        ASSERT_TRUE(server && server->running());
        NSServer::setMacAdr(QStringLiteral("comma-locale"));
        NSServer::setWifiCheck([] { return true; });
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(server->port());
        installMenu();
    }

    static inline CommaLocale* locale = nullptr;
};

// One text per line with dish id, quantity and extra charge, such as "101 1.5 2.5".
// QString::number writes in the C locale, so the quantity text does not depend on the locale under
// test.
static QStringList quantities(const NSDeskClass& d) {
    QStringList out;
    for (const DishPtr& l : d.m_DishList)
        out << QStringLiteral("%1 %2 %3").arg(l->m_strCaipID(), QString::number(l->m_fQuantity),
                                               l->m_fPrice3.text());
    return out;
}

TEST_F(CommaLocaleEndToEnd, HalvesGoOutAreStoredAndComeBackWithADot) {
    // snprintf follows the C library's locale, so "1,5" proves that the comma is in force. Without
    // this the checks below could pass with no comma anywhere.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%g", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale is in force";

    auto user = std::make_shared<NSUserClass>();
    user->m_strUserID = QStringLiteral("1001");
    user->m_strPassword = QStringLiteral("1234");
    ASSERT_EQ(NSServer().login(*user), 0);
    NSServer::setNowUser(user);
    DeskPtr desk = table("A02");
    ASSERT_TRUE(NSServer().XDeskDetail(*desk));
    desk->m_iClientNum = 2;
    ASSERT_TRUE(NSServer().OpenDesk(*desk));

    // Halves are exact in binary floating point, so their texts carry no rounding digits.
    desk->m_DishList = {line("101", 1.5f), line("102", 0.5f), line("301", 2.5f)};
    // 250 cents is 2.5, the last figure of the first entry in `ordered`.
    desk->m_DishList[0]->m_fPrice3 = Money::fromCents(250); // an extra charge
    const QStringList ordered{QStringLiteral("101 1.5 2.5"), QStringLiteral("102 0.5 0"),
                              QStringLiteral("301 2.5 0")};

    // The offline order file, written and read back.
    const QByteArray file = OfflineOrderFile::write({desk}, OfflineOrderFile::Kind::OfflineTables);
    EXPECT_TRUE(file.contains("<m_fQuantity>1.5</m_fQuantity>")) << file.constData();
    EXPECT_TRUE(file.contains("<m_fPrice3>2.5</m_fPrice3>")) << file.constData();
    const QString path = dataPath() + QStringLiteral("/OUTDESK.ATD");
    ASSERT_TRUE(OfflineOrderFile::save(path, file));
    const QList<DeskPtr> back = OfflineOrderFile::read(testutil::readFile(path), OfflineOrderFile::Kind::OfflineTables);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(quantities(*back[0]), ordered);

    // The request.
    for (const DishPtr& l : desk->m_DishList) {
        // The request is built here to look at its text and is not sent; the order itself goes out
        // with addDish further down.
        l->m_iState = NSDishClass::kStateSending;
        l->m_struid = NSServer::getNowUser()->GetDishCount();
    }
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kAddDish);
    ASSERT_TRUE(packet.setAddDish(*desk, NSServer::nowUserId(), *NSServer::getMenuLookup()));
    const QByteArray request = NSTcpPacket::serialise(packet.sendDocument());
    for (const char* attr : {"qty=\"1.5\"", "qty=\"0.5\"", "qty=\"2.5\"", "addamt=\"2.5\""})
        EXPECT_TRUE(request.contains(attr)) << attr << "\n" << request.constData();
    // A comma quantity would end in this text, as qty="1,5" does.
    EXPECT_FALSE(request.contains(",5\"")) << request.constData();

    // What the server stored, and what it answers.
    ASSERT_TRUE(NSServer().addDish(*desk));
    const QString bill = serverdb::value(server->dbPath(), "SELECT bill_id FROM desk WHERE id = 'A02'");
    // SQLite turns the numbers into text here and writes a whole real as 0.0, hence "102 0.5 0.0"
    // where the terminal's own text has "102 0.5 0".
    EXPECT_EQ(serverdb::rows(server->dbPath(),
                             "SELECT dish_id || ' ' || qty || ' ' || add_amount FROM line WHERE bill_id = ? "
                             "ORDER BY id",
                             {bill}),
              (QStringList{QStringLiteral("101 1.5 2.5"), QStringLiteral("102 0.5 0.0"),
                           QStringLiteral("301 2.5 0.0")}));
    // A fresh table object, so the lines compared below come from the server's reply and not from
    // what `desk` still holds.
    DeskPtr reread = table("A02");
    ASSERT_TRUE(NSServer().XDeskDetail(*reread));
    QStringList readBack;
    for (const DishPtr& l : reread->m_DishList)
        readBack << QStringLiteral("%1 %2").arg(l->m_strCaipID(), QString::number(l->m_fQuantity));
    EXPECT_EQ(readBack, (QStringList{QStringLiteral("101 1.5"), QStringLiteral("102 0.5"),
                                     QStringLiteral("301 2.5")}));
}

TEST_F(CommaLocaleEndToEnd, PortionFactorsSurviveTheSettingsFile) {
    NSServer::setFMIDSTYLE(1.5f);
    NSServer::setFBIGSTYLE(2.5f);
    NSServer::writeINI();
    EXPECT_FALSE(testutil::readFile(dataPath() + QStringLiteral("/Orvex.ini")).contains(",5"));
    // Zeroed first, so the values checked below must have come from the file.
    NSServer::setFMIDSTYLE(0.0f);
    NSServer::setFBIGSTYLE(0.0f);
    NSServer::loadIni();
    EXPECT_EQ(NSServer::getFMIDSTYLE(), 1.5f);
    EXPECT_EQ(NSServer::getFBIGSTYLE(), 2.5f);
}
