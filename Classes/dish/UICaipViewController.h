#pragma once
// The dish detail: one dish's picture (zoomable, or fitted), names, price,
// description and movie, with the option form below, paging to the next or
// previous dish, and the commit of the edited order line.
//
// Entry types (CaipDetailConstants.h): 0 menu browsing, 1 a line of the
// table, 3 the home screen, 4 a component for the set being composed, 5 a
// component line of a set's list. The root controller creates one screen per
// opening, sets the type and loads the dish (getSelectCaip) or the line
// (getSelectDish), places it, and drops it when the screen leaves by its
// type's route (backToSelectCaip, caipBackToDishlist, welBigCaipBack,
// bom_backToSelectCaip, BigCaipExBack). The screen owns its form, picture,
// movie player, alerts and timers.
//
// A new line lives only here until the commit appends it to the table (or
// to the set being composed). An existing line is changed as a copy, which
// the commit hands back (TableOrder::modify for a line of the table) and
// going back drops.

#include "AlertViewDelegate.h"
#include "LineChoices.h"
#include "ModelTypes.h"
#include "NSCaipClass.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class AlertView;
class ImageView;
class MoviePlayer;
class NSATreeClass;
class QLabel;
class QPushButton;
class SwitchViewController;
class TapCounter;
class TextView;
class UICaipFormViewController;

class UICaipViewController : public QWidget, public AlertViewDelegate {
    Q_OBJECT
public:
    explicit UICaipViewController(QWidget* parent = nullptr);
    ~UICaipViewController() override;

    void setRootController(SwitchViewController* root) { m_root = root; }
    SwitchViewController* rootController() const { return m_root; }
    void setType(int type) { m_type = type; }
    int type() const { return m_type; }

    // ---- Loading ----
    // The menu dish as a new line: quantity 1, no marks.
    bool getSelectCaip(const CaipPtr& caip);
    // A line to change (of the table, or of a set's component list), as a
    // copy with its marks.
    bool getSelectDish(const DishPtr& line);
    // The line the screen changes: the new line, or the copy of the line given.
    const DishPtr& m_dish() const { return m_line; }
    // The line getSelectDish was given; none for a new line.
    const DishPtr& givenLine() const { return m_given; }
    // How many sets the line's components were made for: the table's count
    // for a set line of the table, else one.
    float componentsMadeFor() const;
    const std::shared_ptr<NSATreeClass>& m_zuofs() const { return m_methods; }
    // The screen's taste table: the menu's tastes, marked for this line.
    const std::shared_ptr<NSATreeClass>& m_kouws() const { return m_tastes; }

    // ---- Showing ----
    // Lays the screen out for the orientation; YES also skins the buttons.
    void showInterface(bool withButtons);
    void showDish();
    // The sold-out mark over the picture's corner while the dish is sold out
    // (SoldOutList); the root calls it again when the list changes.
    void showSoldOut();
    QLabel* soldOutMark() const { return m_soldOutMark; }
    void showMaxPig();
    // The picture fills the screen.
    bool isEnlarged() const;
    bool shouldAutorotateToInterfaceOrientation(int orientation);
    // Page to the next or previous dish. Choices made here and not yet
    // ordered are not dropped silently: the screen asks first.
    void nextCaip();
    void lastCaip();
    // YES when the line carries choices made since it was loaded.
    bool hasUnconfirmedChoices() const;
    // The overlay gate: YES when an overlay of the form is open; it closes
    // unless `keep`.
    bool isSubViewShow(bool keep);
    void BomShow();
    void addCaipForm();
    void releaseCaipForm();
    void releaseDish();

    // ---- Movie ----
    void play();
    void stop();
    void fullBack();
    void clearPlay();
    MoviePlayer* moviePlayer() const { return m_player.get(); }
    // The lock after a movie ended (tests look at it and run it out).
    QTimer& playLockTimer() { return m_playLock; }
    QTimer& bomShowTimer() { return m_bomTimer; }

    // ---- Committing ----
    // The confirm button: asks first when the table holds the dish already.
    void selectCaip();
    void selectCaip2();
    bool addToBom(const DishPtr& line);
    void backTo();
    void qicai();
    void deleteCai();
    void alertView(QWidget* alert, int buttonIndex) override;

    // ---- Outlets ----
    UICaipFormViewController* caipFormController() const;
    QWidget* scrollView() const { return m_scrollView; }
    QWidget* caiView = nullptr;
    TextView* text = nullptr;
    QLabel* caipName = nullptr;
    QLabel* caipName2 = nullptr;
    QLabel* caipPrice = nullptr;
    QLabel* caipDanw = nullptr;
    ImageView* im_back = nullptr;
    QPointer<QPushButton> bt_taocan;
    QPushButton* bt_back = nullptr;
    QPushButton* bt_select = nullptr;
    QPushButton* bt_movie = nullptr;
    // Serving type (qicai) and delete (deleteCai, a line of the table only).
    QPushButton* bt_qicai = nullptr;
    QPushButton* bt_delete = nullptr;

    bool canTouch = true;
    bool canPlay = true;
    QSize imageSize;

protected:
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void viewDidLoad();
    void page(bool forward);
    void turnTo(const CaipPtr& dish, bool forward);
    LineChoices choicesNow() const;
    void animationFinish();
    void buildMethods(bool withCounts);
    void setTasteMarks();
    void alert(const QString& message);
    void leave(bool committed);
    void updateServeButtons();

    SwitchViewController* m_root = nullptr; // not owned
    QPointer<QLabel> m_soldOutMark;
    int m_type = 0;
    DishPtr m_line;
    DishPtr m_given;
    std::shared_ptr<NSATreeClass> m_methods;
    std::shared_ptr<NSATreeClass> m_tastes;
    // The choices as the dish was loaded; the page turn waiting for an answer.
    LineChoices m_loadedChoices;
    QPointer<AlertView> m_pageQuestion;
    CaipPtr m_pageTarget;
    bool m_pageForward = true;
    QPointer<UICaipFormViewController> m_form;
    QPointer<QWidget> m_scrollView;
    std::unique_ptr<MoviePlayer> m_player;
    std::unique_ptr<TapCounter> m_taps;
    QTimer m_bomTimer;
    QTimer m_playLock;
    bool m_loaded = false;
    bool m_left = false;
};
