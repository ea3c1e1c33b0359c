#pragma once
// The components of one set line (type 1), or the read-only sold-out list
// (type 2): one row per component with its picture, names, price, quantity,
// tastes and sold-out marks, and under the list their number and total.
// In type 1 a guest removes a component, opens one in the detail screen, or
// adds an extra one picked on a second menu screen.
//
// Owned by the root controller (showBomDish, showSellOutList), which sets
// the type, itself, the line (getSelectDish) and loadExDishs before the view
// first shows, reloads the list after a component's detail or the extra
// picker closed, and closes it (BomCaiBackToSelect, run by the back button).
// The list works on the set line's own components: what it removes leaves
// the set line at once; the table's order is the detail screen's to change.
// The rows' rules live in SetComponentList.

#include "ModelTypes.h"
#include "NSCaipClass.h"
#include "TableViewDataSource.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <vector>

class ImageButton;
class ImageView;
class NSCaipViewCell;
class QLabel;
class QPushButton;
class SetComponentList;
class SwitchViewController;
class TableView;

class UITaoCanViewController : public QWidget, public TableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 200;

    explicit UITaoCanViewController(QWidget* parent = nullptr);
    ~UITaoCanViewController() override;

    // ---- Set by the root before the view first shows ----
    void setRootController(SwitchViewController* root) { m_root = root; }
    SwitchViewController* rootController() const { return m_root; }
    void setType(int type) { m_type = type; }
    int type() const { return m_type; }
    bool getSelectDish(const DishPtr& line);
    const DishPtr& m_dish() const;
    // Takes the set line's components, building them from the set-meal
    // table the first time.
    void loadExDishs();

    // The set line's components and their menu items, row by row (an item
    // is null where the menu lacks the dish).
    const QList<DishPtr>& m_ExDishs() const;
    QList<CaipPtr> m_ExCaips() const;
    // An extra component joins the set line, shown with its menu item.
    void addExDish(const DishPtr& line, const CaipPtr& caip);

    // Reloads the rows and the totals (tb_dishs).
    void reloadData();
    bool shouldAutorotateToInterfaceOrientation(int orientation);

    // ---- Actions ----
    void onCancel();
    void addCaip();
    void removeBomCai(int row);
    void showBigCai(int row);

    // ---- Table ----
    int numberOfSections(TableView&) override;
    int numberOfRows(TableView&, int section) override;
    int heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    std::unique_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& path) override;

    // ---- Views ----
    TableView* tb_dishs() const { return m_tbDishs; }
    QPushButton* bt_back() const { return m_btBack; }
    QPushButton* bt_add() const { return m_btAdd; }
    QLabel* lb_title() const { return m_lbTitle; }
    QLabel* lb_moneytitle() const { return m_lbMoneytitle; }
    QLabel* lb_shul() const { return m_lbShul; }
    QLabel* lb_money() const { return m_lbMoney; }
    ImageView* im_back() const { return m_imBack; }
    ImageView* im_kong() const { return m_imKong; }
    ImageView* im_bottom() const { return m_imBottom; }
    // The tile of row `row` of the current load, or null.
    NSCaipViewCell* tileFor(int row) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void viewDidLoad();
    void buildViews();
    void showInterface(bool first);
    void showCaipMoney();
    void placeTotals();
    QPixmap thumbnail(const NSCaipClass* caip) const;
    void addSelTb(const QString& id, NSCaipViewCell& tile);

    SwitchViewController* m_root = nullptr; // not owned
    int m_type = 1;
    std::unique_ptr<SetComponentList> m_list;
    bool m_loaded = false;
    bool m_closed = false;
    // Tiles of the current load by row; a reload starts them again.
    std::vector<std::unique_ptr<NSCaipViewCell>> m_tiles;

    ImageView* m_imBack = nullptr;
    ImageView* m_imKong = nullptr;
    ImageView* m_imBottom = nullptr;
    TableView* m_tbDishs = nullptr;
    QPushButton* m_btBack = nullptr;
    QPushButton* m_btAdd = nullptr;
    QLabel* m_lbTitle = nullptr;
    QLabel* m_lbMoneytitle = nullptr;
    QLabel* m_lbShul = nullptr;
    QLabel* m_lbMoney = nullptr;
};
