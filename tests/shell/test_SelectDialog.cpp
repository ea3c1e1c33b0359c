// The selection dialog driven as a person would: taps on its buttons, typing
// into its field, OK and "up", read back by the owner.
#include "ImageView.h"
#include "LanguageText.h"
#include "LayoutCheck.h"
#include "DialogTags.h"
#include "NSATreeClass.h"
#include "NSSelectDlg.h"
#include "PinyinFirstLetter.h"
#include "TextFit.h"
#include "ShellTest.h"
#include "UISelectViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

using Dlg = UISelectViewController;

// Keeps the dialog's answers in order, so a test can check which one came and also that none came
// twice or too early.
class SelectOwner : public NSSelectDlg {
public:
    void SelectDlgOk() override { answers << QStringLiteral("ok"); }
    void SelectDlgCancel() override { answers << QStringLiteral("cancel"); }
    QStringList answers;
};

// Entries get the indexes 1 to n, since index 0 is the tree's root. Entry 3 therefore has code c3
// and name 项3, and its index equals the number in its name.
std::shared_ptr<NSATreeClass> flatList(int n, const QString& state = QStringLiteral("1")) {
    auto t = std::make_shared<NSATreeClass>();
    for (int i = 1; i <= n; ++i)
        t->AddItem(QStringLiteral("c%1").arg(i), QStringLiteral("项%1").arg(i), state);
    return t;
}

// Five buttons to a row, 91.5 apart, with rows 55 apart; the last terms step from a button's
// corner to its middle. For n = 7, k is 6, so column 1 and row 1: x = int(120.5) + 40 = 160 and y
// = 85 + 55 + 23 = 163.
QPoint entryCentre(int n) { // n 1-based
    const int k = n - 1;
    return QPoint(int(29 + 91.5 * (k % 5)) + 40, 85 + 55 * (k / 5) + 23);
}

// The values index the x positions in selectKeyCentre, so the order here must stay that of the
// keys from left to right.
enum Key { Write, Up, Prev, Next, Ok };
QPoint selectKeyCentre(Key key) {
    const int x[] = {94, 174, 254, 335, 415};
    return QPoint(x[key] + 29, 302 + 22);
}

// Typed key by key, Chinese too.
void keys(QWidget* field, const QString& text) {
    // The character travels as the event's text under Key_unknown, because a Chinese character has
    // no key code of its own.
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class SelectTest : public ShellTest {
protected:
    // Owner, tree, tag and mode are set before show, so the first page is already filled when a
    // test looks at it. A null text leaves the preset untouched. The dialog is a child of root;
    // tests that open several delete each before the next.
    Dlg* open(std::shared_ptr<NSATreeClass> tree, int tag, bool multi = false, const QString& text = QString()) {
        auto* d = new Dlg(root.get());
        d->setUpViewController(&owner);
        d->setM_tree(std::move(tree));
        d->setM_tag(tag);
        d->setM_bmulti(multi);
        if (!text.isNull()) d->setM_writeText(text);
        d->show();
        return d;
    }
    static void tap(Dlg* d, const QPoint& p) { QTest::mouseClick(d, Qt::LeftButton, {}, p); }
    static void tapEntry(Dlg* d, int n) { tap(d, entryCentre(n)); }
    static void press(Dlg* d, Key k) { tap(d, selectKeyCentre(k)); }
    // Types into the open field and waits for the search that follows.
    static void type(Dlg* d, const QString& text) {
        // The check comes first because keys would send events to a null field. A failed ASSERT in
        // this helper leaves the helper only, and the calling test runs on.
        ASSERT_TRUE(d->m_writer());
        keys(d->m_writer(), text);
        // Every keystroke's search has run.
        ASSERT_TRUE(waitFor([d] { return d->m_searchTree() != nullptr && d->pendingSearches() == 0; }));
    }
    // A tag is the entry's index in the list being shown, tree or search result, and 0 marks an
    // emptied button.
    static QList<int> tags(Dlg* d) {
        QList<int> t;
        for (int k = 0; k < Dlg::kPageSize; ++k) t << d->m_bt(k)->m_tag();
        return t;
    }
    static int filled(Dlg* d) {
        int n = 0;
        for (int k = 0; k < Dlg::kPageSize; ++k) n += d->m_bt(k)->m_tag() != 0;
        return n;
    }
    // Takes n from 1 like tapEntry, while m_bt counts from 0. A button without a label reads as an
    // empty string.
    static QString text(Dlg* d, int n) {
        QLabel* l = d->m_bt(n - 1)->ladel();
        return l ? l->text() : QString();
    }
    // One number per index with the root at 0, so three entries give a list of four. 1 is marked,
    // 0 is not; a mark taken back in multi-select reads -1.
    static QList<int> marks(const NSATreeClass& t) { return t.m_uint; }
    SelectOwner owner;
};

} // namespace

