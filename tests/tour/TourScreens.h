#pragma once
// The terminal's screens as the tour meets them: where each one is, how a
// person gets there and back, and what its rows and panels show.

#include "TourTest.h"

#include "Animator.h"
#include "ImageButton.h"
#include "LanguageCheck.h"
#include "LayoutCheck.h"
#include "NSCaipDBClass.h"
#include "NSCplbTreeClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "SegmentedControl.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "UICaipFormViewController.h"
#include "UICaipViewController.h"
#include "UICplbViewController.h"
#include "UIDishLViewController.h"
#include "UILoginViewController.h"
#include "UIMyAlertViewController.h"
#include "UIQuickCaipViewController.h"
#include "UISelectBomViewController.h"
#include "UISelectCaipViewController.h"
#include "UISetViewController.h"
#include "UITaoCanViewController.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QScroller>

class TourScreens : public Tour {
protected:
    // ---- the screens the root holds ----

    UISelectCaipViewController* menu() const { return root()->selectCaipViewController(); }
    UICaipViewController* detail() const { return root()->caipViewController(); }
    UICaipFormViewController* form() const { return detail() ? detail()->caipFormController() : nullptr; }
    UIQuickCaipViewController* quick() const { return root()->quickCaipViewController(); }
    UISelectBomViewController* setPanel() const { return root()->selectBomViewController(); }
    UITaoCanViewController* components() const { return root()->taoCanViewController(); }
    UIDishLViewController* list() const { return root()->listViewController(); }
    UISetViewController* settings() const { return root()->setViewController(); }
    bool onMenu() const { return menu() && root()->isShown(menu()); }
    bool onList() const { return list() && root()->isShown(list()); }
    bool onSettings() const { return settings() && root()->isShown(settings()); }
    // The home screen shows, with no menu or order list over it.
    bool onHomeScreen() const { return home() && root()->isShown(home()) && !onMenu() && !onList(); }
    QString dishShown() const { return detail() && detail()->caipName ? detail()->caipName->text() : QString(); }

    // ---- the menu and the order ----

    static DeskPtr table() { return NSServer::getNowDesk(); }
    static QString dishIdNamed(const QString& name) {
        for (const CaipPtr& c : NSServer::getCaipDB()->m_CaipArray)
            if (c->m_strName == name) return c->m_strID;
        return QString();
    }
    static QStringList dishIds(const CplbTreePtr& c) {
        QStringList ids;
        if (c)
            for (const CaipPtr& d : c->caips) ids << d->m_strID;
        return ids;
    }
    // The table's lines of a dish, by name.
    static QList<DishPtr> linesOf(const QString& name) {
        QList<DishPtr> out;
        for (const DishPtr& d : table()->m_DishList)
            if (d->m_strCaipName == name) out << d;
        return out;
    }
    // Lines of the dish that are no set component.
    static QList<DishPtr> ownLines(const QString& id) {
        QList<DishPtr> out;
        for (const DishPtr& d : table()->m_DishList)
            if (d->m_strCaipID() == id && !d->m_bisExp) out << d;
        return out;
    }

    // ---- getting around ----

