#pragma once
// The set-meal panel: composes one set meal before it is ordered. The
// choice phase shows one component group at a time (candidates above, the
// picks below; groups that pick themselves pass by themselves); the summary
// lists the components under their group titles with their quantities,
// cooking methods and tastes, and the number of sets.
//
// Owned by the root controller (showBigCaip) or created for it by a skinned
// tile; the creator sets the set line and the root before the view first
// shows. It closes only through the root's bomSelectCaipBack (both cancel
// buttons, or after a confirmation), which fades it out and releases it.
// Only OK tells the table anything: it appends the set line with its
// component lines and saves the table. Its keypad, selection dialog and
// alerts are its own children; while one is open, a tap anywhere else on
// the panel only closes it. The rules live in SetMealChoice.

#include "ModelTypes.h"
#include "NSNumDlg.h"
#include "NSSelectDlg.h"
#include "TableViewDataSource.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class NSATreeClass;
class QLabel;
class QPushButton;
class ScrollView;
class SetMealChoice;
class SwitchViewController;
class TableView;
class UINumViewController;
class UISelectViewController;

class UISelectBomViewController : public QWidget, public NSNumDlg, public NSSelectDlg, public TableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 600;
    static constexpr int kPanelHeight = 500;
    static constexpr int kRowHeight = 35;

    explicit UISelectBomViewController(QWidget* parent = nullptr);
    ~UISelectBomViewController() override;

    // Set by the creator before the view first shows.
    void setM_dish(const DishPtr& line);
    const DishPtr& m_dish() const { return m_dishValue; }
    void setRootController(SwitchViewController* root) { m_root = root; }
    SwitchViewController* rootController() const { return m_root; }

    // Builds the panels and shows the first group (once, on first show).
    void viewDidLoad();
    bool shouldAutorotateToInterfaceOrientation(int orientation);

    // ---- Actions (the panels' buttons call them; tests tap the buttons) ----
    void select(int index);
    void unSelect(int index);
    void nextSelect();
    void onCancel();
    void QuantityAdd();
    void QuantityAdd5();
    void QuantityDel();
    void QuantityDel5();
    void onButtonShul(int row);
    void listzuof(int row);
    void listkouw(int row);
    void onButtonAllKouw();
    void onOk();

    // ---- Dialog owners ----
    void NumDlgOk() override;
    void NumDlgCancel() override;
    void SelectDlgOk() override;
    void SelectDlgCancel() override;

    // ---- Table of the summary ----
    int numberOfRows(TableView&, int section) override;
    int heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    std::unique_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& path) override;

    // ---- State and views ----
    const SetMealChoice& choice() const { return *m_choice; }
    bool isSummaryShown() const { return m_summaryShown; }
    UINumViewController* numController() const;
    UISelectViewController* selectViewController() const;
    QWidget* selectBomView() const { return m_selectBomView; }
    QWidget* showBomListView() const { return m_showBomListView; }
    QLabel* dishname_L() const { return m_dishnameL; }
    QLabel* dishname2_L() const { return m_dishname2L; }
    QLabel* first_L() const { return m_firstL; }
    QLabel* second_L() const { return m_secondL; }
    QLabel* hasselect_L() const { return m_hasselectL; }
    QLabel* bomQ_L() const { return m_bomQL; }
    ScrollView* sv_up() const { return m_svUp; }
    ScrollView* sv_down() const { return m_svDown; }
    TableView* tv_list() const { return m_tvList; }
    const QList<QPushButton*>& canSelectBtns() const { return m_canSelectBtns; }
    const QList<QPushButton*>& hasSelectBtns() const { return m_hasSelectBtns; }

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    // The overlay gate: with the keypad or a dialog open, an action only
    // closes it. YES when one was open.
    bool isSubViewShow();
    void buildViews();
    QPushButton* gridButton(QWidget* parent, const QString& title, int tag);
    void showGroup();
    void showCanSelect();
    void showhasSelect();
    void showListView();
    void showQuantity();
    // Why a dish of the set cannot be ordered: it is sold out.
    void soldOutNotice(const QString& dish);
    void notice(const QString& message);
    void openSelect(std::shared_ptr<NSATreeClass> tree, bool multi, int tag, const QString& title,
                    const QString& text);
    DishPtr lineAt(int row) const;

    DishPtr m_dishValue;
    SwitchViewController* m_root = nullptr; // not owned
    std::unique_ptr<SetMealChoice> m_choice;
    bool m_loaded = false;
    bool m_summaryShown = false;
    bool m_closed = false;
    DishPtr m_zuofdish;
    std::shared_ptr<NSATreeClass> m_zuofs;

    QPointer<UINumViewController> m_numController;
    QPointer<UISelectViewController> m_selectController;
    QWidget* m_selectBomView = nullptr;
    QWidget* m_showBomListView = nullptr;
    QLabel* m_dishnameL = nullptr;
    QLabel* m_dishname2L = nullptr;
    QLabel* m_firstL = nullptr;
    QLabel* m_secondL = nullptr;
    QLabel* m_hasselectL = nullptr;
    QLabel* m_bomQL = nullptr;
    ScrollView* m_svUp = nullptr;
    ScrollView* m_svDown = nullptr;
    TableView* m_tvList = nullptr;
    QPushButton* m_btOk = nullptr;
    QPushButton* m_btCancel = nullptr;
    QPushButton* m_btCancel2 = nullptr;
    QPushButton* m_btNext = nullptr;
    QList<QPushButton*> m_canSelectBtns;
    QList<QPushButton*> m_hasSelectBtns;
};
