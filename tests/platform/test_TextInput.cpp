/*
 * Drives the input widgets with synthetic mouse and key events inside a shown window and checks
 * what they report through their signals. The field, search bar, switch and segmented control
 * share one rule: a change made by the user emits a signal, while the same kind of change made
 * from code is silent. Window holds the parent widget and turns widget positions into window
 * positions, and FieldLog writes a field's signals down as strings so that their order can be
 * compared. Tests that type through a window show it and click the widget first, because the
 * keyboard follows focus.
 */
#include "SearchBar.h"
#include "SegmentedControl.h"
#include "Switch.h"
#include "TestOutput.h"
#include "TextField.h"
#include "TextView.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct Window {
    QWidget top;
    explicit Window(QSize size = QSize(400, 300)) {
        top.resize(size);
    }
    void show() {
        top.show();
        // Waits for activation and not just for exposure, since Qt gives keyboard focus to widgets
        // of the active window. A timeout is recorded as a failure, yet the test carries on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&top));
    }
    // Needs show() first, because windowHandle() is null until the native window exists.
    void click(QWidget* w, QPoint at = QPoint(-1, -1)) {
        // A negative x stands for the centre of the widget. A 200 by 31 field at (10, 10) has its
        // centre at (99, 15), which becomes (109, 25) in the window.
        if (at.x() < 0) at = w->rect().center();
        // The click goes to the window, so Qt itself picks the widget under the point. Sending it
        // straight to w would skip that choice and make the tests of overlapping widgets
        // meaningless.
        QTest::mouseClick(top.windowHandle(), Qt::LeftButton, {}, w->mapTo(&top, at));
    }
};

// What a field reported, in order.
struct FieldLog {
    QStringList events;
    // The connections capture this, so a log must not be copied or moved after construction: a
    // copy would stay at the events it had.
    explicit FieldLog(TextField* f) {
        QObject::connect(f, &TextField::editingBegan, [this] { events << QStringLiteral("began"); });
        QObject::connect(f, &TextField::editingEnded, [this] { events << QStringLiteral("ended"); });
        QObject::connect(f, &QLineEdit::textEdited, [this](const QString& t) { events << QStringLiteral("edited:") + t; });
        QObject::connect(f, &QLineEdit::returnPressed, [this] { events << QStringLiteral("return"); });
    }
};

} // namespace

TEST(TextField, EditingFollowsTheKeyboard) {
    Window w;
    auto* f = new TextField(&w.top);
    f->setGeometry(10, 10, 200, 31);
    FieldLog log(f);
    w.show();
    w.click(f);
    QTest::keyClicks(f, QStringLiteral("12"));
    QTest::keyClick(f, Qt::Key_Return);
    // textEdited carries the whole text and not the last key, so typing 1 and 2 gives "edited:1"
    // and then "edited:12". No "ended" may follow the return.
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("began"), QStringLiteral("edited:1"), QStringLiteral("edited:12"),
                                       QStringLiteral("return")}));
    EXPECT_TRUE(f->isEditing()) << "the return key alone keeps the keyboard";
    EXPECT_EQ(TextField::editingField(), f);
    f->setText(QStringLiteral("from code"));
    EXPECT_EQ(log.events.size(), 4) << "text set from code reports nothing";
}

// A screen gives up the keyboard and reads what the end callback stored at
// once; that holds whether or not the window is active.
TEST(TextField, ResignEndsEditingBeforeItReturns) {
    for (const bool shown : {true, false}) {
        Window w;
        auto* f = new TextField(&w.top);
        QString stored;
        // Reads the text inside the callback, so the final text must already be in place when
        // editingEnded is emitted.
        QObject::connect(f, &TextField::editingEnded, [&] { stored = f->text(); });
        // In the second round the window stays hidden and cannot be active, so the editing state
        // must hold without Qt's focus events.
        if (shown) w.show();
        f->becomeFirstResponder();
        EXPECT_TRUE(f->isEditing()) << "shown " << shown;
        f->setText(QStringLiteral("no onions"));
        f->resign();
        // No events are processed after resign(), so a callback that was queued instead of called
        // directly would leave stored empty here.
        EXPECT_EQ(stored, QStringLiteral("no onions")) << "shown " << shown;
        EXPECT_FALSE(f->isEditing());
        EXPECT_EQ(TextField::editingField(), nullptr);
        // Resigning a field that is no longer editing must be accepted and leave it without focus.
        f->resign();
        EXPECT_FALSE(f->hasFocus());
    }
}

