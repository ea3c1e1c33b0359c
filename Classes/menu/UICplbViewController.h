#pragma once
// The category column of the menu screen. Owned by the menu screen (a child
// of its view, made with it); it tells the menu screen of a chosen category
// by storing the section and row in supCplbCount/subCplbCount and calling
// its changeCplbFlash(). Flat for a one-level menu, an accordion of the
// top-level categories for a two-level one, the sub-categories of the tree
// the menu was opened with otherwise.

#include "CplbListShape.h"
#include "TableViewDataSource.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class ImageButton;
class ImageView;
class QLabel;
class TableView;
class UISelectCaipViewController;

class UICplbViewController : public QWidget, public TableViewDataSource {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 52;

    explicit UICplbViewController(QWidget* parent = nullptr);
    ~UICplbViewController() override;

    void setSelectCaipController(UISelectCaipViewController* screen) { m_selectCaip = screen; }
    UISelectCaipViewController* selectCaipController() const { return m_selectCaip; }

    int supCplbCount = 0; // section of the chosen button
    int subCplbCount = 0; // row of the chosen button
    int selectButtontag() const { return m_selectButtontag; }
    const QList<int>& sections_isopen() const { return m_sectionsOpen; }

    TableView* cplbTable() const { return m_table; }
    // The category button now on screen with this tag, if any.
    ImageButton* buttonWithTag(int tag) const;
    // The button that carries the marker, if on screen.
    ImageButton* markedButton() const;

    void flashSelect(ImageButton* button);
    // A tap on a category button (touch down).
    void didSelectRow(ImageButton* button);
    // A tap on a section header: opens it, closing any other.
    void onSection(int section);
    // The overlay gate of the menu screen (asked with `show` NO; YES never).
    bool isSubViewShow(bool show) const;
    // Reads the menu's shape again and rebuilds the list.
    void reloadData();

    // TableViewDataSource
    int numberOfSections(TableView&) override;
    int numberOfRows(TableView&, int section) override;
    int heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    std::unique_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& path) override;
    int heightForHeader(TableView&, int section) override;
    std::unique_ptr<QWidget> viewForHeader(TableView&, int section) override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    CplbListShape shape() const;
    void ensureMarker();

    QPointer<UISelectCaipViewController> m_selectCaip; // not owned
    TableView* m_table;
    QPixmap m_imageDown, m_imageDown2, m_imageDown3;
    // Inside the marked button; made again when that button's cell went.
    QPointer<ImageView> m_selectImageView;
    QPointer<QLabel> m_selectLabel;
    QList<int> m_sectionsOpen;
    int m_selectButtontag = 0;
};
