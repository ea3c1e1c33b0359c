// Ordering straight from the dish buttons of a skinned form, as the button
// dispatch drives it (a press, and "+1份"/"-1份" when the table already
// holds the dish), and the order marks the form draws afterwards.

#include "LanguageText.h"
#include "SkinTest.h"

#include "AlertView.h"
#include "Animator.h"
#include "OrvexPadForIpadAppDelegate.h"
#include "ScreenSize.h"
#include "InterfaceOrientation.h"
#include "SkinConstants.h"
#include "SwitchViewController.h"
#include "TextUtil.h"
#include "ToastPresenter.h"
#include "UICaipViewController.h"
#include "UIQuickCaipViewController.h"
#include "UISelectBomViewController.h"
#include "VirtualButton.h"

#include <QLabel>
#include <functional>

namespace {

// Each test gets a whole application built on one skin and one menu. A press goes through the
// form's onFunc(), the same entry the dispatch uses, and its effect is then read from the table's
// dish list, the deleted list, the toast, the open panels and the marks on the buttons. Both lists
// hang off NSServer and not off the delegate, so SetUp empties them for every test.
class QuickOrder : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        // These sizes outlive a single test, so they are zeroed here and again in TearDown;
        // otherwise one test's screen size could reach the next.
        s_width = s_height = 0;
        NSServer::setWifiCheck([] { return false; });
        // The buttons differ on purpose. Button9 and Button10 name the same dish with and without
        // parentheses, Button11 repeats 702 but has no caption, and CheckList is the place the
        // flying pictures head for. Rect holds left, top, right and bottom, so 40,100,340,200 is a
        // button 300 wide and 100 high.
        writeSkin(QStringLiteral("INTERFACE.XML"), doc(QStringLiteral(
            "<FormCnt>1</FormCnt><Form1>"
            "<Button1><Func>CheckList</Func><Text>已点菜品</Text><Rect>600,880,760,960</Rect></Button1>"
            "<Button2><Func>RunF(101)</Func><Text>/CAIPNAME 101]</Text><Rect>40,100,340,200</Rect></Button2>"
            "<Button3><Func>RunF(702)</Func><Text>/CAIPNAME 702]</Text><Rect>400,100,700,200</Rect></Button3>"
            "<Button4><Func>RunF(801)</Func><Rect>40,240,340,340</Rect></Button4>"
            "<Button5><Func>RunF(802)</Func><Rect>400,240,700,340</Rect></Button5>"
            "<Button6><Func>RunF(803)</Func><Rect>40,380,340,480</Rect></Button6>"
            "<Button7><Func>RunF(201)</Func><Rect>400,380,700,480</Rect></Button7>"
            "<Button8><Func>RunF(301)</Func><Rect>40,520,340,620</Rect></Button8>"
            "<Button9><Func>RunF(4001)</Func><Rect>400,520,700,620</Rect></Button9>"
            "<Button10><Func>RunF 4001</Func><Rect>40,660,340,760</Rect></Button10>"
            "<Button11><Func>RunF(702)</Func><Rect>400,660,700,760</Rect></Button11>"
            "</Form1>")));
        // Port 0 lets the system choose a free port, so tests running side by side do not compete
        // for one.
        delegate = std::make_unique<OrvexPadForIpadAppDelegate>(
            docPath(), OrvexPadForIpadAppDelegate::ListenerAt{QStringLiteral("127.0.0.1"), 0});
        // Captions such as "/CAIPNAME 101]" are filled in from the menu, so the menu has to be in
        // place before the launch leads to the forms being built.
        NSServer::setCaipDB(menu());
        delegate->didFinishLaunching();
        root()->orientation().firstAutorotate();
        settle();
        // Alerts left over from the launch have to go: the tests go through every open alert, and
        // the table of cases would take a leftover one for the sold-out message.
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        // The helpers dereference home() and form() unchecked. A fatal failure here makes
        // GoogleTest skip the test body, so they are not reached with null.
        ASSERT_TRUE(home() && form());
        desk()->m_DishList.clear();
        NSServer::getRubbishs()->clear();
    }
    void TearDown() override {
        // Alerts are dismissed while the application still exists, then the delegate goes, and
        // settle() lets pending events run before the base fixture takes down its own part.
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        delegate.reset();
        settle();
        s_width = s_height = 0;
        SkinTest::TearDown();
    }

    // The fixture menu and: 802 a set with a group to choose from, 803 a
    // fixed set, 201 a dish that needs a cooking method, 301 one served per
    // guest ("位").
    static std::shared_ptr<NSCaipDBClass> menu() {
        auto db = makeMenu();
        // The added dishes go into the fourth root category, so makeMenu() must supply at least
        // four.
        const CplbTreePtr c4 = db->rootCplbTrees.at(3);
        // The defaults are filled in before `set` runs, so a dish can override them: 301 turns the
        // unit 份 into 位. The same object is then put into both the category and the menu's full
        // list, so both show one state.
        auto dish = [&](const QString& id, const QString& name, const std::function<void(NSCaipClass&)>& set) {
            auto c = std::make_shared<NSCaipClass>();
            c->m_strID = id;
            c->m_strName = name;
            c->m_strPrice = QStringLiteral("58");
            c->m_strDanw = QStringLiteral("份");
            c->m_strCategory = c4->categoryId();
            set(*c);
            c4->caips << c;
            db->m_CaipArray << c;
        };
        dish(QStringLiteral("802"), QStringLiteral("自选套餐"), [](NSCaipClass& c) { c.m_bisSet = 1; });
        dish(QStringLiteral("803"), QStringLiteral("定额套餐"), [](NSCaipClass& c) { c.m_bisSet = 1; c.m_bFixedSet = 1; });
        dish(QStringLiteral("201"), QStringLiteral("清蒸鲈鱼"), [](NSCaipClass& c) { c.m_iMustzuof = 1; });
        dish(QStringLiteral("301"), QStringLiteral("位上燕窝"), [](NSCaipClass& c) { c.m_strDanw = QStringLiteral("位"); });
        // The row ties this group to set 802 through m_str1 and lists 4001 and 4002 as its choices
        // in m_str2. It is this row that makes 802 a set with something to choose; 803 reaches the
        // same panel through m_bFixedSet instead.
        const int row = db->m_Bom->AddItem(QStringLiteral("1"), QStringLiteral("主菜"), QString());
        db->m_Bom->m_str1[row] = QStringLiteral("802");
        db->m_Bom->m_str2[row] = QStringLiteral("4001,;4002,;");
        return db;
    }

    SwitchViewController* root() const { return delegate->switchViewController(); }
    UIWelcomeViewController* home() const { return root()->welcomeViewController(); }
    VirtualForm* form() const { return home()->nowForm(); }
    static DeskPtr desk() { return NSServer::getNowDesk(); }

    // Compares the whole function text and returns the first match in form order, so "RunF(702)"
    // gives Button3 and not the later Button11. Null when no button has the function.
    VirtualButton* button(const QString& func) const {
        for (const auto& b : form()->virtualButtons())
            if (b->func() == func) return b.get();
        return nullptr;
    }
    // A press on the dish button; `answer` answers the add-or-remove question
    // when it comes (1 "+1份", 2 "-1份").
    void press(const QString& func, int answer = 1) {
        VirtualButton* b = button(func);
        // A failed ASSERT in a helper returns from the helper only; the calling test goes on with
        // its next statement.
        ASSERT_TRUE(b) << func.toStdString();
        form()->onFunc(b, home());
        settle();
        // Only the add-or-remove question is answered. Other alerts, such as the sold-out message
        // with tag 0, stay open for the test to examine.
        for (AlertView* a : AlertView::openAlerts())
            if (a->tag() == SkinConstants::kDishQuestionTag) a->pressButton(answer);
        settle();
    }
    QString toast() const {
        auto* shown = root()->toast().messageViewController();
        // No toast and a toast without text both read as empty, so an expected "" means that
        // nothing was said.
        return shown ? shown->message() : QString();
    }
    // "id x quantity", with "@link" for set lines and their components.
    static QString describe(const QList<DishPtr>& lines) {
        QStringList out;
        for (const DishPtr& d : lines) {
            QString s = d->m_strCaipID() + QLatin1Char('x') + TextUtil::fmtNum(d->m_fQuantity);
            // The link is written only for lines with m_bisExp, so a plain 101 with quantity 2
            // reads "101x2", while a set at index 0 and its component read "801x1@0 101x1@0".
            if (d->m_bisExp) s += QLatin1Char('@') + QString::number(d->m_parentpos);
            out << s;
        }
        return out.join(QLatin1Char(' '));
    }
    static DishPtr line(const QString& id, float quantity, bool set = false, bool component = false) {
        auto d = std::make_shared<NSDishClass>();
        d->setM_strCaipID(id);
        // The name is the id itself, so a message quoting “101” took its text from the line, and
        // one showing a real dish name took it from elsewhere.
        d->m_strCaipName = id;
        d->m_fQuantity = quantity;
        d->m_iState = NSDishClass::kStateNew;
        d->m_bisSet = set;
        // A set and its components both carry m_bisExp; m_bisSet alone tells the set's own line
        // from the lines below it.
        d->m_bisExp = set || component;
        return d;
    }
    // A line whose send was never confirmed: it keeps the uid it went with.
    static DishPtr unconfirmed(const QString& id, float quantity) {
        DishPtr d = line(id, quantity);
        // The state remains kStateNew, as on a line never sent, so the uid is the only thing that
        // marks this line as already sent.
        d->m_struid = QStringLiteral("7");
        return d;
    }
    // The business set 801 holding 红烧肉 101, then what follows.
    static void setWithComponent(QList<DishPtr>& list) {
        // A component belongs to the set line before it, so the order of the two matters. Neither
        // has a parent position yet; RenumberParentPos() supplies it once the list is complete.
        list << line(QStringLiteral("801"), 1, true) << line(QStringLiteral("101"), 1, false, true);
    }
    QString badgeText(const QString& func) const {
        VirtualButton* b = button(func);
        QWidget* badge = b ? b->quickCaipView() : nullptr;
        // A missing button, a missing badge and a missing label all come back as an empty string.
        auto* label = badge ? badge->findChild<QLabel*>(QString::fromUtf8(SkinConstants::kBadgeLabelName)) : nullptr;
        return label ? label->text() : QString();
    }

    // Owns the application. The pointers that root(), home() and form() hand out are valid only
    // until TearDown resets it.
    std::unique_ptr<OrvexPadForIpadAppDelegate> delegate;
};

} // namespace