TEST(TextField, OneFieldEditsAtATime) {
    for (const bool shown : {true, false}) {
        Window w;
        auto* a = new TextField(&w.top);
        auto* b = new TextField(&w.top);
        b->move(0, 40);
        FieldLog la(a), lb(b);
        if (shown) w.show();
        a->becomeFirstResponder();
        // Nobody calls resign() on a: the takeover by b must end a's editing, once, before this
        // call returns.
        b->becomeFirstResponder();
        EXPECT_EQ(la.events, (QStringList{QStringLiteral("began"), QStringLiteral("ended")})) << "shown " << shown;
        EXPECT_EQ(lb.events, QStringList{QStringLiteral("began")});
        EXPECT_EQ(TextField::editingField(), b);
    }
}

TEST(TextField, ClearButtonShowsWhileEditing) {
    Window w;
    auto* f = new TextField(&w.top);
    f->setClearButton(TextField::ClearButton::WhileEditing);
    w.show();
    // Choosing the mode does not show the button by itself; it follows the start and end of
    // editing.
    EXPECT_FALSE(f->isClearButtonEnabled());
    f->becomeFirstResponder();
    EXPECT_TRUE(f->isClearButtonEnabled());
    f->resign();
    EXPECT_FALSE(f->isClearButtonEnabled());
}

TEST(TextField, SecureEntryIsMasked) {
    Window w;
    auto* f = new TextField(&w.top);
    f->setGeometry(10, 10, 200, 31);
    f->setKeyboard(TextField::Keyboard::NumberPad);
    // Set after the keyboard on purpose for the checks below: secure entry has to add its input
    // hints to those of the number pad, not replace them.
    f->setSecureTextEntry(true);
    w.show();
    w.click(f);
    QTest::keyClicks(f, QStringLiteral("4711"));
    EXPECT_EQ(f->text(), QStringLiteral("4711"));
    // text() keeps the real digits while displayText() holds one mask character for each, so
    // "4711" shows as four characters without a 4.
    EXPECT_EQ(f->displayText().size(), 4);
    EXPECT_FALSE(f->displayText().contains(QLatin1Char('4')));
    EXPECT_TRUE(f->inputMethodHints() & Qt::ImhDigitsOnly) << "the number pad stays asked for";
    EXPECT_TRUE(f->inputMethodHints() & Qt::ImhSensitiveData);
    f->setSecureTextEntry(false);
    EXPECT_EQ(f->displayText(), QStringLiteral("4711"));
}

TEST(TextField, FieldTakingNoTouchesLetsThemThrough) {
    Window w;
    auto* beneath = new QPushButton(&w.top);
    beneath->setGeometry(10, 10, 200, 31);
    // Created after the button with the same rectangle, so it lies on top and would normally take
    // the click.
    auto* f = new TextField(&w.top);
    f->setGeometry(10, 10, 200, 31);
    f->setTouchesEnabled(false);
    int clicks = 0;
    QObject::connect(beneath, &QPushButton::clicked, [&] { ++clicks; });
    FieldLog log(f);
    w.show();
    w.click(f);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.events.isEmpty());
    f->setTouchesEnabled(true);
    w.click(f);
    EXPECT_EQ(log.events, QStringList{QStringLiteral("began")});
}

