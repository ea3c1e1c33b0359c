#pragma once
// The reservation search: a text, the reservations the server finds for it,
// the choice of one and of the table to import it into, and the import.
//
// Owned by the root controller, which shows it over its view (entry 12 of
// the order list's other functions) and deletes it on yudingChooseBack (the
// back button) or after a successful import. The import itself is the
// reservation view's, which this screen opens over itself in import mode;
// the table list and that view are this screen's children.

#include "ModelTypes.h"
#include "NSSelectDlg.h"
#include "ReservationSearch.h"
#include "TableViewDataSource.h"

#include <QPointer>
#include <QWidget>

class ImageView;
class QLabel;
class QPushButton;
class SwitchViewController;
class TableView;
class TextField;
class UISelectViewController;
class UIYuDingViewController;

class UIYuDingChooseViewController : public QWidget, public TableViewDataSource, public NSSelectDlg {
    Q_OBJECT
public:
    explicit UIYuDingChooseViewController(QWidget* parent = nullptr);
    ~UIYuDingChooseViewController() override;

    // Button actions.
    void searchYuDing();
    void selectDesk();
    void onOK();
    void onBack();

    // The table list's answers.
    void SelectDlgOk() override;
    void SelectDlgCancel() override;

    bool shouldAutorotateToInterfaceOrientation(int orientation);
    void showInterface(bool withImages);

    const ReservationSearch& search() const { return m_search; }
    // The import's target table; null until one is chosen or taken.
    const DeskPtr& m_desk() const { return m_target; }
    UISelectViewController* selectViewController() const { return m_select; }
    UIYuDingViewController* yudingViewController() const { return m_yuding; }

    // TableViewDataSource.
    int numberOfRows(TableView&, int) override;
    std::unique_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& path) override;
    void didSelectRow(TableView&, const IndexPath& path) override;

    // Outlets.
    ImageView* im_back = nullptr;
    QLabel* lb_title = nullptr;
    TextField* tf_title = nullptr;
    QPushButton* bt_search = nullptr;
    QPushButton* bt_desk = nullptr;
    QPushButton* bt_onOk = nullptr;
    QPushButton* bt_back = nullptr;
    TableView* tb_yuding = nullptr;

private:
    void showAlert(const QString& message);
    // The import's target table, named on the title.
    void chooseTarget(const QString& id, const QString& name, const QString& room);
    SwitchViewController* root() const;

    ReservationSearch m_search;
    DeskPtr m_target;
    QPointer<UISelectViewController> m_select;
    QPointer<UIYuDingViewController> m_yuding;
};
