/*
 * Checks the state that NSServer keeps behind static methods, and the sounds, debug log and
 * language texts that depend on it. That state outlives a single test, so the plain tests call
 * resetState() first, while the others run on the StateTest fixture and work with files in its
 * folders. Sounds are seen through the fixture's host, which lists the paths it was asked to play.
 */
#include "NSLangueManager.h"
#include "NSServer.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(NSServerFacade, InitialValues) {
    NSServer::resetState();
    EXPECT_EQ(NSServer::getJtNO(), "0");
    EXPECT_TRUE(NSServer::getIsShowBigMoney());
    EXPECT_TRUE(NSServer::getCanR());
    EXPECT_TRUE(NSServer::getCanChooseDesk());
    for (bool b : {NSServer::isCaiph(), NSServer::isLongSocket(), NSServer::getCanHeng(), NSServer::getIsShowTitleMoney(),
                   NSServer::getIsHengB(), NSServer::isMustShu(), NSServer::isMustHeng(), NSServer::isSend(),
                   NSServer::isSendClose(), NSServer::isWaiterUser()})
        EXPECT_FALSE(b);
    // Null, not just empty: isNull() would be false for an address set to "".
    EXPECT_TRUE(NSServer::getIp().isNull());
    EXPECT_EQ(NSServer::getPort(), 0);
    EXPECT_EQ(NSServer::getFMIDSTYLE(), 0.0f);
}

TEST(NSServerFacade, CompanyNumberOnceSetIsKept) {
    NSServer::resetState();
    NSServer::setJtNO("1");
    EXPECT_EQ(NSServer::getJtNO(), "1");
    // "0" is also the initial value, yet it must replace "1" like any other number.
    NSServer::setJtNO("0");
    EXPECT_EQ(NSServer::getJtNO(), "0");
}

// Turning one orientation on turns the other off, but turning one off changes only itself. Both
// directions are tried, so neither setter may rely on being called first.
TEST(NSServerFacade, ForcedOrientationsExcludeEachOther) {
    NSServer::resetState();
    NSServer::setMustShu(true);
    NSServer::setMustHeng(true);
    EXPECT_FALSE(NSServer::isMustShu());
    EXPECT_TRUE(NSServer::isMustHeng());
    NSServer::setMustShu(true);
    EXPECT_TRUE(NSServer::isMustShu());
    EXPECT_FALSE(NSServer::isMustHeng());
    NSServer::setMustHeng(false);
    EXPECT_TRUE(NSServer::isMustShu());
    NSServer::setMustShu(false);
    NSServer::setMustHeng(true);
    // Portrait or not, this flag is already off here, and clearing it again must leave the other
    // one on.
    NSServer::setMustShu(false);
    EXPECT_TRUE(NSServer::isMustHeng());
}

class NSServerState : public StateTest {};

TEST_F(NSServerState, PlaySoundPrefersTheSkinFolder) {
    // A name with no sound file answers false and must not reach the host at all.
    EXPECT_FALSE(NSServer().playSound("NONE"));
    EXPECT_TRUE(host.sounds().isEmpty());
    ASSERT_TRUE(testutil::writeFile(docPath() + "/skins/WELC.WAV", "RIFF"));
    EXPECT_TRUE(NSServer().playSound("WELC"));
    ASSERT_EQ(host.sounds().size(), 1);
    EXPECT_EQ(host.sounds()[0], docPath() + "/skins/WELC.WAV");
}

TEST_F(NSServerState, DebugLogAppendsDatedLines) {
    NSServer().saveDebugLog("one");
    NSServer().saveDebugLog("two");
    const QString log = QString::fromUtf8(testutil::readFile(dataPath() + "/log.log"));
    // The line break comes before each entry, not after it: two entries give two breaks, and the
    // file ends with the last text.
    EXPECT_TRUE(log.startsWith("\r\n"));
    EXPECT_TRUE(log.endsWith(" two"));
    EXPECT_EQ(log.count("\r\n"), 2);
}

TEST_F(NSServerState, LanguageTableUsesTheSkinFolderCopy) {
    testutil::writeFile(docPath() + "/skins/ENGLISH.TXT", R"({"onok":"OK","login1":"%@ logged in"})");
    auto lm = NSServer::getLangueManager();
    // Both calls must give the same object, or a language loaded through one would not be seen
    // through the other.
    EXPECT_EQ(lm, NSServer::getLangueManager());
    lm->setNowLanguage("ENGLISH.TXT");
    EXPECT_NE(lm->word("onok"), "OK"); // naming the language alone changes nothing
    lm->loadLangue(lm->nowLanguage());
    EXPECT_EQ(lm->word("onok"), "OK");
    EXPECT_TRUE(lm->word("missing").isNull());
}

// A skin's language file that does not parse (or is no object) leaves the
// built-in texts of its language, and the load says it failed.
TEST_F(NSServerState, ASkinLanguageFileThatDoesNotParseLeavesTheBuiltInTexts) {
    // Three ways to fail: an object cut short, valid JSON that is an array, and an empty file.
    for (const char* bad : {"{\"onok\": ", "[\"OK\"]", ""}) {
        SCOPED_TRACE(bad);
        testutil::writeFile(docPath() + "/skins/CHINESE2.TXT", bad);
        // A manager of its own for each round, so no text loaded by an earlier round can hide a
        // failure.
        NSLangueManager lm(NSServer::languageFolders());
        EXPECT_FALSE(lm.loadLangue("CHINESE2.TXT"));
        EXPECT_EQ(lm.word("onok"), QStringLiteral("確定"));
        QFile builtIn(NSServer::resourcePath("CHINESE2.TXT"));
        ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly));
        // Comparing the whole table also catches a load that fails after changing only some of the
        // texts.
        EXPECT_EQ(lm.words(), QJsonDocument::fromJson(builtIn.readAll()).object()) << "every text";
    }
    // The same file name, now holding an object, shows that the skin's text wins over the built-in
    // one once it parses.
    testutil::writeFile(docPath() + "/skins/CHINESE2.TXT", R"({"onok":"好"})");
    NSLangueManager lm(NSServer::languageFolders());
    EXPECT_TRUE(lm.loadLangue("CHINESE2.TXT"));
    EXPECT_EQ(lm.word("onok"), QStringLiteral("好"));
}