TEST(SearchBar, ReportsTheUsersTypingOnly) {
    Window w;
    auto* bar = new SearchBar(&w.top);
    bar->setGeometry(0, 0, 400, 44);
    QStringList changes;
    int searches = 0;
    QObject::connect(bar, &SearchBar::textChanged, [&](const QString& t) { changes << t; });
    QObject::connect(bar, &SearchBar::searchButtonClicked, [&] { ++searches; });
    w.show();

    bar->setText(QStringLiteral("set by code"));
    EXPECT_TRUE(changes.isEmpty());
    // Back to empty, so that the first typed letter reports "a" and not the earlier text with an
    // "a" behind it.
    bar->setText(QString());

    w.click(bar->field());
    QTest::keyClicks(bar->field(), QStringLiteral("ab"));
    QTest::keyClick(bar->field(), Qt::Key_Backspace);
    QTest::keyClick(bar->field(), Qt::Key_Backspace);
    // Two letters and two backspaces make four reports, the last one empty; a null QString
    // compares equal to an empty one.
    EXPECT_EQ(changes, (QStringList{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("a"), QString()}));

    QTest::keyClick(bar->field(), Qt::Key_Return);
    w.click(bar->searchButton());
    // The return key and the search button both count as a search, and neither adds a text change.
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(changes.size(), 4);
}

TEST(Switch, UserFlipReportsAndCodeIsSilent) {
    Window w;
    auto* s = new Switch(&w.top);
    s->setGeometry(10, 10, 94, 27);
    QList<bool> values;
    QObject::connect(s, &Switch::valueChanged, [&](bool on) { values << on; });
    w.show();
    s->setOn(true);
    EXPECT_TRUE(s->isOn());
    EXPECT_TRUE(values.isEmpty());
    w.click(s);
    w.click(s);
    // The switch was turned on silently, so the first click reports false and the second true.
    EXPECT_EQ(values, (QList<bool>{false, true}));
    EXPECT_TRUE(s->isOn());
}

TEST(SegmentedControl, ChoosingAnotherSegmentReports) {
    Window w;
    auto* c = new SegmentedControl({QStringLiteral("Lunch"), QStringLiteral("Dinner"), QStringLiteral("Bar")}, &w.top);
    c->setGeometry(10, 10, 300, 31);
    QList<int> values;
    QObject::connect(c, &SegmentedControl::valueChanged, [&](int i) { values << i; });
    w.show();
    EXPECT_EQ(c->selectedIndex(), -1);
    c->setSelectedIndex(0);
    EXPECT_TRUE(values.isEmpty());
    // segmentRect() is in the control's own coordinates, which click() maps to the window.
    w.click(c, c->segmentRect(2).center());
    w.click(c, c->segmentRect(2).center());
    EXPECT_EQ(values, QList<int>{2}) << "the selected segment again reports nothing";
    EXPECT_EQ(c->selectedIndex(), 2);

    // Pressed on one segment, lifted on another: nothing chosen.
    QTest::mousePress(w.top.windowHandle(), Qt::LeftButton, {}, c->mapTo(&w.top, c->segmentRect(0).center()));
    QTest::mouseRelease(w.top.windowHandle(), Qt::LeftButton, {}, c->mapTo(&w.top, c->segmentRect(1).center()));
    EXPECT_EQ(c->selectedIndex(), 2);

    c->setTitles({QStringLiteral("Only")});
    // New titles drop the old selection; index 2 is not clamped to the one segment left.
    EXPECT_EQ(c->selectedIndex(), -1);
    c->setTitles({});
    EXPECT_EQ(c->count(), 0);
    c->setSelectedIndex(0);
    EXPECT_EQ(c->selectedIndex(), -1) << "no segments, no selection";
    w.click(c);
    // The list still holds just the one user choice, so neither the reset by setTitles() nor a
    // click on a control without segments reported anything.
    EXPECT_EQ(values, QList<int>{2});
}

