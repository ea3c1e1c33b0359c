#pragma once
// The order list of the current table: its lines as rows, a header with the
// table, guests, waiter, dish count and total, and the send of the order.
//
// Owned by the root controller, which opens it over menu browsing or over
// the home screen and removes it when the back button asks (welDishListBack
// or dishlistBackToSelectCaip). It asks the root for logins (loginBack
// answers) and, for an offline table, for a server table (chooseDeskForSend:
// the root resumes that send, and only that one, with onSendCaip("NO_LOGIN",
// its lines) once a server table is current); it asks the root for the
// dish detail of a line to modify (the root reloads the list on return), the
// sold-out list, the offline tables, the reports and the reservations. Its
// keypad, selection dialog, alerts and dish pop-up are its own children:
// each answer comes back to one of three dispatchers (alertView, NumDlgOk,
// SelectDlgOk) by the tag in OrderListTags.h.
//
// The definitions stand in one file per concern: UIDishLViewController.cpp
// (views and layout), ...Rows, ...Dialogs, ...Send, ...LineOps, ...Returns
// and ...Table.

#include "AccessRules.h"
#include "AlertViewDelegate.h"
#include "BillDiscount.h"
#include "IndexPath.h"
#include "LineReturns.h"
#include "ModelTypes.h"
#include "NSLoginDlg.h"
#include "NSNumDlg.h"
#include "NSSelectDlg.h"
#include "TableViewDataSource.h"
#include "UIShowXOwner.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class TextField;
class TextView;
class ImageView;
class NSATreeClass;
class TableView;
class SwitchViewController;
class UINumViewController;
class UISelectViewController;
class UIShowXViewController;