    // Back (返回, 继续点菜) until the home screen shows.
    void goHome() {
        for (int i = 0; i < 4 && !onHomeScreen(); ++i) {
            if (onList()) tap(list()->bt_back);
            else if (onMenu()) tap(menu()->button("bt_back"));
            waitFor([&] { return !Animator::runningCount(); }, 3000);
        }
        ASSERT_TRUE(waitFor([&] { return onHomeScreen(); })) << "not home";
    }
    // The menu, from the order list or the home screen's 开始点菜.
    void toMenu() {
        if (onList()) {
            tap(list()->bt_back);
            // A list opened from the home screen goes back there.
            ASSERT_TRUE(waitFor([&] { return !onList() && (onMenu() || onHomeScreen()); }));
        }
        if (onMenu()) return;
        if (!skinButton(QStringLiteral("Run"))) tapSkin(QStringLiteral("Open(Form1)"));
        tapSkin(QStringLiteral("Run"));
        ASSERT_TRUE(waitFor([&] { return onMenu(); })) << "the menu did not open";
    }
    // 已点菜品, from the menu's 我的菜单.
    void toList() {
        if (onList()) return;
        toMenu();
        tap(menu()->button("bt_dishl"));
        ASSERT_TRUE(waitFor([&] { return onList(); })) << "已点菜品 did not open";
    }
    // A category of the menu's column (of `m`, else the menu): its row, once
    // its top category's section is open.
    void openCategory(const QString& category, UISelectCaipViewController* m = nullptr) {
        if (!m) m = menu();
        ASSERT_TRUE(m && root()->isShown(m)) << "not on the menu";
        UICplbViewController* column = m->cplbController();
        const auto rowShowing = [&](const QString& name) -> QWidget* {
            for (QWidget* b : column->findChildren<QWidget*>())
                if (b->objectName().startsWith(QStringLiteral("cplb_")) && seen(b) && shownText(b) == name) return b;
            return nullptr;
        };
        if (!rowShowing(category)) {
            QString top = category;
            for (const CplbTreePtr& t : NSServer::getCaipDB()->rootCplbTrees)
                for (const CplbTreePtr& sub : t->subCplbTrees)
                    if (sub->cplb && sub->cplb->m_strCtname == category) top = t->cplb->m_strCtname;
            for (QWidget* h : column->findChildren<QWidget*>())
                if (h->objectName().startsWith(QStringLiteral("section_")) && seen(h) && withText(h, top)) {
                    tap(h);
                    break;
                }
            ASSERT_TRUE(waitFor([&] { return rowShowing(category) != nullptr; })) << "the column shows no " << qPrintable(category);
        }
        tap(rowShowing(category));
        ASSERT_TRUE(waitFor([&] {
            return m->canTouch && m->nowCplb() && m->nowCplb()->cplb && m->nowCplb()->cplb->m_strCtname == category;
        })) << "the column did not open "
            << qPrintable(category);
    }
    // The category, then the picture of `dish` in it: its detail.
    void openFromMenu(const QString& category, const QString& dish) {
        openCategory(category);
        if (HasFatalFailure()) return;
        const int index = int(dishIds(menu()->nowCplb()).indexOf(dishIdNamed(dish)));
        ASSERT_GE(index, 0) << qPrintable(dish) << " is not in " << qPrintable(category);
        QWidget* picture = menu()->findChild<QWidget*>(QStringLiteral("ShowCaipB_%1").arg(index));
        ASSERT_TRUE(picture) << "no picture of " << qPrintable(dish);
        tap(picture);
        ASSERT_TRUE(waitFor([&] { return detail() && root()->isShown(detail()) && detail()->canTouch && form(); }))
            << "the detail of " << qPrintable(dish) << " did not open";
        EXPECT_EQ(dishShown(), dish);
    }
    // The order button (点菜) of a dish of the category the menu shows.
    void pickOnMenu(const QString& dish) {
        ASSERT_TRUE(onMenu()) << "not on the menu";
        const int index = int(dishIds(menu()->nowCplb()).indexOf(dishIdNamed(dish)));
        ASSERT_GE(index, 0) << qPrintable(dish) << " is not shown";
        QWidget* order = menu()->findChild<QWidget*>(QStringLiteral("SelCaipB_%1").arg(index));
        ASSERT_TRUE(order) << "no 点菜 for " << qPrintable(dish);
        tap(order);
    }
    // A drag across the detail's option form (leftwards: the next dish).
    void dragAcrossForm(bool toNext) {
        UICaipFormViewController* f = form();
        ASSERT_TRUE(f);
        // The strip beside the tabs, where nothing but the form takes the finger.
        const QPoint a(NSServer::getIsHengB() ? 660 : 560, NSServer::getIsHengB() ? 215 : 80);
        finger::drag(f, a, a + QPoint(toNext ? -200 : 200, 0));
    }
    // Logs in on the login panel that is open, typing as a person does.
    void logInOnPanel(const QString& user, const QString& password) {
        UILoginViewController* panel = nullptr;
        ASSERT_TRUE(waitFor([&] { return (panel = root()->loginViewController()) != nullptr && panel->isVisible(); }))
            << "no login panel";
        tap(panel->userId());
        finger::type(panel->userId(), user);
        tap(panel->userPassword());
        finger::type(panel->userPassword(), password);
        tap(panel->m_btnOK());
        ASSERT_TRUE(waitFor([&] { return !root()->loginViewController(); })) << "the login panel stayed";
    }

    // ---- the home screen ----

    // The shown child of the home screen with this name (each orientation's forms have their own).
    QWidget* onHome(const QString& name) const {
        for (QWidget* w : home()->findChildren<QWidget*>(name))
            if (seen(w)) return w;
        return nullptr;
    }
    QString homeLabel(const QString& name) const {
        auto* l = qobject_cast<QLabel*>(onHome(name));
        return l ? l->text() : QString();
    }
    // The badge on a drawn button of the home screen ("" without one).
    static QString badge(const VirtualButton* b) {
        auto* l = b && b->quickCaipView() ? b->quickCaipView()->findChild<QLabel*>() : nullptr;
        return l && seen(l) ? l->text() : QString();
    }

    // ---- rows and panels ----

