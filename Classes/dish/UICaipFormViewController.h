#pragma once
// The option form: the lower panel of the dish detail screen on which a
// guest finishes the line the screen edits. Quantity (keypad, plus, minus),
// a count of pieces, the portion ("例", "中", "大") or another unit, the
// price of a market-price dish, and four tabs over a grid: cooking methods
// with their counts, tastes (or the taste dialog when they come in
// categories), a free-text remark with an extra charge, and the units. A
// summary line shows the line as it will be ordered.
//
// Created, placed and dropped by UICaipViewController (addCaipForm,
// releaseCaipForm), which hands it its own line and method list: the form
// changes them in place, with the taste marks of the menu's shared table,
// and never adds anything to the table; the screen's commit reads what the
// form left. The form's keypads and taste dialog lie over the screen's view;
// the screen asks isSubViewShow before acting on a touch. A drag across the
// form pages the screen (nextCaip, lastCaip), at most once per drag.

#include "AlertViewDelegate.h"
#include "ModelTypes.h"
#include "NSCaipClass.h"
#include "NSNumDlg.h"
#include "NSSelectDlg.h"
#include "TableViewDataSource.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <memory>

class ImageView;
class NSATreeClass;
class QLabel;
class QPushButton;
class TableView;
class TextField;
class UICaipViewController;
class UINumViewController;
class UISelectViewController;

class UICaipFormViewController : public QWidget,
                                 public NSNumDlg,
                                 public NSSelectDlg,
                                 public AlertViewDelegate,
                                 public TableViewDataSource {
    Q_OBJECT
public:
    // The grid shows two whole rows in landscape and three in portrait.
    static constexpr int kRowHeight = 35;
    static constexpr int kMethodsPerRow = 5;
    static constexpr int kEntriesPerRow = 6;
    // A drag pages when it travels this far across and drifts no more than so.
    static constexpr qreal kSwipeDistance = 25;
    static constexpr qreal kSwipeDrift = 20;

    explicit UICaipFormViewController(QWidget* parent = nullptr);
    ~UICaipFormViewController() override;

    // ---- Set by the detail screen before the form first shows ----
    void setCaipController(UICaipViewController* screen) { m_caipController = screen; }
    UICaipViewController* caipController() const { return m_caipController; }
    void setM_dish(const DishPtr& line) { m_line = line; }
    const DishPtr& m_dish() const { return m_line; }
    void setM_zuofs(const std::shared_ptr<NSATreeClass>& methods) { m_methods = methods; }
    // The detail's taste table with its marks: the detail's own, not the menu's.
    void setM_kouws(const std::shared_ptr<NSATreeClass>& tastes) { m_kouws = tastes; }
    // The remark typed last on this form ("" before one).
    const QString& lastRemark() const { return m_lastRemark; }
    const std::shared_ptr<NSATreeClass>& m_zuofs() const { return m_methods; }
    // The menu dish of the line (null when it is not on the menu), from loading on.
    const CaipPtr& m_caip() const { return m_caipValue; }

    // ---- Lifecycle and layout ----
    // Loads the form (runs once, on first show).
    void viewDidLoad();
    bool isViewLoaded() const { return m_loaded; }
    void showInterface();
    // Refreshes labels, surcharge and summary, and rebuilds the grid.
    void showDish();
    bool shouldAutorotateToInterfaceOrientation(int orientation);
    // The overlay gate: YES when a keypad or the taste dialog is open; it
    // closes unless `keep`.
    // Any remark being typed is stored first.
    bool isSubViewShow(bool keep);

    // ---- Tabs ----
    void OnButtonZf();
    void OnButtonKouw();
    void OnButtonSpec();
    void OnButtonUnits();
    int tableType() const { return m_tableType; }

    // ---- Units, portions, quantities and price ----
    void addUnitsButton();
    void unitsL();
    void unitsZ();
    void unitsD();
    // The line's unit and its price; NO when nothing changed.
    bool changePrice(const QString& unit);
    void didSelectUnits(int index);
    void changePrice();
    void OnButtonShul();
    void shulAdd();
    void shulDel();
    void tiaoz();

    // ---- Methods, tastes, remark, extra charge ----
    void didSelectZuof(int index);
    void didSelectKouw(int index);
    void OnButtonJiaj();
    bool textFieldShouldReturn();
    void textFieldDidEndEditing();
    int changeZuoShulRow() const { return m_changeZuoShulRow; }

    // ---- Overlay owners ----
    void NumDlgOk() override;
    void NumDlgCancel() override;
    void SelectDlgOk() override;
    void SelectDlgCancel() override;
    void alertView(QWidget* alert, int buttonIndex) override;
    UINumViewController* numController() const;
    UISelectViewController* selectController() const;

    // ---- The grid ----
    int numberOfSections(TableView&) override { return 1; }
    int numberOfRows(TableView&, int section) override;
    int heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    std::unique_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& path) override;
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    // The buttons placed in the grid since the last reload.
    const QList<QPushButton*>& zuofkwBS() const { return m_gridButtons; }

    // ---- Outlets ----
    QLabel* tx_Num = nullptr;
    QLabel* tx_Unit = nullptr;
    QLabel* tx_danj = nullptr;
    QLabel* tx_Price = nullptr;
    QLabel* tx_buttom = nullptr;
    QPushButton* bt_danw = nullptr;
    QPushButton* bt_shul = nullptr;
    QPushButton* bt_del = nullptr;
    QPushButton* bt_add = nullptr;
    QPushButton* bt_shul2 = nullptr;
    QPushButton* bt_UnitsL = nullptr;
    QPushButton* bt_UnitsZ = nullptr;
    QPushButton* bt_UnitsD = nullptr;
    QPushButton* bt_Zuof = nullptr;
    QPushButton* bt_Kouw = nullptr;
    QPushButton* bt_Spec = nullptr;
    QPushButton* bt_Units = nullptr;
    QPushButton* bt_changePrice = nullptr;
    ImageView* im_back = nullptr;
    TableView* tb_zuofkw = nullptr;
    // Only while the remark tab shows.
    QPointer<TextField> tf_require;
    QPointer<QPushButton> bt_jiaj;
    // Only for a dish sold in portions.
    QPointer<ImageView> iv_Units;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void buildViews();
    void setTab(int tab);
    void portion(const QString& unit);
    QPushButton* portionButton(const QString& unit) const;
    void clearGrid();
    QPushButton* gridButton(int tag) const;
    QPushButton* makeGridButton(int tag, const QString& title, const QRect& frame, const QString& kind);
    void markGridButton(QPushButton* b, bool chosen);
    void fillRemarkRow(TableViewCell& cell);
    void openKeypad(int tag, const QString& preset, bool signKey, const QString& title);
    void openTasteDialog();
    void refuse(const QString& message);
    void animationFinish(const QString& name);
    QWidget* overlayHost() const;

    UICaipViewController* m_caipController = nullptr; // not owned
    DishPtr m_line;
    CaipPtr m_caipValue;
    std::shared_ptr<NSATreeClass> m_methods;
    std::shared_ptr<NSATreeClass> m_kouws;
    QString m_lastRemark = QString("");
    QPointer<UINumViewController> m_num;
    QPointer<UISelectViewController> m_select;
    QWidget* m_gridHome = nullptr; // where the grid's views wait between cells
    QList<QPushButton*> m_gridButtons;
    int m_tableType = 1;
    int m_changeZuoShulRow = 0;
    bool m_loaded = false;
    bool m_beginRemark = false; // a remark field was just made
    // The drag under way began on the form and has not paged yet.
    bool m_tracking = false;
    QPointF gestureStartPoint;
};
