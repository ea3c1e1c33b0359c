#pragma once
// The settings screen: server addresses, reply time-out, rotation and
// title-total switches, the menu and language in use, the tablet's preset
// waiter and table, and the rows that start the data sync, the system
// update, the data wipe, the clearing of saved orders and the table choice.
//
// The root controller creates it (set), owns it and releases it after
// setBack; the screen leaves through its back button (nothing stored) or OK
// (the edited settings stored, as the user may). Menu and language act at
// once. A touch while the root's selection dialog is open only closes it.

#include "AlertViewDelegate.h"
#include "SegmentedControl.h"
#include "SettingsRows.h"
#include "Switch.h"
#include "TableView.h"
#include "TableViewDataSource.h"
#include "TextField.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

class SwitchViewController;

class UISetViewController : public QWidget, public TableViewDataSource, public AlertViewDelegate {
    Q_OBJECT
public:
    explicit UISetViewController(QWidget* parent = nullptr);
    ~UISetViewController() override;

    void setRootController(SwitchViewController* root) { m_root = root; }
    SwitchViewController* rootController() const { return m_root; }

    // Outlets; a control of a row is null until that row was built.
    TableView* talbe() const { return m_talbe; }
    QLabel* computerID() const { return m_computerID; }
    SegmentedControl* sc_language() const { return m_scLanguage; }
    SegmentedControl* sc_caipuid() const { return m_scCaipuid; }
    TextField* tf_ip1() const { return m_tfIp1; }
    TextField* tf_ip2() const { return m_tfIp2; }
    TextField* tf_outtime() const { return m_tfOuttime; }
    TextField* tf_userName() const { return m_tfUserName; }
    TextField* tf_userPassword() const { return m_tfUserPassword; }
    TextField* tf_deskName() const { return m_tfDeskName; }
    Switch* isHeng() const { return m_isHeng; }
    Switch* isShowTitleMoney() const { return m_isShowTitleMoney; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* okButton() const { return m_ok; }

    // Who sees which rows, from the skin folder, the current user and isSend.
    static SettingsRows::Access access();

    // ---- Table ----
    int numberOfSections(TableView&) override { return SettingsRows::kSections; }
    int numberOfRows(TableView&, int section) override;
    QString titleForHeader(TableView&, int section) override;
    int heightForRow(TableView&, const IndexPath&) override { return SettingsRows::kRowHeight; }
    std::unique_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& path) override;
    void didSelectRow(TableView&, const IndexPath& path) override;

    // ---- Actions ----
    void didChangeSegmentControl(SegmentedControl* sender);
    void ayncCaip();
    void updateSys();
    // kWipeNow wipes at once; anything else asks first.
    void delAllData(int now);
    void delOutDesk();
    void chooseDesk();
    void onok();
    void backToWel();
    // The back button, for callers that only know a way back.
    void goBack() { backToWel(); }
    void alertView(QWidget* alertView, int buttonIndex) override;

    bool shouldAutorotateToInterfaceOrientation(int orientation);
    // The overlay gate: YES when the root's selection dialog was open; it is
    // closed unless `keep`.
    bool isSubViewShow(bool keep);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void viewDidLoad();
    // The screen's words in the language in use.
    void showTexts();
    static QString rowTitle(SettingsRows::Row row);
    // The language control's segment for a language file, -1 for none.
    static int languageSegment(const QString& file);
    void layoutViews();
    void saveAddresses();
    void closeConnection();
    // The closing alert of a sync or update that went through.
    void showDone(const QString& message);
    TextField* makeField(QWidget* home, const QString& name, const QRect& frame, const QString& text);
    Switch* makeSwitch(QWidget* home, const QString& name, const QRect& frame, bool on);
    template <class T> void replace(QPointer<T>& ref, T* fresh);

    SwitchViewController* m_root = nullptr; // not owned
    QPointer<TableView> m_talbe;
    QPointer<QLabel> m_computerID;
    QPointer<SegmentedControl> m_scLanguage;
    QPointer<QPushButton> m_back;
    QPointer<QPushButton> m_ok;
    // Controls of the rows live here between their cells.
    QWidget* m_controls = nullptr;
    QPointer<TextField> m_tfIp1, m_tfIp2, m_tfOuttime, m_tfUserName, m_tfUserPassword, m_tfDeskName;
    QPointer<Switch> m_isHeng, m_isShowTitleMoney;
    QPointer<SegmentedControl> m_scCaipuid;
};