TEST_F(SelectTest, PagesOfTwentyEntries) {
    // maxpage is the index of the last page, not a page count: 20 entries fit on page 0, 21 need
    // page 1 and 41 need page 2. An empty tree gives -1.
    struct Case {
        int entries;
        int maxpage;
        int onFirst;
        int onLast;
    } const cases[] = {{20, 0, 20, 20}, {21, 1, 20, 1}, {0, -1, 0, 0}, {40, 1, 20, 20}, {41, 2, 20, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        Dlg* d = open(flatList(c.entries), SelectTag::kHasten);
        EXPECT_EQ(d->m_maxpage(), c.maxpage);
        EXPECT_EQ(filled(d), c.onFirst);
        if (c.entries) {
            EXPECT_EQ(tags(d).first(), 1);
        }
        // Four presses are more than the two steps that 41 entries, the longest list here, allow.
        for (int i = 0; i < 4; ++i) press(d, Next); // never past the last page
        // For the empty tree maxpage is -1, but the current page still stands at 0.
        EXPECT_EQ(d->m_page(), qMax(0, c.maxpage));
        EXPECT_EQ(filled(d), c.onLast);
        if (c.entries) {
            // Tags go on counting across pages: with 41 entries, page 2 starts at 2 * 20 + 1 = 41.
            EXPECT_EQ(tags(d).first(), d->m_page() * 20 + 1);
        }
        for (int i = 0; i < 4; ++i) press(d, Prev);
        EXPECT_EQ(d->m_page(), 0);
        EXPECT_TRUE(owner.answers.isEmpty());
        delete d;
    }
}

TEST_F(SelectTest, LevelsAreEnteredAndLeft) {
    auto t = std::make_shared<NSATreeClass>();
    const int hall = t->AddItem(QStringLiteral("R1"), QStringLiteral("大厅"), QString());
    for (int i = 1; i <= 40; ++i) t->AddChild(hall, QStringLiteral("A%1").arg(i), QStringLiteral("A%1").arg(i), "1");
    // Parent 0 is the root, so this is a second top-level entry beside the hall. The hall has
    // index 1, its children 2 to 41, and this one 42.
    const int rooms = t->AddChild(0, QStringLiteral("R2"), QStringLiteral("包间"), QString());
    t->AddChild(rooms, QStringLiteral("B1"), QStringLiteral("牡丹"), "6");
    Dlg* d = open(t, SelectTag::kOpenDesk);
    EXPECT_EQ(filled(d), 2);
    EXPECT_EQ(d->m_maxpage(), 0);

    tapEntry(d, 1);
    EXPECT_EQ(d->m_parent(), hall);
    EXPECT_EQ(d->m_maxpage(), 1) << "exactly 40 children: pages 0 and 1";
    EXPECT_EQ(d->m_pos(), 0) << "entering a level chooses nothing";
    press(d, Next);
    press(d, Next);
    EXPECT_EQ(d->m_page(), 1);
    // The hall's children directly follow it, so page 1 opens with the 21st child at index 1 + 21
    // = 22.
    EXPECT_EQ(tags(d).first(), hall + 21);

    press(d, Up);
    EXPECT_EQ(d->m_parent(), 0);
    EXPECT_EQ(d->m_page(), 0);
    tapEntry(d, 2);
    EXPECT_EQ(filled(d), 1);
    tapEntry(d, 20); // an emptied button: back to the top level
    EXPECT_EQ(d->m_parent(), 0);
    EXPECT_EQ(filled(d), 2);

    // The same key that left a level before now cancels, because the dialog already stands at the
    // top level.
    press(d, Up);
    EXPECT_EQ(owner.answers, QStringList{QStringLiteral("cancel")});
}

TEST_F(SelectTest, SingleSelectMarksTheChosenEntryOnly) {
    auto t = flatList(5);
    // A mark set before the dialog opens: the first tap in single-select has to clear it as well
    // as set its own.
    t->m_uint[4] = 1;
    Dlg* d = open(t, SelectTag::kReturn);
    tapEntry(d, 2);
    EXPECT_EQ(d->m_pos(), 2);
    EXPECT_EQ(marks(*t), (QList<int>{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(d->choiceText(), QStringLiteral("项2"));
    tapEntry(d, 3);
    EXPECT_EQ(marks(*t), (QList<int>{0, 0, 0, 1, 0, 0}));
    tapEntry(d, 3); // a second tap unmarks, the position stays
    EXPECT_EQ(marks(*t), (QList<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d->m_pos(), 3);
    EXPECT_EQ(text(d, 3), QStringLiteral("项3")) << "single-select buttons show no mark";
    // OK still reports entry 3 although its mark is gone, so an owner of a single-select dialog
    // learns the choice from the position, not from the marks.
    press(d, Ok);
    EXPECT_EQ(owner.answers, QStringList{QStringLiteral("ok")});
    EXPECT_EQ(d->m_pos(), 3);
}

TEST_F(SelectTest, TableOpenDialogLeavesMarksAlone) {
    auto t = flatList(3);
    // With the table-open tag the choice lives in the position alone. This earlier mark must
    // survive both taps, and the tapped entries must gain none.
    t->m_uint[1] = 1;
    Dlg* d = open(t, SelectTag::kOpenDesk);
    tapEntry(d, 3);
    tapEntry(d, 2);
    EXPECT_EQ(marks(*t), (QList<int>{0, 1, 0, 0}));
    EXPECT_EQ(d->m_pos(), 2);
    EXPECT_EQ(d->choiceText(), QStringLiteral("项2"));
}

TEST_F(SelectTest, OkWithoutAnyTapReportsNoEntry) {
    Dlg* d = open(flatList(3), SelectTag::kGift);
    press(d, Ok);
    EXPECT_EQ(owner.answers, QStringList{QStringLiteral("ok")});
    // Position 0 is the root's index, which no button carries, so it can stand for "nothing
    // chosen".
    EXPECT_EQ(d->m_pos(), 0);
    EXPECT_EQ(d->m_writeText(), QStringLiteral(""));
}

TEST_F(SelectTest, MultiSelectTogglesMarksAndTheirLook) {
    auto t = flatList(4);
    // m_str2 is shown as a second line under the name; the stars of a marked entry go round the
    // name and leave this line alone.
    t->m_str2[2] = QStringLiteral("微辣");
    t->m_uint[4] = 1;
    Dlg* d = open(t, SelectTag::kTastes, true, QStringLiteral("少盐"));
    EXPECT_EQ(text(d, 4), QStringLiteral("* 项4 *"));
    EXPECT_EQ(d->choiceText(), QStringLiteral("项4 少盐"));

    tapEntry(d, 2);
    EXPECT_EQ(t->m_uint[2], 1);
    EXPECT_EQ(text(d, 2), QStringLiteral("* 项2 *\n微辣"));
    // Marked names are joined without a gap in tree order, not in the order of marking: 项4 was
    // marked first and still comes second. The free text follows after one space.
    EXPECT_EQ(d->choiceText(), QStringLiteral("项2项4 少盐"));
    tapEntry(d, 2);
    // Taking a mark back writes -1, not 0, so code that reads marks has to compare with 1; a test
    // for non-zero would count this entry as chosen.
    EXPECT_EQ(t->m_uint[2], -1);
    EXPECT_EQ(text(d, 2), QStringLiteral("项2\n微辣"));
    tapEntry(d, 2);
    EXPECT_EQ(t->m_uint[2], 1);
    tapEntry(d, 1);
    EXPECT_EQ(marks(*t), (QList<int>{0, 1, 1, 0, 1})) << "other marks stay";
    press(d, Ok);
    EXPECT_EQ(d->m_writeText(), QStringLiteral("少盐"));
}

TEST_F(SelectTest, TableStatesChooseTheEntryImage) {
    struct Case {
        const char* state;
        const char* image; // nullptr: the image the button had
    } const cases[] = {
        {"6", "1-18.png"}, {"7", "1-19.png"}, {"4", "1-19.png"}, {"5", "1-20.png"}, {"1", ""},
        {"", ""},          {"离线新建", ""},  {"新建", ""},      {"9", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        auto t = std::make_shared<NSATreeClass>();
        // Twenty entries in state 5 fill page 0, so the entry under test stands alone on page 1.
        // Its button has shown 1-20.png by then, which makes a picture left in place visible.
        for (int i = 0; i < 20; ++i) t->AddItem(QStringLiteral("p%1").arg(i), QStringLiteral("甲"), "5");
        t->AddItem(QStringLiteral("x"), QStringLiteral("乙"), QString::fromUtf8(c.state));
        Dlg* d = open(t, SelectTag::kOpenDesk);
        press(d, Next);
        VirtualButton* b = d->m_bt(0);
        // State 9 has no picture of its own and leaves the button's last one, 1-20.png. An empty
        // name in the table means that the picture is removed.
        const QString expected = c.image ? QString::fromUtf8(c.image) : QStringLiteral("1-20.png");
        EXPECT_EQ(b->upImageView(), expected);
        EXPECT_EQ(b->imageView() && b->imageView()->hasImage(), !expected.isEmpty());
        EXPECT_EQ(d->m_bt(1)->upImageView(), QString()) << "an emptied button shows nothing";
        EXPECT_FALSE(d->m_bt(1)->ladel());
        delete d;
    }
}

// An open table's tile shows its guests and its amount whole, in both
// orientations, up to the thirteen whole digits a bill holds: smaller, and
// broken after a group of thousands when one line cannot hold it. Offline
// tables show the amount alone ("¥…" in English).
TEST_F(SelectTest, ATablesTileShowsItsWholeAmount) {
    auto tables = std::make_shared<NSATreeClass>();
    const char* seconds[] = {"2人 200048.01元",          "12人 999999.99元",     "4人 128元",
                             "6人",                      "3人 1234567.89元",     "8人 20004800.5元",
                             "99人 123456789012.34元",   "9999人 9999999999999.99元", "¥9999999999999.99",
                             "1000人 1000000000000元"};
    for (const char* second : seconds) {
        // m_length counts the root too, so before the call it is already the index the new entry
        // will get: the first is named A01 and lands on button 1.
        const int k = tables->AddItem(QStringLiteral("t%1").arg(tables->m_length),
                                      QStringLiteral("A%1").arg(tables->m_length, 2, 10, QLatin1Char('0')), "6");
        tables->m_str2[k] = QString::fromUtf8(second);
    }
    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        stand(landscape);
        Dlg* d = open(tables, SelectTag::kOpenDesk);
        d->m_title()->setText(QStringLiteral("请选择桌台"));
        settle();
        for (int n = 1; n <= int(std::size(seconds)); ++n) {
            const QString second = QString::fromUtf8(seconds[n - 1]);
            SCOPED_TRACE(qPrintable(second));
            // The label is read through TextFit::Shown because the test needs the lines as laid
            // out and the font chosen for them, not the raw text.
            auto* shown = dynamic_cast<TextFit::Shown*>(d->m_bt(n - 1)->ladel());
            ASSERT_TRUE(shown);
            const TextFit::Fitted f = shown->shownTexts().constFirst();
            QStringList lines;
            for (const TextFit::Line& l : f.lines) lines << l.text;
            const QString joined = lines.join(QLatin1Char('|'));
            EXPECT_FALSE(f.cut) << qPrintable(joined);
            EXPECT_EQ(lines.value(0), QStringLiteral("A%1").arg(n, 2, 10, QLatin1Char('0')));
            // Below the name every character of the second line, in order;
            // a broken amount ends its first part in a group's comma.
            QString rest = lines.mid(1).join(QLatin1Char(' '));
            EXPECT_EQ(rest.remove(QLatin1Char(',')).remove(QLatin1Char(' ')), QString(second).remove(QLatin1Char(' ')))
                << qPrintable(joined);
            // The part after the last space is the amount. A text without a space, such as 6人, is
            // taken whole.
            const QString amount = second.section(QLatin1Char(' '), -1);
            // The amount counts as broken when it stands neither on a line of its own nor on one
            // line together with the guests.
            const bool broken = !lines.contains(amount) && !lines.contains(second);
            if (broken) {
                // A broken amount needs at least three lines: the name and two parts.
                EXPECT_TRUE(lines.size() >= 3 && lines[lines.size() - 2].endsWith(QLatin1Char(',')))
                    << qPrintable(joined);
                // Digits before the decimal point on the last line: three or more means that no
                // group of thousands was split. A last line of 999.99元 would give 999 and pass.
                EXPECT_GE(lines.constLast().section(QLatin1Char('.'), 0, 0).remove(QRegularExpression(QStringLiteral("\\D"))).size(), 3)
                    << qPrintable(joined);
            }
            // Small, but not past what a waiter reads.
            EXPECT_GE(f.font.pixelSize(), 8) << qPrintable(joined);
            // Up to six characters before the point, as in 200048.01元, must keep a larger font;
            // 1234567.89元 has seven and may shrink further.
            if (amount.section(QLatin1Char('.'), 0, 0).size() <= 6) {
                EXPECT_GE(f.font.pixelSize(), 11) << qPrintable(joined);
            }
        }
        layoutcheck::expectTidy(d, landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        shot(QStringLiteral("select-amounts"), d, aboveMiddle(QSize(508, 363)));
        delete d;
    }
}

TEST_F(SelectTest, SearchByNameOrInitials) {
    // The search cases below rest on these initials, so a wrong letter shows up here first and not
    // as a missing search result.
    for (const char* check : {"中华", "张浩", "煮河粉"}) {
        const QString name = QString::fromUtf8(check);
        EXPECT_EQ(QChar(pinyinFirstLetter(name[0].unicode())), QLatin1Char('z')) << check;
        EXPECT_EQ(QChar(pinyinFirstLetter(name[1].unicode())), QLatin1Char('h')) << check;
    }
    auto t = std::make_shared<NSATreeClass>();
    const int hall = t->AddItem(QStringLiteral("H"), QStringLiteral("竹海厅"), QString()); // has children
    for (const char* name : {"中华", "红烧肉", "张浩", "zhou", "ZHOU", "煮河粉"})
        t->AddChild(hall, QStringLiteral("k"), QString::fromUtf8(name), "1");
    t->AddChild(0, QStringLiteral("t"), QStringLiteral("炸虾"), "1");

    // Lower-case input finds zhou but not ZHOU, while upper-case input finds both, and the
    // initials of Chinese names match in either case. 竹海厅 would fit zh as well but is left out
    // because it has children.
    struct Case {
        const char* typed;
        QStringList names;
    } const cases[] = {
        {"zh", {"中华", "张浩", "zhou", "煮河粉"}},
        {"ZH", {"中华", "张浩", "zhou", "ZHOU", "煮河粉"}},
        {"红", {"红烧肉"}},
        {"zx", {"炸虾"}},
        {"q", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Dlg* d = open(t, SelectTag::kWaiter);
        press(d, Write);
        type(d, QString::fromUtf8(c.typed));
        QStringList shown;
        // Names are gathered in button order, so the comparison also checks that results keep the
        // order of the tree.
        for (int n = 1; n <= 20; ++n)
            if (d->m_bt(n - 1)->m_tag()) shown << text(d, n);
        EXPECT_EQ(shown, c.names);
        EXPECT_FALSE(shown.contains(QStringLiteral("竹海厅"))) << "entries with children never match";
        delete d;
    }
}

TEST_F(SelectTest, SearchShowsAtMostTwentyResults) {
    auto t = std::make_shared<NSATreeClass>();
    for (int i = 1; i <= 30; ++i) t->AddItem(QStringLiteral("c%1").arg(i), QStringLiteral("中华%1").arg(i), "1");
    Dlg* d = open(t, SelectTag::kTastes, true);
    press(d, Write);
    type(d, QStringLiteral("zh"));
    // The result tree holds the 30 matches plus its root. The limit of twenty applies to the
    // buttons, not to the search.
    EXPECT_EQ(d->m_searchTree()->m_length, 31);
    EXPECT_EQ(filled(d), 20);
    EXPECT_EQ(tags(d).last(), 20) << "buttons carry result indexes";
}

TEST_F(SelectTest, ResultTapAnswersTheEntryOfTheOwnersTree) {
    // Offline tables have no code; the search results are numbered apart
    // from the tree, and the answer must still name the tapped table.
    auto t = std::make_shared<NSATreeClass>();
    t->AddItem(QString(), QStringLiteral("离线点菜"), QStringLiteral("新建"));
    for (int i = 1; i <= 25; ++i) t->AddItem(QStringLiteral("%1").arg(100 + i), QStringLiteral("桌%1").arg(i), "1");
    // The first offline table has index 1 and the 25 coded ones 2 to 26, so this one is 27. Among
    // the results for lx it is number 2, and an answer of 2 would name the first coded table.
    const int offline2 = t->AddItem(QString(), QStringLiteral("离线2"), QStringLiteral("离线新建"));
    const int offline3 = t->AddItem(QString(), QStringLiteral("离线3"), QStringLiteral("离线新建"));

    for (int tag : {SelectTag::kOpenDesk, SelectTag::kWaiter}) {
        SCOPED_TRACE(tag);
        Dlg* d = open(t, tag);
        press(d, Write);
        type(d, QStringLiteral("lx"));
        ASSERT_EQ(filled(d), 3);
        tapEntry(d, 2);
        EXPECT_EQ(d->m_pos(), offline2);
        EXPECT_FALSE(d->m_writer()) << "writing ended";
        EXPECT_FALSE(d->m_searchTree());
        EXPECT_EQ(d->m_writeText(), QStringLiteral(""));
        EXPECT_EQ(d->choiceText(), QStringLiteral("离线2"));
        if (tag == SelectTag::kWaiter) {
            EXPECT_EQ(t->m_uint[offline2], 1);
            EXPECT_EQ(t->m_uint[offline3], 0) << "a shared empty code marks nothing else";
            EXPECT_EQ(t->m_uint[0], 0);
        } else {
            EXPECT_EQ(t->m_uint[offline2], 0) << "the table-open dialog changes no mark";
        }
        press(d, Ok);
        EXPECT_EQ(d->m_pos(), offline2);
        // Both rounds use the same tree, so marks are cleared before another dialog opens on it.
        t->ClearAllCheck();
        delete d;
    }
}

TEST_F(SelectTest, PagingDuringASearchEndsTheSearch) {
    auto t = flatList(30);
    Dlg* d = open(t, SelectTag::kWaiter);
    press(d, Write);
    type(d, QStringLiteral("项2")); // 项2, 项20..项29
    ASSERT_EQ(filled(d), 11);
    // One press does two things: it drops the search and moves on from page 0, where the dialog
    // stood before the writing began.
    press(d, Next);
    EXPECT_FALSE(d->m_searchTree());
    EXPECT_FALSE(d->m_writer());
    EXPECT_EQ(d->m_page(), 1);
    tapEntry(d, 3); // the page shown: entry 23
    EXPECT_EQ(d->m_pos(), 23);
    EXPECT_EQ(d->choiceText(), QStringLiteral("项23"));
}

TEST_F(SelectTest, MultiSelectResultTapTogglesTheEntry) {
    auto t = flatList(3);
    t->AddItem(QStringLiteral("c9"), QStringLiteral("中辣"), "1");
    t->AddItem(QStringLiteral("c9"), QStringLiteral("中辣"), "1"); // the same taste twice
    Dlg* d = open(t, SelectTag::kTastes, true);
    press(d, Write);
    type(d, QStringLiteral("zl"));
    ASSERT_EQ(filled(d), 2);
    tapEntry(d, 1);
    // The tap marks the entries at 4 and 5 together because they share the code c9. Empty codes
    // are not matched this way.
    EXPECT_EQ(marks(*t), (QList<int>{0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(text(d, 1), QStringLiteral("* 中辣 *"));
    EXPECT_TRUE(d->m_writer()) << "writing goes on";
    // The first result maps back to index 4 of the owner's tree, past the three entries of
    // flatList.
    EXPECT_EQ(d->m_pos(), 4);
    tapEntry(d, 1);
    EXPECT_EQ(marks(*t), (QList<int>{0, 0, 0, 0, -1, -1}));
    EXPECT_EQ(text(d, 1), QStringLiteral("中辣"));
    press(d, Ok);
    EXPECT_EQ(d->m_writeText(), QStringLiteral("")) << "a tapped result is no typed text";
}

TEST_F(SelectTest, TypedTextReachesTheOwner) {
    // OK while results are shown and nothing was tapped hands the text over.
    Dlg* d = open(flatList(3), SelectTag::kOpenDesk);
    press(d, Write);
    type(d, QStringLiteral("A12"));
    press(d, Ok);
    EXPECT_EQ(owner.answers, QStringList{QStringLiteral("ok")});
    EXPECT_EQ(d->m_writeText(), QStringLiteral("A12"));
    EXPECT_EQ(d->m_pos(), 0);
    delete d;

    // Return ends writing: the table-open dialog shows the typed text.
    d = open(flatList(3), SelectTag::kOpenDesk);
    press(d, Write);
    // Typed with keys, not type, so Return follows at once without waiting for the searches.
    keys(d->m_writer(), QStringLiteral("B7"));
    QTest::keyClick(d->m_writer(), Qt::Key_Return);
    EXPECT_FALSE(d->m_writer());
    EXPECT_EQ(d->m_writeText(), QStringLiteral("B7"));
    EXPECT_EQ(d->choiceText(), QStringLiteral("B7"));
    EXPECT_EQ(filled(d), 3) << "the page is back";
    delete d;

    // The field opens with the preset text; "up" during a search ends writing.
    d = open(flatList(3), SelectTag::kWaiter, false, QStringLiteral("老王"));
    // The leading space is the separator after an empty choice. The table-open dialog above shows
    // its typed text without one.
    EXPECT_EQ(d->choiceText(), QStringLiteral(" 老王"));
    press(d, Write);
    EXPECT_EQ(d->m_writer()->text(), QStringLiteral("老王"));
    EXPECT_EQ(d->m_writer()->placeholderText(), langText("writer"));
    type(d, QStringLiteral("x"));
    press(d, Up);
    EXPECT_FALSE(d->m_writer());
    // The one answer is the ok from the first dialog: the owner is shared by the dialogs of this
    // test and its list is not cleared.
    EXPECT_TRUE(owner.answers.size() == 1) << "up during a search is no cancel";
    EXPECT_EQ(d->m_writeText(), QStringLiteral("老王x"));
    delete d;

    // A touch before anything was typed only ends writing.
    d = open(flatList(3), SelectTag::kWaiter);
    press(d, Write);
    // Entry 1 is on the page under the finger, but this tap must not choose it: the position stays
    // 0.
    tapEntry(d, 1);
    EXPECT_FALSE(d->m_writer());
    EXPECT_EQ(d->m_pos(), 0);
    press(d, Write);
    press(d, Write); // the write key again closes the field
    EXPECT_FALSE(d->m_writer());
}

TEST_F(SelectTest, WriteKeyAndBackgroundByTag) {
    struct Case {
        int tag;
        bool write;
    } const cases[] = {{SelectTag::kTastes, true},       {SelectTag::kWaiter, true},  {SelectTag::kOpenDesk, true},
                       {SelectTag::kMethods, false},     {SelectTag::kHasten, false}, {SelectTag::kChangeDesk, false},
                       {SelectTag::kOutDesk, false},     {SelectTag::kJoinDesk, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Dlg* d = open(flatList(2), c.tag);
        EXPECT_EQ(d->m_btWrite() != nullptr, c.write);
        EXPECT_TRUE(d->im_back()->hasImage());
        const QImage back = d->im_back()->image().toImage();
        const QImage expected(NSServer::resourcePath(c.write ? QStringLiteral("2-13.png") : QStringLiteral("2-14.png")));
        // QImage comparison also looks at the pixel format, so the file is converted to the format
        // of the shown picture first.
        EXPECT_EQ(back, expected.convertToFormat(back.format()));
        // Pressed for every tag: where the key is absent, a tap on its place must open no field.
        press(d, Write);
        EXPECT_EQ(d->m_writer() != nullptr, c.write);
        EXPECT_EQ(d->m_btUp()->ladel()->text(), langText("onback"));
        EXPECT_EQ(d->m_btOK()->ladel()->text(), langText("onok"));
        delete d;
    }
}

TEST_F(SelectTest, PlacedInTheMiddleOfTheOrientation) {
    Dlg* d = open(flatList(2), SelectTag::kHasten);
    // Centred across, but 30 above the middle in height: (1024 - 508) / 2 = 258 and (748 - 363) /
    // 2 - 30 = 162. Portrait gives 130 and 320 - 30 = 290 in the same way.
    EXPECT_EQ(d->geometry(), QRect(258, 162, 508, 363));
    stand(false);
    EXPECT_TRUE(d->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
    EXPECT_EQ(d->geometry(), QRect(130, 290, 508, 363));
}

TEST_F(SelectTest, WithoutATreeNothingIsFilled) {
    Dlg* d = open(nullptr, SelectTag::kHasten);
    // Without a tree the refill answers false, and the taps that follow must leave the position at
    // 0.
    EXPECT_FALSE(d->FlashSelectBtn());
    EXPECT_EQ(filled(d), 0);
    tapEntry(d, 1);
    press(d, Next);
    press(d, Ok);
    EXPECT_EQ(d->m_pos(), 0);
}

TEST_F(SelectTest, Screenshots) {
    auto tables = std::make_shared<NSATreeClass>();
    const int hall = tables->AddItem(QStringLiteral("R1"), QStringLiteral("大厅"), QString());
    const char* states[] = {"6", "1", "7", "1", "5", "6", "4", "1", "1", "6", "1", "5"};
    for (int i = 0; i < 12; ++i)
        tables->AddChild(hall, QStringLiteral("A%1").arg(i + 1), QStringLiteral("A%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                         QString::fromLatin1(states[i]));
    // The hall is index 1 and its tables start at 2, so index 3 is A02 and index 7 is A06.
    tables->m_str2[3] = QStringLiteral("4人");
    tables->m_str2[7] = QStringLiteral("12人");
    tables->AddChild(0, QStringLiteral("R2"), QStringLiteral("牡丹厅"), "6");
    tables->AddChild(0, QString(), QStringLiteral("离线点菜"), QStringLiteral("新建"));

    auto tastes = std::make_shared<NSATreeClass>();
    for (const char* n : {"微辣", "中辣", "特辣", "少盐", "少油", "不要葱", "不要香菜", "加蒜", "去冰", "打包"})
        tastes->AddItem(QStringLiteral("k"), QString::fromUtf8(n), "1");
    // Indexes 2 and 6 are 中辣 and 不要葱, so the picture shows starred and plain entries side by side.
    tastes->m_uint[2] = 1;
    tastes->m_uint[6] = 1;

    for (bool landscape : {true, false}) {
        stand(landscape);
        Dlg* d = open(tables, SelectTag::kOpenDesk);
        d->m_title()->setText(QStringLiteral("请选择桌台"));
        tapEntry(d, 1);
        // The first tap entered the hall, so this one chooses A03 inside it. The table-open dialog
        // sets no mark, and the tree can serve both orientations.
        tapEntry(d, 3);
        settle();
        shot(QStringLiteral("select-tables"), d, aboveMiddle(QSize(508, 363)));
        delete d;

        d = open(tastes, SelectTag::kTastes, true, QStringLiteral("少冰"));
        d->m_title()->setText(langText("dishl51"));
        settle();
        shot(QStringLiteral("select-tastes"), d, aboveMiddle(QSize(508, 363)));
        delete d;

        d = open(tastes, SelectTag::kTastes, true);
        d->m_title()->setText(langText("dishl51"));
        press(d, Write);
        type(d, QStringLiteral("by"));
        // The initials by fit 不要葱 and 不要香菜, and none of the other tastes.
        EXPECT_EQ(filled(d), 2);
        settle();
        shot(QStringLiteral("select-search"), d, aboveMiddle(QSize(508, 363)));
        delete d;
    }
}