class UIDishLViewController : public QWidget,
                              public TableViewDataSource,
                              public NSLoginDlg,
                              public NSNumDlg,
                              public NSSelectDlg,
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
    // The lines of the send in progress across its passes: -1 all or the
    // ticked lines, 0.. one row. Owned by this screen: onSendCaip writes it
    // on each pass, and the passes it resumes itself (the confirmation, the
    // login callback) read it. The root never reads it: a send that waits
    // for a table hands its lines to chooseDeskForSend, and the root resumes
    // with that copy. The setter serves tests that resume a pass.
    int sendIndex() const { return m_sendIndex; }
    void setSendIndex(int v) { m_sendIndex = v; }
    // The row a line operation works on (delete, return, hasten).
    int lineRow() const { return m_lineRow; }
    void setLineRow(int v) { m_lineRow = v; }

    // Layout for the current orientation, with the buttons' pictures or
    // (NO) with a reload of the list instead.
    void showInterface(bool withImages);
    bool shouldAutorotateToInterfaceOrientation(int orientation);
    void didReceiveMemoryWarning();
    // The back button.
    void backToSelectCaip();
    void goBack() { backToSelectCaip(); }
    // Reload of the list (m_dishTable) and so of the header.
    void reloadData();
    // The opening panel: opens a free table or modifies an opened one.
    // fromChoice: the root made a free table current after a table choice;
    // without it an offline table is refused.
    void changeDeskTitle(bool fromChoice);

    // Sending.
    void sendAllDish();
    virtual bool onSendCaip(const QString& marker, int index);
    void loginBack(int loginType, bool success) override;
    // The overlay gate: YES when the root shows a login panel, the selection
    // dialog or a keypad, which is closed unless `testOnly`.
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

    // Lines: modify, delete one (a sent one is returned instead), the
    // ticked ones ("NO_ALERT" without asking) and every unsent one (ask
    // true asks first).
    void modifyCaip(int row);
    void delDish(int row);
    virtual void delDishs(const QString& marker = QString());
    virtual void delAllDish(bool ask);
    // Tastes and free words for every new line.
    void allDishKouw();
    // The tastes every new line held when the taste dialog opened; none
    // while it is closed.
    const std::optional<QStringList>& allKouws() const { return m_allKouws; }
    // The free words tastes for all gave the new lines last; "" again when
    // another table is chosen.
    const QString& lastFreeWords() const { return m_lastFreeWords; }

    // Returns and gifts of sent lines (the return lines and the lines given
    // come from TableOrder). tuiCai sends the one-line return prepared in
    // buffertuiCai, tuiCais returns the ticked sent lines in full; giving
    // takes "NO_LOGIN" after its login and "NO_YUANY" once the reason is
    // chosen.
    void tuiCai();
    void tuiCais(const QString& code);
    void giving(const QString& marker = QString());
    // Hastening a sent line (the row's button), marking the ticked sent
    // lines served, and serve now / hold for every new line (ask: confirm
    // first).
    void onNote(int row);
    void huacai();
    void allJiQ(bool ask);
    void allJiaoQ(bool ask);

    // The other-functions menu and its entries of its own.
    void otherFun();
    void restoreDeleted();
    void showSoldOut();

    // Table operations: guests, a manual bill total, another table for the
    // list ("NO_LOGIN" after its login), a waiter call, waiter mode.
    void changeRens();
    void changeMoney();
    void chooseDesk(const QString& marker = QString());
    void call();
    void changefwykr(const QString& marker = QString());
    void showfwykr();
    // Copy of the table's lines (the ticked ones, if any) and their paste
    // into another table (ask: confirm first); clearing; a join; the print
    // ("NO_LOGIN" after the login of guest mode).
    virtual void copyDeskDishs();
    virtual void pasteDeskDishs(bool ask);
    virtual void clearDesk();
    virtual void print(const QString& marker = QString());
    virtual void addDeskXiaoF();
    // The join request; guests only for a free table joined (sent as typed).
    bool addDeskXiaoFOk(const std::optional<QString>& guests);
    // The opening panel's fields while they live (kept between panels).
    TextField* openPanelField(int which) const;
    // The print panel's amount field and preview while it is shown.
    TextField* tfZhek() const;
    TextView* tvZhek() const;
    const std::optional<QString>& rebateId() const { return m_discount.templateId(); }
    float rebateMoney() const { return m_discount.amount(); }
    const std::shared_ptr<NSDeskClass>& joinTable() const { return bufferoutDesk; }
    // The return key of any of the screen's fields closes the keyboard.
    bool textFieldShouldReturn(TextField* field);
    void textFieldDidEndEditing(TextField* field);
    // A pause in typing the print panel's amount: the preview follows it.
    void discountAmountTyped();

    // Dialog answers.
    void alertView(QWidget* alert, int buttonIndex) override;
    void willPresentAlertView(QWidget* alert) override;
    void NumDlgOk() override;
    void NumDlgCancel() override;
    void SelectDlgOk() override;
    void SelectDlgCancel() override;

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
    // The caption around the count and the total, each part a label of its
    // own: before the count, after it, before the total.
    QLabel* lb_counttitle = nullptr;
    QLabel* lb_countunit = nullptr;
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
    // The weighing that waits for its confirmation: a copy of the line at
    // weighedRow with the quantity entered.
    const DishPtr& weighed() const { return m_weighed; }
    int weighedRow() const { return m_weighedRow; }
    // The one-line return being prepared for the line at lineRow: its reason,
    // then the quantity to take back; TableOrder::returnOf makes the return
    // lines when it goes.
    struct PreparedReturn {
        float quantity = 0.0f;
        QString reason;
    };
    const std::optional<PreparedReturn>& buffertuiCai() const { return m_buffertuiCai; }
    QTimer& xTimer() { return m_xTimer; }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

    // Operations the dispatchers reach that belong to the table operations,
    // returns, gifts, hastening and printing (tests stand in for some of
    // them to see the dispatch).
    virtual void allJiaoQ();                             // hold every new line
    virtual void allJiQ();                               // serve every new line now
    virtual void chooseRebate();                         // discount templates
    virtual void printStatement();                       // print panel, button 2
    virtual void printGuestBill();                       // print panel, button 3
    virtual void turnDesk();
    virtual void joinConfirmed();                        // alert 11, "onok"
    virtual void openPanelWaiters();                     // alert 12, button 1
    virtual void openPanelConfirmed();                   // alert 12, button 2
    virtual void hastenWithNotice(int entry);
    virtual void returnWithReason(int entry);
    virtual void giveWithReason(int entry);
    virtual void discountChosen(int entry);
    virtual void joinTableChosen(int entry);
    virtual void waiterChosen(int entry);
    virtual void setGuests(int count);
    virtual void returnQuantity(const QString& text);
    virtual void setBillTotal(const QString& text);
    virtual void joinWithGuests(const QString& text);
    virtual void delDishLogined();                       // starts the return at lineRow
    // The dispatchers' own branches.
    virtual void deleteOneConfirmed();                   // alert 4, "onok"
    virtual void applyTastesForAll();                    // selection 980002
    virtual void otherFunction(int entry);               // alert 8
    virtual void confirmWeighing();                      // alert 9, "onok"

