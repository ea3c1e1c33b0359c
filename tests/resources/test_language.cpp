// The language files against the code: every key the program looks up is in
// all three files, with as many placeholders as the code passes arguments.

#include "LangKeyScan.h"
#include "NSLangueManager.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The first file is the reference the others are compared with, and its name appears in the
// messages. Positions matter as well: the key test below keeps its loaded files in this same
// order.
const QStringList kLanguages = {QStringLiteral("CHINESE.TXT"), QStringLiteral("CHINESE2.TXT"),
                                QStringLiteral("ENGLISH.TXT")};

// Returns an empty object on every failure: file not found, broken JSON, or valid JSON whose top
// level is not an object, such as an array. The reason goes to error if one is given, and error is
// left untouched on success, so callers can test it for emptiness. Callers that pass none see a
// failed file as one that lacks every key.
QJsonObject languageFile(const QString& name, QString* error = nullptr) {
    QFile f(NSServer::resourcePath(name));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = name + QStringLiteral(" is not among the resources");
        return {};
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error) *error = name + QStringLiteral(": ") + err.errorString();
        return {};
    }
    return doc.object();
}

QString uses(const LangKeyUse& u) {
    return QStringLiteral("%1:%2: %3").arg(u.file).arg(u.line).arg(u.origin);
}

} // namespace

TEST(LanguageFiles, AreJsonObjectsOfNonEmptyTexts) {
    for (const QString& name : kLanguages) {
        QString error;
        const QJsonObject words = languageFile(name, &error);
        // Stops the whole test at the first unreadable file, while the checks on single texts
        // below go on and report each bad key.
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        EXPECT_FALSE(words.isEmpty()) << qPrintable(name);
        for (auto it = words.begin(); it != words.end(); ++it) {
            EXPECT_TRUE(it.value().isString()) << qPrintable(name + QStringLiteral(": ") + it.key());
            // toString() gives an empty text for a value that is not a string, so a number or a
            // nested object fails both checks.
            EXPECT_FALSE(it.value().toString().trimmed().isEmpty()) << qPrintable(name + QStringLiteral(": ") + it.key());
        }
    }
}

// A key in one language only would show an empty caption in the others, and
// placeholders in another order would put the arguments in the wrong places.
TEST(LanguageFiles, AgreeOnKeysAndPlaceholders) {
    const QJsonObject base = languageFile(kLanguages[0]);
    // Without this an unreadable reference would make the first loop below compare nothing.
    ASSERT_FALSE(base.isEmpty());
    for (const QString& name : kLanguages.mid(1)) {
        const QJsonObject other = languageFile(name);
        // Faults are gathered and shown in one message per file, so a single run lists all the
        // keys to mend.
        QStringList faults;
        for (const QString& key : base.keys()) {
            if (!other.contains(key)) {
                faults << key + QStringLiteral(": missing");
                continue;
            }
            const QStringList a = langscan::placeholders(base.value(key).toString());
            const QStringList b = langscan::placeholders(other.value(key).toString());
            // The lists are compared in order and by specifier: "%@ %i" against "%i %@" is a fault
            // although both hold two.
            if (a != b)
                faults << key + QStringLiteral(": placeholders ") + a.join(u' ') + QStringLiteral(" in ") +
                              kLanguages[0] + QStringLiteral(", ") + b.join(u' ') + QStringLiteral(" here");
        }
        // The loop above finds keys missing from this file; this one finds keys the reference
        // lacks. Only both together show that the key sets are equal.
        for (const QString& key : other.keys())
            if (!base.contains(key)) faults << key + QStringLiteral(": not in ") + kLanguages[0];
        EXPECT_TRUE(faults.isEmpty()) << qPrintable(name + QStringLiteral("\n  ") + faults.join(QStringLiteral("\n  ")));
    }
}

