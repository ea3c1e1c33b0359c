#pragma once
// The dish search over the home screen: a search bar over a list of the
// dishes whose quick code, name or id holds the typed text, each row with
// the dish's name, price, unsent quantity and remove and add buttons.
// Adding and removing change the current table's order at once (new lines,
// never lines taken back from the deleted list) and refresh the home
// screen's form. Owned by the root controller (showSearchViewController);
// a touch outside the bar and the rows asks the root for searchBack, which
// slides it away and releases it. The root calls flashCaip() when the
// quick-order dialog closes and shouldAutorotateToInterfaceOrientation() on
// rotation.

#include "NSCaipViewCell.h"
#include "NSCplbTreeClass.h"
#include "TableViewDataSource.h"

#include <QWidget>
#include <memory>
#include <vector>

class SearchBar;
class TableView;
class SwitchViewController;

class UISearchViewController : public QWidget, public TableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 50;

    explicit UISearchViewController(QWidget* parent = nullptr);
    ~UISearchViewController() override;

    SearchBar* caipSearchBar() const { return m_searchBar; }
    TableView* caipTable() const { return m_caipTable; }
    const std::vector<std::unique_ptr<NSCaipViewCell>>& caipViewCells() const { return m_cells; }
    // The current result; none until the first search.
    CplbTreePtr nowCplb() const { return m_nowCplb; }
    // The tile of result row `row`, if it was built.
    NSCaipViewCell* tileFor(int row) const;

    void searchBarTextDidChange(const QString& text);
    void searchBarSearchButtonClicked();
    // Reloads the result rows.
    void flashCaip();
    // The add and remove buttons of result row `index`.
    void selCaip(int index);
    void cancelCaip(int index);
    bool shouldAutorotateToInterfaceOrientation(int orientation);

    // TableViewDataSource
    int numberOfSections(TableView&) override { return 1; }
    int numberOfRows(TableView&, int section) override;
    int heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    std::unique_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& path) override;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The search field takes the keys, its text chosen whole so that the
    // next key starts a new search while the rows still show what it found.
    void typeAnew();
    void addSelTb(const NSCaipClass& caip, NSCaipViewCell& tile);
    void addOne(int index);
    // After every change: save the table, reload the rows, refresh the home form.
    void changed();
    SwitchViewController* root() const;

    std::vector<std::unique_ptr<NSCaipViewCell>> m_cells;
    CplbTreePtr m_nowCplb;
    QWidget* m_card;
    SearchBar* m_searchBar;
    bool m_chosenWhole = false; // the text was chosen whole and not typed into since
    TableView* m_caipTable;
};
