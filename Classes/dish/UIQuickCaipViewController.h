#pragma once
// The quick-order dialog: a panel over the whole screen that completes a
// freshly picked line (quantity on its own number keys, unit, cooking
// methods with counts, tastes, a free-text taste, an extra charge, and the
// name and price of a custom dish) and appends it to the current table.
//
// Owned by the root controller (showQuickCaip), which sets the menu dish,
// the line and itself before the view first shows; it closes only through
// the root's quickCaipBack (cancel, or a confirmation that appended the
// line), which refreshes the order marks of the screens underneath. Its
// keypad, taste dialog and alerts are its own children. The line is edited
// in place only for unit, price and surcharges; the confirmation works on a
// copy and writes it back only when every check passed, so a refused
// confirmation leaves the line and the picked tastes as they were.

#include "AlertViewDelegate.h"
#include "ModelTypes.h"
#include "NSCaipClass.h"
#include "NSNumDlg.h"
#include "NSSelectDlg.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class AlertView;
class NSATreeClass;
class QLabel;
class QPushButton;
class ScrollView;
class SwitchViewController;
class TextField;
class UINumViewController;
class UISelectViewController;

class UIQuickCaipViewController : public QWidget, public NSNumDlg, public NSSelectDlg, public AlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 600;
    static constexpr int kPanelHeight = 500;
    // Unit and method buttons: one every 130 points, 105 x 50 each.
    static constexpr int kButtonPitch = 130;
    static constexpr QSize kButtonSize{105, 50};

    explicit UIQuickCaipViewController(QWidget* parent = nullptr);
    ~UIQuickCaipViewController() override;

    // Set by the creator before the view first shows.
    void setM_caip(const CaipPtr& caip) { m_caipValue = caip; }
    const CaipPtr& m_caip() const { return m_caipValue; }
    void setM_dish(const DishPtr& line) { m_dishValue = line; }
    const DishPtr& m_dish() const { return m_dishValue; }
    void setRootController(SwitchViewController* root) { m_root = root; }
    SwitchViewController* rootController() const { return m_root; }

    // Builds the panel from the dish and the line (runs once, on first show).
    void viewDidLoad();
    bool isViewLoaded() const { return m_loaded; }
    bool shouldAutorotateToInterfaceOrientation(int orientation);

    // ---- Actions (the panel's buttons call them; tests may too) ----
    void onButtonNum(int tag);
    void selectDanw(int index);
    void selectZuof(int row);
    void onButtonKouw();
    void OnButtonJiaj();
    // The OK button; `noAlert` is the re-entry after the custom-dish question.
    void onOk(bool noAlert = false);
    void onCancel();

    // ---- Refreshes ----
    void showDishName();
    // The sold-out mark beside the name while the dish is sold out
    // (SoldOutList); the root calls it again when the list changes.
    void showSoldOut();
    QLabel* soldOutMark() const { return m_soldOutMark; }
    void loadZuof();
    void showZuof();
    void loadDanwShow();

    // ---- Dialog owners ----
    void NumDlgOk() override;
    void NumDlgCancel() override;
    void SelectDlgOk() override;
    void SelectDlgCancel() override;
    void alertView(QWidget* alert, int buttonIndex) override;

    // ---- State and views ----
    QString ns_num() const { return m_num; }
    bool isfirstNum() const { return m_isfirstNum; }
    const std::shared_ptr<NSATreeClass>& m_zuofs() const { return m_zuofsValue; }
    // The dialog's taste table: a copy of the menu's, its marks the tastes picked here.
    const std::shared_ptr<NSATreeClass>& m_kouws() const { return m_kouwsValue; }
    // The free words of the last confirmation (a custom dish's name, or the
    // free taste typed), "" before one.
    const QString& lastFreeWords() const { return m_lastFreeWords; }
    int changeZuoShulRow() const { return m_changeZuoShulRow; }
    // A dish sold at the day's price: its price is typed in the panel.
    bool marketPrice() const;
    UINumViewController* numController() const;
    UISelectViewController* selectController() const;
    QWidget* subview() const { return m_subview; }
    TextField* tf_num() const { return m_tfNum; }
    TextField* tf_caipname() const { return m_tfCaipname; }
    TextField* tf_price() const { return m_tfPrice; }
    TextField* tf_otherKouw() const { return m_tfOtherKouw; }
    QLabel* lb_shul() const { return m_lbShul; }
    QLabel* lb_guig() const { return m_lbGuig; }
    QLabel* lb_zuof() const { return m_lbZuof; }
    QPushButton* numKey(int tag) const; // 0..11; 11 is bt_del
    QPushButton* bt_del() const { return numKey(11); }
    QPushButton* bt_ok() const { return m_btOk; }
    QPushButton* bt_cancel() const { return m_btCancel; }
    QPushButton* bt_kouw() const { return m_btKouw; }
    QPushButton* bt_jiaj() const { return m_btJiaj; }
    ScrollView* sv_zuof() const { return m_svZuof; }
    ScrollView* sv_guig() const { return m_svGuig; }
    const QList<QPushButton*>& zuofbts() const { return m_zuofbts; }
    const QList<QPushButton*>& guigbts() const { return m_guigbts; }

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // A touch on the panel beside its controls (the quantity, a caption)
    // ends the typing of the name or price: the number keys type the
    // quantity again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The overlay gate: with the keypad or the taste dialog open, an action
    // only closes it. YES when one was open.
    bool isSubViewShow();
    void buildViews();
    QPushButton* rowButton(QWidget* parent, const QString& title, int tag, bool checked, int checkX);
    void openCountKeypad(int row);
    void openKeypad(int tag, const QString& preset, bool negative, const QString& title);
    AlertView* notice(const QString& message);
    // A number key while the price field has the focus.
    void typePrice(int tag);
    // The confirmation on a copy of the line; true when it was appended.
    bool confirm(bool noAlert);
    void close();

    CaipPtr m_caipValue;
    DishPtr m_dishValue;
    SwitchViewController* m_root = nullptr; // not owned
    std::shared_ptr<NSATreeClass> m_zuofsValue;
    std::shared_ptr<NSATreeClass> m_kouwsValue;
    QString m_lastFreeWords = QString("");
    QString m_num = QStringLiteral("1");
    bool m_isfirstNum = true;
    int m_changeZuoShulRow = 0;
    bool m_loaded = false;
    bool m_closed = false;
    QPointer<QWidget> m_question; // the custom-dish question while it is open
    QPointer<AlertView> m_keyRefusal; // why a number key was refused, while it shows

    QPointer<UINumViewController> m_numController;
    QPointer<UISelectViewController> m_selectController;
    QWidget* m_subview = nullptr;
    TextField* m_tfNum = nullptr;
    TextField* m_tfCaipname = nullptr;
    TextField* m_tfPrice = nullptr;
    TextField* m_tfOtherKouw = nullptr;
    QPointer<QLabel> m_soldOutMark;
    QLabel* m_lbShul = nullptr;
    QLabel* m_lbGuig = nullptr;
    QLabel* m_lbZuof = nullptr;
    QLabel* m_lbYuan = nullptr;
    QPushButton* m_numKeys[12] = {};
    QPushButton* m_btOk = nullptr;
    QPushButton* m_btCancel = nullptr;
    QPushButton* m_btKouw = nullptr;
    QPushButton* m_btJiaj = nullptr;
    ScrollView* m_svZuof = nullptr;
    ScrollView* m_svGuig = nullptr;
    QList<QPushButton*> m_zuofbts;
    QList<QPushButton*> m_guigbts;
};