TEST(LanguageFiles, HoldEveryKeyTheCodeUsesWithItsPlaceholders) {
    const QString root = QStringLiteral(ORVEX_SOURCE_DIR);
    // Reads the source files themselves while the test runs, so the folder compiled in as
    // ORVEX_SOURCE_DIR must still be there.
    const QList<LangKeyUse> found =
        langscan::scanTree({root + QStringLiteral("/Classes"), root + QStringLiteral("/app")});
    QList<QJsonObject> files;
    for (const QString& name : kLanguages) files << languageFile(name);

    QStringList faults;
    for (const LangKeyUse& u : found) {
        // The scan leaves the key empty for a variable, an expression or several arguments. That
        // counts as a fault, since such a lookup cannot be matched with the files.
        if (u.key.isEmpty()) {
            faults << uses(u) + QStringLiteral("\n      the key must be one string literal, so it can be checked here");
            continue;
        }
        for (qsizetype i = 0; i < kLanguages.size(); ++i) {
            if (!files[i].contains(u.key)) {
                faults << uses(u) + QStringLiteral("\n      \"") + u.key + QStringLiteral("\" is missing from ") +
                              kLanguages[i];
                // Goes on to the next language, not the next use, so a key absent from all three
                // files is reported three times.
                continue;
            }
            if (u.args < 0) continue; // a list built elsewhere: not countable here
            const QStringList ph = langscan::placeholders(files[i].value(u.key).toString());
            // A lookup outside a format call has args 0, so its text may hold no placeholder. With
            // formatArgs(langText("k"), a) exactly one is required, in each language.
            if (ph.size() != u.args)
                faults << uses(u) + QStringLiteral("\n      %1 in %2 has %3 placeholders (%4), the code passes %5")
                                        .arg(u.key, kLanguages[i])
                                        .arg(ph.size())
                                        .arg(ph.join(u' '))
                                        .arg(u.args);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << "Language keys out of step with the code:\n  "
                                  << qPrintable(faults.join(QStringLiteral("\n  ")));
}

// The scan itself, on the ways the code writes its lookups.
TEST(LangKeyScan, FindsKeysAndCountsArguments) {
    struct Case {
        const char* source;
        const char* key;
        int args;
    };
    // The dishl36 case splits into five pieces, the key and four arguments: the commas inside f(a,
    // b), the string and the character literal do not count. The case with login1 and login4 holds
    // two lookups, of which only the first is compared below.
    const Case cases[] = {
        {R"s(label->setText(langText("onok"));)s", "onok", 0},
        {R"s(TextUtil::formatArgs(langText("switch5"), now->m_strDeskName, target.m_strDeskName))s", "switch5", 2},
        {R"s(formatArgs( langText ( "switch1" ) , name))s", "switch1", 1},
        {"TextUtil::formatArgs(\n    langText(\"dishl4\"),\n    line.m_strCaipName,\n    double(q))", "dishl4", 2},
        {R"s(formatArgs(langText("dishl36"), f(a, b), QStringLiteral("x, y)"), ',', list[i]))s", "dishl36", 4},
        {R"s(TextUtil::format(langText("dishl3"), {count}))s", "dishl3", 1},
        {R"s(TextUtil::format(langText("dishl3"), {}))s", "dishl3", 0},
        {R"s(TextUtil::format(langText("dishl3"), args))s", "dishl3", -1},
        {R"s(show(TextUtil::formatArgs(QStringLiteral("%@ (ID:%i)"), langText("login4"), code));)s", "login4", 0},
        {R"s(const QString t = code == 1 ? langText("login1") : langText("login4");)s", "login1", 0},
        {R"s(langText(key))s", "", 0},
    };
    for (const Case& c : cases) {
        const QList<LangKeyUse> found = langscan::scanSource(QString::fromUtf8(c.source), QStringLiteral("x.cpp"));
        // Must stop here when nothing was found, as found[0] needs at least one entry.
        ASSERT_FALSE(found.isEmpty()) << c.source;
        EXPECT_EQ(found[0].key, QString::fromUtf8(c.key)) << c.source;
        EXPECT_EQ(found[0].args, c.args) << c.source;
    }
}

TEST(LangKeyScan, SkipsCommentsDeclarationsAndOtherNames) {
    // Each line before the last tries one way to be taken for a lookup: a parameter declaration, a
    // line comment, a block comment over two lines, a string with escaped quotes, and longer names
    // around the searched one.
    const QString source = QStringLiteral(
        "QString langText(const char* key);\n"
        "// langText(\"commented\")\n"
        "/* formatArgs(langText(\"blocked\"), a)\n"
        "   langText(\"still blocked\") */\n"
        "auto url = \"http://host/langText(\\\"quoted\\\")\";\n"
        "mylangText(\"other\"); langTextFor(\"other\");\n"
        "x = langText(\"real\");\n");
    const QList<LangKeyUse> found = langscan::scanSource(source, QStringLiteral("x.cpp"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].key, QStringLiteral("real"));
    // Six line breaks precede the real call, two of them ending lines of the block comment.
    // Blanking must keep these, or the reported line would be too small.
    EXPECT_EQ(found[0].line, 7);
}

TEST(LangKeyScan, ReadsPlaceholdersAsTheFormatterDoes) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // "50% off, %x, %" covers a sign before a space, an unknown letter and a sign at the very end,
    // none of which counts. "%.2x" has a precision but not the f that must follow it.
    const Case cases[] = {
        {"no placeholder", ""},          {"%@ and %i", "%@ %i"},   {"100%% sure", ""},
        {"%.2f yuan, %g", "%.2f %g"},    {"%ld of %lu", "%ld %lu"}, {"50% off, %x, %", ""},
        {"%d%s%f", "%d %s %f"},          {"%.2x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(langscan::placeholders(QString::fromUtf8(c.text)).join(u' '), QString::fromUtf8(c.expected))
            << c.text;
}

// The language table finds its files among the compiled resources.
class LanguageResources : public StateTest {};

TEST_F(LanguageResources, LoadEachLanguageAndFallBackToSimplifiedChinese) {
    NSLangueManager m(NSServer::languageFolders());
    // No language has been loaded by name yet: a new table must already answer in simplified
    // Chinese.
    EXPECT_EQ(m.word(QStringLiteral("onok")), QStringLiteral("确定"));
    m.loadLangue(QStringLiteral("CHINESE2.TXT"));
    EXPECT_EQ(m.word(QStringLiteral("onok")), QStringLiteral("確定"));
    m.loadLangue(QStringLiteral("ENGLISH.TXT"));
    EXPECT_EQ(m.word(QStringLiteral("onok")), QStringLiteral("OK"));
    // Comes after the English file on purpose: the Chinese word shows that an unknown name
    // replaces the loaded table instead of leaving it in place.
    m.loadLangue(QStringLiteral("KOREAN.TXT"));
    EXPECT_EQ(m.word(QStringLiteral("cancel")), QStringLiteral("取消"));
}

// The selection dialog compares entry states with these texts; the states
// are the fixed markers of the offline entries, in every language.
TEST(LanguageFiles, OfflineStateMarkersAreTheSameInEveryLanguage) {
    for (const QString& name : kLanguages) {
        const QJsonObject words = languageFile(name);
        EXPECT_EQ(words.value(QStringLiteral("outnew")).toString(), QStringLiteral("离线新建")) << qPrintable(name);
        EXPECT_EQ(words.value(QStringLiteral("createnew")).toString(), QStringLiteral("新建")) << qPrintable(name);
    }
}
