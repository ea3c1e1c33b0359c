#pragma once
// One reservation for one table: the guest's data and the reserved dishes,
// and the confirmation.
//
// Mode kOpenTable: the root controller shows it over its view for a
// reserved table the user chose; OK asks the root for yudingBackOK, back
// for yudingBack, and the root fades it out and deletes it.
// Mode kImport: the reservation search shows it over its own view for the
// reservation and target table the user picked; OK runs the import
// (ReservationImport: the target becomes current with the reserved lines),
// then hands this view to the root (setYudingViewController) and asks for
// yudingBackOK2, which closes this view and the search. A failed import
// puts the previous table back and leaves this view up; back deletes this
// view only. An import whose dishes have not reached the table is kept
// (ReservationImports) for the search to offer again.

#include "ModelTypes.h"
#include "NSDingDClass.h"
#include "ReservationImports.h"
#include "TableViewDataSource.h"

#include <QPixmap>
#include <QWidget>
#include <memory>

class ImageView;
class NSYuDingClass;
class QLabel;
class QPushButton;
class SwitchViewController;
class TableView;
class TextView;

class UIYuDingViewController : public QWidget, public TableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kOpenTable = 0;
    static constexpr int kImport = 2;
    static constexpr int kRowHeight = 40;

    explicit UIYuDingViewController(QWidget* parent = nullptr);
    ~UIYuDingViewController() override;

    int yudType = kOpenTable;
    // The table: the current one when opening, the target when importing.
    void setM_selectDesk(const DeskPtr& desk);
    const DeskPtr& m_selectDesk() const { return m_desk; }
    void setM_yuDing(std::shared_ptr<NSYuDingClass> yuding);
    const std::shared_ptr<NSYuDingClass>& m_yuDing() const { return m_record; }
    void setRootController(SwitchViewController* root) { m_root = root; }
    // The search's row of the reservation being imported, with this
    // tablet's unfinished import of it when the row offered one.
    void setSearchEntry(const ReservationImports::Entry& entry) { m_listed = entry; }
    SwitchViewController* rootController() const { return m_root; }

    // The finish and back buttons.
    void onOk();
    void onCancel();

    bool shouldAutorotateToInterfaceOrientation(int orientation);
    void showInterface(bool withImages);
    void didReceiveMemoryWarning();

    // TableViewDataSource.
    int numberOfRows(TableView&, int) override;
    std::unique_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& path) override;

    // Outlets.
    ImageView* im_back = nullptr;
    QLabel* lb_title = nullptr;
    TextView* tv_yuDingInfo = nullptr;
    QLabel* lb_tb = nullptr;
    TableView* tb_dishs = nullptr;
    QPushButton* bt_ok = nullptr;
    QPushButton* bt_back = nullptr;

private:
    // The title and the guest text from the table and the reservation.
    void showTexts();
    const QPixmap& icon(int type);

    // The import: the server's answer, then the dishes onto the table.
    void import();

    DeskPtr m_desk;
    std::shared_ptr<NSYuDingClass> m_record;
    ReservationImports::Entry m_listed;
    SwitchViewController* m_root = nullptr; // not owned
    QPixmap levelI1, levelI2, levelI3, levelI4, levelI6;
};