// Lays the widgets out in typical states and saves a picture. The test fails if the file cannot be
// saved; the look itself is not compared with anything.
TEST(TextInput, Screenshot) {
    Window w(QSize(720, 420));
    w.top.setStyleSheet(QStringLiteral("QWidget#panel { background: #eef0f4; } QLabel { color: #3a4250; font-size: 15px; }"));
    // The style sheet's #panel selector matches by object name, so without this line the
    // background rule would not apply.
    w.top.setObjectName(QStringLiteral("panel"));
    auto* bar = new SearchBar(&w.top);
    bar->setGeometry(0, 0, 720, 44);
    bar->setPlaceholderText(QStringLiteral("Search"));
    bar->setText(QStringLiteral("BEEF"));
    // Adds just the caption on the left; the control of the row is placed by hand at about the
    // same y.
    auto row = [&](int y, const QString& caption) {
        auto* l = new QLabel(caption, &w.top);
        l->setGeometry(30, y, 300, 31);
    };
    row(70, QStringLiteral("Server address"));
    auto* ip = new TextField(&w.top);
    ip->setGeometry(500, 70, 170, 31);
    ip->setAlignment(Qt::AlignCenter);
    ip->setBorder(TextField::Border::RoundedRect);
    ip->setClearButton(TextField::ClearButton::WhileEditing);
    ip->setText(QStringLiteral("192.168.1.20"));
    row(120, QStringLiteral("Password"));
    auto* pw = new TextField(&w.top);
    pw->setGeometry(500, 120, 170, 31);
    pw->setAlignment(Qt::AlignCenter);
    pw->setBorder(TextField::Border::RoundedRect);
    pw->setSecureTextEntry(true);
    pw->setText(QStringLiteral("123456"));
    row(170, QStringLiteral("Placeholder"));
    auto* empty = new TextField(&w.top);
    empty->setGeometry(500, 170, 170, 31);
    empty->setAlignment(Qt::AlignCenter);
    empty->setBorder(TextField::Border::RoundedRect);
    empty->setPlaceholderText(QStringLiteral("Table name"));
    row(220, QStringLiteral("Rotation allowed"));
    auto* on = new Switch(&w.top);
    on->setGeometry(576, 222, 94, 27);
    on->setOn(true);
    row(265, QStringLiteral("Show total"));
    auto* off = new Switch(&w.top);
    off->setGeometry(576, 267, 94, 27);
    row(310, QStringLiteral("Menu"));
    auto* seg = new SegmentedControl({QStringLiteral("Lunch"), QStringLiteral("Dinner"), QStringLiteral("Bar")}, &w.top);
    seg->setGeometry(450, 310, 220, 31);
    seg->setSelectedIndex(1);
    auto* tv = new TextView(&w.top);
    tv->setGeometry(30, 355, 660, 50);
    tv->setTextColor(QColor(86, 100, 139));
    tv->setText(QStringLiteral("A read-only text view wraps longer text at its width and shows it on a clear "
                               "background, with no frame around it."));
    w.show();
    // Comes after show() so that the picture has one field in its editing state, with its clear
    // button.
    ip->becomeFirstResponder();
    EXPECT_TRUE(w.top.grab().save(testutil::screenshotDir() + QStringLiteral("/platform-textinput.png")));
}

TEST(TextView, ReadOnlyUnlessMadeEditable) {
    Window w;
    auto* tv = new TextView(&w.top);
    tv->setGeometry(0, 0, 200, 100);
    // The tags must come back from text() unchanged, which shows that the view does not read the
    // string as rich text.
    tv->setText(QStringLiteral("<b>plain</b>"));
    w.show();
    w.click(tv);
    QTest::keyClicks(tv, QStringLiteral("x"));
    EXPECT_EQ(tv->text(), QStringLiteral("<b>plain</b>")) << "shown as it stands, not typed into";
    tv->setEditable(true);
    QTest::keyClicks(tv, QStringLiteral("x"));
    // Checks for a difference and not for an exact result, because the letter goes in wherever the
    // earlier click left the cursor.
    EXPECT_NE(tv->text(), QStringLiteral("<b>plain</b>"));
}