// Every case takes the same path: empty the shared state, prepare the two lists, press, then
// compare both lists, the toast, whatever opened, and whether the table was saved. The last part
// of the loop closes the panels, because all cases share one application.
TEST_F(QuickOrder, DishButtonsChangeTheTableAsAWaiterExpects) {
    struct Case {
        const char* name;
        std::function<void(QList<DishPtr>& table, QList<DishPtr>& deleted)> before;
        QList<QPair<const char*, int>> presses; // function and the answer to the question
        const char* table;
        const char* deleted;
        const char* toast;
        // The default lets a case that opens nothing leave this field out.
        const char* opened = ""; // "bom:<id>", "quick:<id>", "detail:<id>", "soldout"
    };
    // As on the menu: a set's dish is taken off in the order list only.
    const QByteArray componentToast = langText("selectcaip6").toUtf8();
    // The cases keep bare pointers to their texts, so componentToast has to live as long as this
    // vector.
    const std::vector<Case> cases = {
        {"twice, +1份 the second time", {}, {{"RunF(101)", 1}, {"RunF(101)", 1}}, "101x2", "", ""},
        {"-1份 on 2 leaves 1",
         [](auto& t, auto&) { t << line("101", 2); },
         {{"RunF(101)", 2}},
         "101x1",
         "",
         ""},
        {"-1份 on 1 moves it to the deleted list",
         [](auto& t, auto&) { t << line("101", 1); },
         {{"RunF(101)", 2}},
         "",
         "101x1",
         ""},
        {"of two unsent lines only the first changes",
         [](auto& t, auto&) { t << line("101", 1) << line("4001", 1) << line("101", 3); },
         {{"RunF(101)", 1}},
         "101x2 4001x1 101x3",
         "",
         ""},
        {"taken off and pressed again comes back from the deleted list",
         [](auto&, auto& d) { d << line("101", 1); },
         {{"RunF(101)", 1}},
         "101x1",
         "",
         "从已删除列表还原菜品“101”"},
        {"a set comes back with its own components only",
         [](auto&, auto& d) {
             // Two sets lie one after the other in the deleted list. Restoring the first takes its
             // line and 4001 and stops at the next 801. The restored lines are numbered anew as
             // @0, while those left behind show @-1, as the deleted list is never renumbered here.
             d << line("801", 1, true) << line("4001", 1, false, true) << line("801", 1, true)
               << line("4002", 1, false, true);
         },
         {{"RunF(801)", 1}},
         "801x1@0 4001x1@0",
         "801x1@-1 4002x1@-1",
         "从已删除列表还原菜品“801”"},
        {"a component is passed over in the deleted list",
         [](auto&, auto& d) { d << line("101", 1, false, true); },
         {{"RunF(101)", 1}},
         "101x1",
         "101x1@-1",
         ""},
        {"taking off a set of 1 takes its components",
         [](auto& t, auto&) {
             // With 4001 in front, the set stands at index 1 and both its lines link to 1. Taking
             // the set off leaves "4001x1", and the deleted lines keep their old link, "801x1@1
             // 101x1@1".
             t << line("4001", 1);
             setWithComponent(t);
         },
         {{"RunF(801)", 2}},
         "4001x1",
         "801x1@1 101x1@1",
         ""},
        {"a component is never taken off",
         [](auto& t, auto&) { setWithComponent(t); },
         {{"RunF(101)", 2}},
         "801x1@0 101x1@0",
         "",
         componentToast.constData()},
        {"+1份 never goes into a set's component",
         [](auto& t, auto&) { setWithComponent(t); },
         {{"RunF(101)", 1}},
         "801x1@0 101x1@0 101x1",
         "",
         ""},
        {"+1份 never goes into a line sent without a confirmation",
         [](auto& t, auto&) { t << unconfirmed("101", 1); },
         {{"RunF(101)", 1}},
         "101x1 101x1",
         "",
         ""},
        {"-1份 leaves a line sent without a confirmation as it went",
         [](auto& t, auto&) { t << unconfirmed("101", 2); },
         {{"RunF(101)", 2}},
         "101x2",
         "",
         "红烧肉：上次送单还没有得到确认，现在不能修改。请先再送一次单；确认后可以退菜或另点。"},
        {"cancel changes nothing",
         [](auto& t, auto&) { t << line("101", 1); },
         {{"RunF(101)", 0}},
         "101x1",
         "",
         ""},
        {"a set with a group to choose opens the set-meal panel",
         {},
         {{"RunF(802)", 1}},
         "",
         "",
         "",
         "bom:802"},
        {"a fixed set opens the set-meal panel", {}, {{"RunF(803)", 1}}, "", "", "", "bom:803"},
        {"a set without choices opens the detail", {}, {{"RunF(801)", 1}}, "", "", "", "detail:801"},
        {"a cooking method to choose opens the quick-order dialog",
         [](auto& t, auto&) { t << line("201", 1); },
         {{"RunF(201)", 1}},
         "201x1",
         "",
         "",
         "quick:201"},
        {"a dish per guest opens the quick-order dialog", {}, {{"RunF(301)", 1}}, "", "", "", "quick:301"},
        {"a sold-out dish is not added", {}, {{"RunF(702)", 1}}, "", "", "", "soldout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desk()->m_DishList.clear();
        NSServer::getRubbishs()->clear();
        // Without this, a message from the case before would be read as the answer to this one.
        root()->toast().clearShow();
        settle();
        if (c.before) c.before(desk()->m_DishList, *NSServer::getRubbishs());
        // The prepared lines have no links yet. Numbering them before the snapshot below keeps
        // that step from counting as a change made by the press.
        desk()->RenumberParentPos();
        const int flashes = form()->flashes();
        // The separator keeps the two lists apart: a dish moved to the deleted list turns "101x1|"
        // into "|101x1", which would look unchanged if the lists were simply joined.
        const QString was = describe(desk()->m_DishList) + QLatin1Char('|') + describe(*NSServer::getRubbishs());
        // The file starts empty, so anything found in it afterwards was written during the
        // presses.
        ASSERT_TRUE(testutil::writeFile(NSServer::outDeskPath(), QByteArray()));
        for (const auto& [func, answer] : c.presses) press(QString::fromUtf8(func), answer);

        EXPECT_EQ(describe(desk()->m_DishList), QString::fromUtf8(c.table));
        EXPECT_EQ(describe(*NSServer::getRubbishs()), QString::fromUtf8(c.deleted));
        EXPECT_EQ(toast(), QString::fromUtf8(c.toast));
        QString opened;
        // The panel works on a dish of its own with quantity 1; the table's list stays as it was,
        // as the empty expected table of these cases shows.
        if (auto* bom = root()->selectBomViewController()) {
            opened = QStringLiteral("bom:") + bom->m_dish()->m_strCaipID();
            EXPECT_EQ(bom->rootController(), root());
            EXPECT_TRUE(root()->isShown(bom));
            EXPECT_EQ(bom->m_dish()->m_fQuantity, 1.0f);
        }
        // In the 201 case the table already holds the dish, yet the dialog opens instead of
        // raising the quantity: the table stays "201x1" and the dialog's own dish carries the uid
        // "-1".
        if (auto* quick = root()->quickCaipViewController()) {
            opened = QStringLiteral("quick:") + quick->m_dish()->m_strCaipID();
            EXPECT_EQ(quick->m_caip()->m_strID, quick->m_dish()->m_strCaipID());
            EXPECT_EQ(quick->m_dish()->m_struid, QStringLiteral("-1"));
            EXPECT_EQ(quick->m_dish()->m_fQuantity2, 0.0f);
        }
        if (auto* detail = root()->caipViewController())
            opened = QStringLiteral("detail:") + detail->m_dish()->m_strCaipID();
        // press() has already answered the question, so whatever alert is still open must be the
        // sold-out message. Any other alert fails the checks on tag and text. Pressing its button
        // clears it away for the next case.
        for (AlertView* a : AlertView::openAlerts()) {
            opened = QStringLiteral("soldout");
            EXPECT_EQ(a->tag(), 0);
            EXPECT_EQ(a->title(), QStringLiteral("提示"));
            EXPECT_EQ(a->message(), QStringLiteral("该菜品已沽清，请选择其他菜品！"));
            EXPECT_EQ(a->buttonTitleAtIndex(0), QStringLiteral("确定"));
            a->pressButton(0);
        }
        EXPECT_EQ(opened, QString::fromUtf8(c.opened));
        // A change on the table is saved and drawn.
        const bool changed =
            was != describe(desk()->m_DishList) + QLatin1Char('|') + describe(*NSServer::getRubbishs());
        // The redraw is required only after a change. A redraw without one is allowed, so the
        // counter is not compared in the other direction.
        if (changed) {
            EXPECT_GT(form()->flashes(), flashes);
        }
        // Checked both ways: a change must be saved, and a press that changed nothing, such as a
        // cancelled question, must leave the file empty.
        EXPECT_EQ(!testutil::readFile(NSServer::outDeskPath()).isEmpty(), changed);
        // A panel left open would be reported as opened by the next case as well.
        if (root()->selectBomViewController()) root()->selectBomViewController()->onCancel();
        if (root()->quickCaipViewController()) root()->quickCaipBack();
        if (root()->caipViewController()) root()->welBigCaipBack();
        settle();
    }
}


TEST_F(QuickOrder, MarksFollowTheTableAndTheSoldOutList) {
    // The label of the nth button with this function.
    auto soldOutLabel = [this](const QString& func, int nth = 0) {
        // Because && stops at the first false operand, nth is counted down only on buttons with
        // this function. With nth = 1, "RunF(702)" skips Button3 and yields Button11.
        for (const auto& b : form()->virtualButtons())
            if (b->func() == func && nth-- == 0) return b->ladel() ? b->ladel()->text() : QString();
        return QStringLiteral("(no button)");
    };
    form()->flashCaip(home());
    // With nothing ordered, the badge widget itself is absent; it is not a badge showing 0.
    EXPECT_FALSE(button(QStringLiteral("CheckList"))->quickCaipView()) << "no count on an empty table";
    EXPECT_FALSE(button(QStringLiteral("RunF(101)"))->quickCaipView());

    desk()->m_DishList << line(QStringLiteral("101"), 1) << line(QStringLiteral("4001"), 2) << line(QStringLiteral("101"), 0.5f);
    auto sent = line(QStringLiteral("101"), 4);
    // This line is no longer new, so its 4 portions must stay out of the badge: 1 + 0.5 gives 1.5,
    // not 5.5.
    sent->m_iState = 1;
    desk()->m_DishList << sent;
    form()->flashCaip(home());
    EXPECT_EQ(badgeText(QStringLiteral("RunF(101)")), QStringLiteral("1.5")) << "unsent lines only";
    EXPECT_EQ(badgeText(QStringLiteral("RunF(4001)")), QStringLiteral("2"));
    EXPECT_EQ(badgeText(QStringLiteral("RunF 4001")), QString()) << "no dish without both parentheses";
    // Compared with the desk's own count and not with a fixed number, so this test does not settle
    // how that count is reached.
    EXPECT_EQ(badgeText(QStringLiteral("CheckList")), QString::number(desk()->m_iCaipCount));
    QWidget* badge = button(QStringLiteral("RunF(101)"))->quickCaipView();
    EXPECT_EQ(badge->parentWidget(), home()) << "badges lie on the home screen, under what opens over it";
    // The badge sits on the top left corner of the button, whose Rect starts at 40,100.
    EXPECT_EQ(testutil::frameIn(badge, root()), QRect(40, 100, 28, 18));
    // A redraw replaces the badges, it never piles them up.
    form()->flashCaip(home());
    settle();
    // One each for CheckList, RunF(101) and RunF(4001). After two redraws with these lines on the
    // table, badges that piled up would give more.
    EXPECT_EQ(root()->findChildren<QWidget*>(QString::fromUtf8(SkinConstants::kBadgeName)).size(), 3);

    // Sold out: "暂缺" white on red over the button's corner, beside the
    // button's own caption, until the dish is back.
    auto markText = [this](const QString& func, int nth = 0) {
        for (const auto& b : form()->virtualButtons())
            if (b->func() == func && nth-- == 0) return b->mark() ? b->mark()->text() : QString();
        return QStringLiteral("(no button)");
    };
    // Fatal on failure, because the mark is dereferenced further down.
    ASSERT_EQ(markText(QStringLiteral("RunF(702)")), QStringLiteral("暂缺"));
    EXPECT_EQ(markText(QStringLiteral("RunF(702)"), 1), QStringLiteral("暂缺"));
    EXPECT_EQ(soldOutLabel(QStringLiteral("RunF(702)")), QStringLiteral("佛跳墙")) << "the caption stays";
    EXPECT_EQ(soldOutLabel(QStringLiteral("RunF(702)"), 1), QString()) << "no caption in the skin: none";
    QLabel* mark = button(QStringLiteral("RunF(702)"))->mark();
    EXPECT_EQ(testutil::frameIn(mark, root()), QRect(400, 100, 50, 32));
    EXPECT_TRUE(mark->font().bold());
    auto sellOut = NSServer::getCaipDB()->m_SellOut;
    const int row = sellOut->FindID(QStringLiteral("702"));
    ASSERT_GT(row, 0);
    // The row stays in the sell-out list and only its state changes, so the mark has to follow the
    // state and not the mere presence of the dish. The marks are brought up to date by the next
    // flashCaip().
    sellOut->m_state[row] = QStringLiteral("3");
    form()->flashCaip(home());
    EXPECT_EQ(markText(QStringLiteral("RunF(702)")), QString()) << "the dish is back";
    EXPECT_EQ(markText(QStringLiteral("RunF(702)"), 1), QString());
    EXPECT_EQ(soldOutLabel(QStringLiteral("RunF(702)")), QStringLiteral("佛跳墙")) << "the skin's caption again";
    EXPECT_EQ(soldOutLabel(QStringLiteral("RunF(702)"), 1), QString()) << "no caption in the skin: none";
}

TEST_F(QuickOrder, EachPressFliesItsOwnThumbnailToTheOrderListButton) {
    QImage picture(240, 180, QImage::Format_RGB32);
    picture.fill(QColor(0xC1, 0x50, 0x2E));
    // Only 101 is given a picture here; 4001 later serves as the dish without one.
    writeThumbnail(QStringLiteral("101"), picture);
    // The pictures must still be under way when they are examined. The setting is shared by the
    // whole program, so it is turned back on below before the presses that follow.
    Animator::setInstant(false);
    VirtualButton* dish = button(QStringLiteral("RunF(101)"));
    // onFunc() is called directly because press() would settle in between, and both pictures are
    // meant to be in the air together. The first press adds the dish; the second raises the
    // question, which the loop below answers with +1份.
    form()->onFunc(dish, home());
    form()->onFunc(dish, home());
    for (AlertView* a : AlertView::openAlerts()) a->pressButton(1);
    QCoreApplication::processEvents();
    const QList<QWidget*> flying = form()->bufferImageVS();
    ASSERT_EQ(flying.size(), 2);
    EXPECT_EQ(flying[0]->objectName(), QStringLiteral("flight1"));
    EXPECT_EQ(flying[1]->objectName(), QStringLiteral("flight2"));
    const QRect from = flying[0]->geometry();
    // geometry() is where the picture is now, still at the dish button, while frameOf() gives the
    // frame it is moving to.
    const QRect to = Animator::frameOf(flying[0]);
    EXPECT_TRUE(QRect(40, 100, 300, 100).contains(from));
    EXPECT_TRUE(QRect(600, 880, 160, 80).contains(to));
    // The picture fitted into each button; half its size at the order list.
    EXPECT_EQ(from.height(), 100);
    EXPECT_EQ(to.height(), 40);
    // The target lies against the top edge of the order list button; centred, a height of 40 in 80
    // would start at 900.
    EXPECT_EQ(to.topLeft().y(), 880);
    EXPECT_EQ(describe(desk()->m_DishList), QStringLiteral("101x2"));
    EXPECT_TRUE(testutil::waitFor([&] { return form()->bufferImageVS().isEmpty(); }, 60000));
    // The list of flying pictures is empty again but the count remains, since it numbers the
    // flights started. That is also where the names flight1 and flight2 get their numbers.
    EXPECT_EQ(form()->bufferImageInt(), 2);
    Animator::setInstant(true);

    // Taking a portion off flies back; a button without an order-list
    // button on the form, or a dish without a thumbnail, flies nothing.
    press(QStringLiteral("RunF(101)"), 2);
    EXPECT_EQ(form()->bufferImageInt(), 3);
    // The dish is added all the same; only the flight is left out, so the count stays at 3.
    press(QStringLiteral("RunF(4001)"));
    EXPECT_EQ(form()->bufferImageInt(), 3);
}