private:
    std::unique_ptr<TableViewCell> buildRow(int row, bool landscape);
    const QPixmap& cached(QPixmap& slot, const QString& name);
    void layoutButtons(bool landscape);
    void showAlert(const QString& title, const QString& message, const QString& cancel, const QStringList& others,
                   int tag);
    // The screen's own dialogs: faded in over 0.3 s; a new one replaces the
    // field while an old one may still be fading out.
    void openSelectDlg(std::shared_ptr<NSATreeClass> tree, int tag, const QString& title, bool multi);
    void openNumDlg(int tag, const QString& text, const QString& title);
    void fadeOutSelect();
    void startReturn();
    // What a guest may not do alone (AccessRules::forGuest): YES when the act
    // stops here, a waiter's login asked for (the act goes on after it) or
    // the guest told. Waiter mode lets it through.
    bool stopsGuest(AccessRules::WaiterAct act);
    void deleteTicked();
    // `going`: the lines the send took; after a refusal, those the server
    // turned out to hold from an earlier send whose answer was lost are named.
    void applySendOutcome(int outcome, const QString& refusal = QString(), const QList<DishPtr>& going = {});
    // The keypad's answer for weighing the line at `row`.
    void weighEntered(int row, const QString& text);
    // Says why a send of sendIndex cannot go (sold-out dishes, nothing to
    // order, an exchange under way) and answers YES; NO when it can.
    bool refusesSend(const NSDeskClass& desk);
    void openReasons(const QString& type, int tag, const QString& title);
    // Sends the returns among `lines` (the table's list for the request) and
    // reads the table back.
    LineReturns::Outcome sendReturn(QList<DishPtr> lines);
    // The returns that went without a confirmation go again before a new
    // return may start; YES when there were any (the waiter is told).
    bool resendUnconfirmedReturns();
    void setAllServingTypes(int type);
    // A line sent without a confirmation takes no edit: the waiter is told
    // which lines were left as they are (see NSDishClass::isEditable).
    bool refuseUnconfirmed(const NSDishClass& line);
    void tellUnconfirmed(QStringList names);
    // Table operations.
    void showOpenPanel();
    void fillOpenPanel(QWidget* panel);
    void fillPrintPanel(QWidget* panel);
    void showPrintPanel();
    void reclaimOpenPanelFields();
    void dropOpenPanelFields();
    void printLater(bool guestBill);
    // Prints after asking when the bill leaves out an unpriced dish
    // (`fromPanel`: not printing leads back to the print panel).
    void printAsked(bool guestBill, bool fromPanel);
    // Sends the panel's template and amount; the preview shows the answer.
    // False when the server refused (tellDiscountRefused says why).
    bool applyDiscount();
    void tellDiscountRefused();
    // The print ends without a print (BillDiscount::restore).
    void restoreDiscount();
    bool loginBackForTable(int loginType, bool success);

    SwitchViewController* m_root = nullptr; // not owned
    bool m_isBackToWel = false;
    int m_sendIndex = -1;
    int m_lineRow = -1;
    QPointer<UINumViewController> m_num;
    QPointer<UISelectViewController> m_select;
    QPointer<UIShowXViewController> m_showX;
    QTimer m_xTimer;
    DishPtr m_weighed;
    int m_weighedRow = -1;
    std::optional<PreparedReturn> m_buffertuiCai;
    std::optional<QStringList> m_allKouws;
    QString m_lastFreeWords = QString("");
    // The opening panel's fields: owned here, lent to each panel shown.
    QPointer<TextField> tf_fwy, tf_rens, tf_beiz;
    // What the fields showed when they were made for a table open on the
    // server: a change sends only what the waiter changed of it.
    struct OpenPanelShown {
        QString deskId, bill, guests, waiter, remark;
    };
    std::optional<OpenPanelShown> m_openPanelShown;
    // The print panel's views, owned by the panel.
    QPointer<TextField> tf_zhek;
    QPointer<TextView> tv_zhek;
    // The bill's discount while the print panel is open.
    BillDiscount m_discount;
    bool m_unpricedFromPanel = false; // the unpriced dish's question came from the print panel
    QTimer m_amountTimer; // runs from a key typed in tf_zhek to the preview's refresh
    std::shared_ptr<NSDeskClass> bufferoutDesk;
    QPixmap tableI1, tableI2, checkI, levelI1, levelI2, levelI3, levelI4, levelI6;
    int m_stripeOrientation = -1; // the pair cached in tableI1/tableI2
};
