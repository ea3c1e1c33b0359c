#pragma once
// The order list of the current table: its lines as rows, a header with the
// table, guests, waiter, dish count and total, and the send of the order.
//
// Owned by the root controller, which opens it over menu browsing or over
// the home screen and removes it when the back button asks (welDishListBack
// or dishlistBackToSelectCaip). It asks the root for logins (loginBack
// answers) and, for an offline table, for a server table (the root resumes
// the send with onSendCaip("NO_LOGIN", sendIndex)). Its keypad, alerts and
// dish pop-up are its own children.

#include "AlertViewDelegate.h"
#include "IndexPath.h"
#include "ModelTypes.h"
#include "NSLoginDlg.h"
#include "NSNumDlg.h"
#include "TableViewDataSource.h"
#include "UIShowXOwner.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class ImageView;
class TableView;
class SwitchViewController;
class UINumViewController;
class UISelectViewController;
class UIShowXViewController;

class UIDishLViewController : public QWidget,
                              public TableViewDataSource,
                              public NSLoginDlg,
                              public NSNumDlg,
                              public UIShowXOwner,
                              public AlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 40;

    explicit UIDishLViewController(QWidget* parent = nullptr);
    ~UIDishLViewController() override;

    void setRootController(SwitchViewController* root) { m_root = root; }
    SwitchViewController* rootController() const { return m_root; }
    void setIsBackToWel(bool v) { m_isBackToWel = v; }
    bool isBackToWel() const { return m_isBackToWel; }
    // -2 no send pending, -1 all or the ticked lines, 0.. one row.
    int sendIndex() const { return m_sendIndex; }
    void setSendIndex(int v) { m_sendIndex = v; }

    // Layout for the current orientation, with the buttons' pictures or
    // (NO) with a reload of the list instead.
    void showInterface(bool withImages);
    bool shouldAutorotateToInterfaceOrientation(int orientation);
    void didReceiveMemoryWarning();
    // The back button.
    void backToSelectCaip();
    void goBack() { backToSelectCaip(); }
    void addToolBar() {}
    // Reload of the list (m_dishTable) and so of the header.
    void reloadData();
    // The table title after a table choice; the opening panel comes with
    // the table operations, so for now a reload.
    void changeDeskTitle(bool fromChoice);

    // Sending.
    void sendAllDish();
    bool onSendCaip(const QString& marker, int index);
    void loginBack(int loginType, bool success) override;
    bool isSubViewShow(bool testOnly);
    bool updateMenu();

    // Row operations, by row.
    void chooseCaip(int row);
    void changeQC(int row);
    void chengZ(int row);
    void showCaipX(int row);
    void clearShow() override;
    void addCaipQ(int row);
    void delCaipQ(int row);
    void sendOneDish(int row);

    // Dialog answers.
    void alertView(QWidget* alert, int buttonIndex) override;
    void NumDlgOk() override;
    void NumDlgCancel() override;

    // TableViewDataSource.
    int numberOfSections(TableView& table) override;
    int numberOfRows(TableView& table, int section) override;
    std::unique_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& path) override;
    void willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override { isSubViewShow(false); }
    EditingStyle editingStyleForRow(TableView& table, const IndexPath& path) override;
    void commitEditing(TableView& table, EditingStyle style, const IndexPath& path) override;

    // Outlets.
    TableView* m_dishTable = nullptr;
    QLabel* tableTitle = nullptr;
    ImageView* im_back = nullptr;
    ImageView* iv_moneytitle = nullptr;
    QLabel* lb_moneytitle = nullptr;
    QLabel* lb_quality = nullptr;
    QLabel* lb_money = nullptr;
    QLabel* lb_user = nullptr;
    QPointer<QLabel> l_zuot, l_rens;
    QPushButton *bt_back = nullptr, *bt_otherFun = nullptr, *bt_del = nullptr, *bt_call = nullptr,
                *bt_giving = nullptr, *bt_fwykr = nullptr, *bt_trun = nullptr;
    QPushButton *bt_top1 = nullptr, *bt_top2 = nullptr, *bt_top3 = nullptr, *bt_top4 = nullptr;
    QPointer<QPushButton> bt_send, bt_desk, bt_rens;

    UINumViewController* numViewController() const;
    UIShowXViewController* showXViewController() const;
    UISelectViewController* selectViewController() const;
    const DishPtr& buffertuiCai() const { return m_buffertuiCai; }
    QTimer& xTimer() { return m_xTimer; }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::unique_ptr<TableViewCell> buildRow(int row, bool landscape);
    const QPixmap& cached(QPixmap& slot, const QString& name);
    void layoutButtons(bool landscape);
    void showAlert(const QString& title, const QString& message, const QString& cancel, const QStringList& others,
                   int tag);
    void applySendOutcome(int outcome);

    SwitchViewController* m_root = nullptr; // not owned
    bool m_isBackToWel = false;
    int m_sendIndex = -2;
    QPointer<UINumViewController> m_num;
    QPointer<UISelectViewController> m_select;
    QPointer<UIShowXViewController> m_showX;
    QTimer m_xTimer;
    DishPtr m_buffertuiCai;
    QPixmap tableI1, tableI2, checkI, levelI1, levelI2, levelI3, levelI4, levelI6;
    int m_stripeOrientation = -1; // the pair cached in tableI1/tableI2
};
