#pragma once
// The menu browsing screen: the dishes of one category as tiles in one of
// three display modes, the category list down the right, page turns, the
// new-dish and recommended lists and the enlarged picture, picking and
// un-picking dishes, the search bar, the sold-out list and the language.
// Owned by the root controller (type 0 from begin(), type 4 from
// bomAddCaip() to pick an extra set component); the root closes it. It asks
// the root to prepare and show the dish detail (showBigCaip) and to go back;
// the root calls flashCaip() when lines changed elsewhere, bigCaiBack() when
// the detail closes, and shouldAutorotateToInterfaceOrientation() on rotation.
// A dish that needs a choice goes to the root's quick-order dialog
// (showQuickCaip); in type 4 a picked dish joins the open set component list.

#include "AlertViewDelegate.h"
#include "NSCaipViewCell.h"
#include "NSCplbTreeClass.h"
#include "TableViewDataSource.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class ImageButton;
class ImageView;
class QLabel;
class SearchBar;
class SwitchViewController;
class TableView;
class UICplbViewController;

class UISelectCaipViewController : public QWidget, public TableViewDataSource, public AlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kSixPictures = 1;
    static constexpr int kWordList = 2;
    static constexpr int kListWithPicture = 3;

    explicit UISelectCaipViewController(QWidget* parent = nullptr);
    ~UISelectCaipViewController() override;

    void setRootController(SwitchViewController* root) { m_root = root; }
    SwitchViewController* rootController() const { return m_root; }
    void setType(int type) { m_type = type; }
    int type() const { return m_type; }
    void setNowCplb(CplbTreePtr cplb) { m_nowCplb = std::move(cplb); }
    CplbTreePtr nowCplb() const { return m_nowCplb; }
    int showType() const { return m_showType; }

    // NO while a page turn, a category change or the picture's flight runs.
    bool canTouch = true;

    bool shouldAutorotateToInterfaceOrientation(int orientation);
    void showInterface(bool all);
    // Tiles, list highlight, badge and category text.
    void flashCaip();
    void showBottom();
    // The category list chose a category: load it and turn the page.
    void changeCplbFlash();
    void loadNowCplb();
    void show6Pig() { switchMode(kSixPictures); }
    void showNoPig() { switchMode(kWordList); }
    void showListPig() { switchMode(kListWithPicture); }
    void nextPage();
    void lastPage();
    void showDailynew();
    void showRecommend();
    // Opens dish `index` of the shown category in the detail screen.
    void showBigCai(int index);
    void bigCaiBack(bool clearSearch);
    // The overlay gate: empties the search label and puts the keyboard away;
    // always NO (nothing else is open over this screen).
    bool isSubViewShow(bool show);
    void animationFinish(const QString& name, bool finished);

    // Back routes and the order list (the root's own screens).
    void dishlist();
    void backToWel();
    // Refreshes the sold-out list from the server and shows it.
    void lookGuQing();
    // The language prompt (tag 3).
    void didChangeLanguage();

    // Picking: the order and remove buttons of dish `index` (they ask or
    // open first), and, with the picture that flies (none without a tile),
    // one portion more or less.
    void selCaip(int index);
    void selCaip(int index, ImageView* picture);
    void cancelCaip(int index);
    void cancelCaip(int index, ImageView* picture);
    // In type 4 the dish joins the set being edited (or is refused): YES.
    // NO in any other type.
    bool addToBom(const CaipPtr& caip);

    // The search bar: the typed text, and its search button.
    void searchBarTextDidChange(const QString& text);
    void searchBarSearchButtonClicked();

    void alertView(QWidget* alertView, int buttonIndex) override;

    // Views, by outlet name.
    TableView* caipTable() const { return m_caipTable; }
    UICplbViewController* cplbController() const { return m_cplb; }
    SearchBar* caipSearchBar() const { return m_searchBar; }
    QLabel* caipSearchLabel() const { return m_searchLabel; }
    QLabel* lb_bottom() const { return m_lbBottom; }
    ImageView* iv_yuan() const { return m_ivYuan; }
    QLabel* lb_dln() const { return m_lbDln; }
    ImageView* showCaipIV() const { return m_showCaipIV; }
    ImageButton* button(const char* name) const;
    const std::vector<std::unique_ptr<NSCaipViewCell>>& caipViewCells() const { return m_cells; }
    // The first tile made for dish `index` in this load, if any.
    NSCaipViewCell* tileFor(int index) const;
    // The row at the top of the tile table.
    int topRow() const;
    // Dish pictures read since the screen was made (each tile reads one).
    int picturesRead() const { return m_picturesRead; }
    // Where the last enlarged picture started its flight, in the screen.
    QRect lastFlightStart() const { return m_flightStart; }
    // Page transitions run since the screen was made.
    int pageTurns() const { return m_pageTurns; }
    // Flying pictures: the number of the last one, and those still flying.
    int bufferImageInt() const { return m_bufferImageInt; }
    const QList<QPointer<ImageView>>& bufferImageVS() const { return m_bufferImageVS; }
    int bufferButtonTag() const { return m_bufferButtonTag; }

    // TableViewDataSource
    int numberOfSections(TableView&) override;
    int numberOfRows(TableView&, int section) override;
    int heightForRow(TableView&, const IndexPath&) override;
    std::unique_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& path) override;
    void didSelectRow(TableView&, const IndexPath&) override { isSubViewShow(false); }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void switchMode(int mode);
    void pageTurn(bool down, const std::function<void()>& change);
    void showList(const char* file, const char* name, const QString& notice);
    void fillTile(NSCaipViewCell& tile, const NSCaipClass& caip, int index, int slot, bool landscape);
    void addSelTb(const NSCaipClass& caip, NSCaipViewCell& tile);
    QPixmap tilePicture(const NSCaipClass& caip);
    QRect tilePosition(int index) const;
    QString deskId() const;
    void layoutButtons(bool landscape);
    void fly(ImageView* picture, int index, bool back);
    void saveAndRefresh();
    void alert(const QString& message);

    SwitchViewController* m_root = nullptr; // not owned
    int m_type = 0;
    int m_showType = kSixPictures;
    CplbTreePtr m_nowCplb;
    std::vector<std::unique_ptr<NSCaipViewCell>> m_cells;
    int m_picturesRead = 0;
    QRect m_flightStart;
    int m_pageTurns = 0;
    int m_bufferButtonTag = -1;
    int m_bufferImageInt = 0;
    QList<QPointer<ImageView>> m_bufferImageVS;

    ImageView* m_imBack;
    TableView* m_caipTable;
    UICplbViewController* m_cplb;
    SearchBar* m_searchBar;
    QLabel* m_searchLabel;
    QLabel* m_lbBottom;
    ImageView* m_ivYuan;
    QLabel* m_lbDln;
    QPointer<ImageView> m_showCaipIV;
};