    // The texts of a row of the order list: number, name, tastes, quantity, price, state, waiter, time.
    QMap<QString, QString> row(int r) const {
        QMap<QString, QString> out;
        TableViewCell* cell = list() ? list()->m_dishTable->cellForRow(IndexPath{0, r}) : nullptr;
        if (!cell) return out;
        for (const char* n : {"number", "name", "tastes", "quantity", "price", "state", "waiter", "time"})
            if (auto* l = cell->findChild<QLabel*>(QString::fromLatin1(n))) out[QString::fromLatin1(n)] = l->text();
        return out;
    }
    // The row of the order list showing the dish.
    static int rowOf(const QString& name) {
        const auto& lines = table()->m_DishList;
        for (int r = 0; r < lines.size(); ++r)
            if (lines[r]->m_strCaipName == name) return r;
        return -1;
    }
    // A control of the order list's row `r` (object name), the list pushed
    // by a finger until the row shows whole.
    QWidget* rowControl(int r, const QString& name) {
        TableView* rows = list()->m_dishTable;
        for (int tries = 0; tries < 12; ++tries) {
            TableViewCell* cell = rows->cellForRow(IndexPath{0, r});
            const QPoint at = cell ? cell->mapTo(rows->viewport(), QPoint(0, 0)) : QPoint(0, -1000);
            if (cell && at.y() >= 0 && at.y() + cell->height() <= rows->viewport()->height()) {
                for (QWidget* w : cell->findChildren<QWidget*>(name))
                    if (seen(w)) return w;
                return nullptr;
            }
            // Push the list towards the row, a little at a time, held still before lifting.
            const int above = cell ? at.y() : rows->rectForRow(IndexPath{0, r}).top() - rows->verticalScrollBar()->value();
            const int dy = above < 0 ? 160 : -160;
            const QPoint from(rows->width() / 2, rows->height() / 2);
            finger::drag(rows->viewport(), from - QPoint(0, dy / 2), from + QPoint(0, dy / 2), 8, 15, 250);
            // A touch while the list still moves only stops it.
            waitFor([&] { return QScroller::scroller(rows->viewport())->state() == QScroller::Inactive; }, 5000);
        }
        return nullptr;
    }
    void tapRow(int r, const QString& name) {
        QWidget* w = rowControl(r, name);
        ASSERT_TRUE(w) << "row " << r << " has no " << qPrintable(name);
        tap(w);
    }
    // In a list, the control `object` (a name, maybe numbered) in the row that shows `text`.
    static QWidget* inRowShowing(TableView* rows, const QString& text, const QString& object) {
        if (!rows) return nullptr;
        const QRegularExpression name(QStringLiteral("^%1\\d*$").arg(object));
        for (const IndexPath& p : rows->indexPathsForVisibleRows()) {
            TableViewCell* cell = rows->cellForRow(p);
            if (!cell || !withText(cell, text)) continue;
            for (QWidget* w : cell->findChildren<QWidget*>())
                if (name.match(w->objectName()).hasMatch() && seen(w)) return w;
        }
        return nullptr;
    }
    // The panel (opening, printing) opened last, or none.
    static UIMyAlertViewController* box() {
        const auto boxes = UIMyAlertViewController::openBoxes();
        return boxes.isEmpty() ? nullptr : boxes.last();
    }
    void tapBox(const QString& title) {
        UIMyAlertViewController* b = nullptr;
        ASSERT_TRUE(waitFor([&] { return (b = box()) != nullptr; })) << "no panel";
        QList<QPushButton*> buttons = b->otherButtons();
        buttons.prepend(b->cancelButton());
        for (QPushButton* button : buttons)
            if (button && button->text() == title) {
                tap(button);
                return;
            }
        FAIL() << "the panel " << qPrintable(b->s_title()) << " has no " << qPrintable(title);
    }
    static void tapSegment(SegmentedControl* c, int index) {
        ASSERT_TRUE(c);
        tapAt(c, c->segmentRect(index).center());
    }

    // ---- orientation and layout ----

    // The window turned: wider than high is landscape.
    void turn(bool landscape) {
        root()->resize(landscape ? QSize(1024, 748) : QSize(768, 1004));
        ASSERT_TRUE(waitFor([&] { return NSServer::getIsHengB() == landscape; })) << "the screens did not turn";
        settle();
    }
    // Every text the restaurant's database holds: its menu, tables, staff,
    // reservations and report titles, as the server hands them out.
    QStringList restaurantWords() const {
        QStringList words;
        const QString db = server.dbPath();
        for (const QString& table :
             serverdb::rows(db, "SELECT name FROM sqlite_master WHERE type = 'table'")) {
            const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\"").arg(table).toUtf8();
            for (const QString& row : serverdb::rows(db, sql.constData()))
                for (const QString& value : row.split(u'|'))
                    if (langcheck::hasChinese(value)) words << value;
        }
        words.removeDuplicates();
        return words;
    }
    // What a person would see wrong on the screen, by the same rule as every screen's own tests.
    QStringList misfits(const QWidget* screen) const { return layoutcheck::problems(screen); }
    // The screen as it looks now: a screenshot and the layout checks.
    void look(int step, const QString& what = QString(), const QWidget* screen = nullptr) {
        shot(step, what);
        QStringList wrong = misfits(screen ? screen : root());
        // In English only the restaurant's own words and the texts kept in Chinese on purpose.
        if (english()) wrong << langcheck::chineseShown(screen ? screen : root(), restaurantWords());
        expectSeen(wrong.isEmpty(),
                     QStringLiteral("%1 (%2, %3): %4")
                         .arg(what.isEmpty() ? QStringLiteral("step %1").arg(step) : what,
                              english() ? QStringLiteral("English") : QStringLiteral("Chinese"),
                              NSServer::getIsHengB() ? QStringLiteral("landscape") : QStringLiteral("portrait"),
                              wrong.join(QStringLiteral(", "))));
    }
};
