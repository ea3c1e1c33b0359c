/*
 * Searches the dish database while the user types and lets the found dishes be added to or taken
 * off the current order. A text change or the search key leads to searchBarSearchButtonClicked,
 * which puts a new result in m_nowCplb, drops the old row tiles and reloads the table; cellForRow
 * then builds the rows. The row buttons lead to selCaip and cancelCaip, which leave the decision
 * to the current TableOrder and act on its answer. When the order did change, changed() saves it,
 * reloads the rows and refreshes the home screen.
 */
#include "UISearchViewController.h"

#include "AlertView.h"
#include "DishMarks.h"
#include "ImageButton.h"
#include "InterfaceOrientation.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "ResourceImage.h"
#include "ScreenSize.h"
#include "SearchBar.h"
#include "SoldOutList.h"
#include "SwitchViewController.h"
#include "TableOrder.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextField.h"
#include "TextUtil.h"
#include "UIWelcomeViewController.h"
#include "ViewProps.h"
#include "VirtualForm.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>

namespace {

constexpr int kCardWidth = 520;
constexpr int kCardTop = 40;
constexpr int kSearchBarHeight = 44;

void setSystemFont(QLabel* l) {
    QFont f = l->font();
    f.setPixelSize(16);
    l->setFont(f);
}

// The card under the bar and the rows takes its own touches: only the
// dimmed screen around it closes the search.
class SearchCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset keeps the one-pixel outline inside the widget, where it would
        // otherwise be cut at the edges.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(path, QColor(250, 246, 238));
        p.setPen(QPen(QColor(160, 120, 80), 1));
        p.drawPath(path);
    }
    // Qt hands an ignored mouse event on to the parent, here the search screen, whose release
    // handler closes the search.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};

} // namespace

// m_card is declared before the bar and the table in the class, so it exists when they take it as
// their parent. Keep that member order.
UISearchViewController::UISearchViewController(QWidget* parent)
    : QWidget(parent), m_card(new SearchCard(this)), m_searchBar(new SearchBar(m_card)),
      m_caipTable(new TableView(m_card)) {
    setObjectName(QStringLiteral("UISearchViewController"));
    m_card->setObjectName(QStringLiteral("searchCard"));
    m_searchBar->setObjectName(QStringLiteral("caipSearchBar"));
    m_searchBar->setPlaceholderText(langText("search"));
    m_caipTable->setObjectName(QStringLiteral("caipTable"));
    m_caipTable->setBackgroundColor(Qt::transparent);
    m_caipTable->setRowHeight(kRowHeight);
    m_caipTable->setDataSource(this);
    connect(m_searchBar, &SearchBar::textChanged, this, [this](const QString& t) {
        // Typing ends the chosen-whole state, so the next tap in the field places the cursor as
        // usual.
        m_chosenWhole = false;
        searchBarTextDidChange(t);
    });
    m_searchBar->field()->installEventFilter(this);
    connect(m_searchBar, &SearchBar::searchButtonClicked, this, [this] { searchBarSearchButtonClicked(); });
    // Falls back to 1024 by 748 while the screen size is not known.
    resize(s_width > 0 ? s_width : 1024, s_height > 0 ? s_height : 748);
}

// The tiles go while the card and the table still exist, since Qt deletes child widgets in the
// base class destructor, after this body.
UISearchViewController::~UISearchViewController() {
    m_caipTable->setDataSource(nullptr);
    m_cells.clear();
}

// Null when there is no root controller or it is of another type; the callers test for it.
SwitchViewController* UISearchViewController::root() const {
    return dynamic_cast<SwitchViewController*>(NSServer::getRootController());
}

// An orientation that is neither landscape nor portrait leaves the size alone. The resize leads to
// resizeEvent, which lays out the card.
bool UISearchViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    if (InterfaceOrientation::isLandscape(orientation)) resize(1024, 748);
    else if (InterfaceOrientation::isPortrait(orientation)) resize(768, 1004);
    return true;
}

void UISearchViewController::resizeEvent(QResizeEvent*) {
    // The card reaches from the top to near the bottom of either orientation.
    const int cardHeight = height() - kCardTop - 90;
    // At 1024 by 748 the card is 748 - 40 - 90 = 618 high and starts at x = 252. The table then
    // starts at 64 and is 618 - 44 - 32 = 542 high, so it ends at 606, 12 above the card's lower
    // edge.
    m_card->setGeometry((width() - kCardWidth) / 2, kCardTop, kCardWidth, cardHeight);
    m_searchBar->setGeometry(12, 12, kCardWidth - 24, kSearchBarHeight);
    m_caipTable->setGeometry(0, 12 + kSearchBarHeight + 8, kCardWidth, cardHeight - kSearchBarHeight - 32);
}

void UISearchViewController::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Typing goes to the search from the moment it opens.
    if (!e->spontaneous()) typeAnew();
}

void UISearchViewController::typeAnew() {
    TextField* field = m_searchBar->field();
    field->becomeFirstResponder();
    field->selectAll();
    m_chosenWhole = true;
}

bool UISearchViewController::eventFilter(QObject* watched, QEvent* event) {
    // A tap on the text chosen whole keeps it chosen, so that what is typed
    // next is a new search and not added to the last one.
    if (watched == m_searchBar->field() && event->type() == QEvent::MouseButtonPress && m_chosenWhole &&
        m_searchBar->field()->hasSelectedText()) {
        // The flag is cleared first, so just one press is swallowed; the next one reaches the
        // field and places the cursor. Returning true keeps this press from the field, which would
        // have dropped the selection.
        m_chosenWhole = false;
        m_searchBar->field()->becomeFirstResponder();
        m_searchBar->field()->selectAll();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void UISearchViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

// A press that is dragged off the screen before the release does not close the search.
void UISearchViewController::mouseReleaseEvent(QMouseEvent* e) {
    if (!rect().contains(e->position().toPoint())) return;
    if (SwitchViewController* r = root()) r->searchBack();
}

// ---- the search ---------------------------------------------------------------------------

void UISearchViewController::searchBarTextDidChange(const QString&) { searchBarSearchButtonClicked(); }

void UISearchViewController::searchBarSearchButtonClicked() {
    const QString text = m_searchBar->text();
    if (!text.isEmpty()) {
        // Every keystroke searches anew; erasing to nothing keeps the last result.
        auto found = std::make_shared<NSCplbTreeClass>();
        // A new result starts without tiles. A reload of the same result, as after adding a dish,
        // finds its tiles again through tileFor. Without a database the result is empty and the
        // table shows no rows.
        m_cells.clear();
        if (auto db = NSServer::getCaipDB()) db->GetCaipArrayBySQCode(text, found->caips);
        m_nowCplb = found;
    }
    m_caipTable->reloadData();
}

void UISearchViewController::flashCaip() {
    m_caipTable->reloadData();
    // Back from the quick-order dialog or a set's detail the keys are the
    // search's again; a screen over it keeps them.
    QWidget* top = window();
    // childAt() finds the topmost visible child at the centre of the bar. If that is neither the
    // bar nor something inside it, another screen lies over the search and the focus is left
    // there.
    const QPoint bar = m_searchBar->mapTo(top, m_searchBar->rect().center());
    QWidget* hit = top->childAt(bar);
    if (hit && (hit == m_searchBar || m_searchBar->isAncestorOf(hit))) typeAnew();
}

// ---- rows -------------------------------------------------------------------------------------

int UISearchViewController::numberOfRows(TableView&, int) { return m_nowCplb ? int(m_nowCplb->caips.size()) : 0; }

// The pointer holds until m_cells is cleared by the next search. Growth of the vector does not
// move the tiles, since it stores pointers to them.
NSCaipViewCell* UISearchViewController::tileFor(int row) const {
    for (const auto& t : m_cells)
        if (t->num == row) return t.get();
    return nullptr;
}

// The cell is new at each call, but the tile with its labels and buttons is made once per row and
// moved into the new cell. Texts, frames and colours are set at each call, so a kept tile shows
// the present state. A row outside the result gives an empty cell.
std::unique_ptr<TableViewCell> UISearchViewController::cellForRow(TableView&, const IndexPath& path) {
    auto cell = std::make_unique<TableViewCell>();
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    const int r = path.row;
    const CaipPtr caip = m_nowCplb ? m_nowCplb->caips.value(r) : nullptr;
    if (!caip) return cell;

    NSCaipViewCell* tile = tileFor(r);
    if (!tile) {
        m_cells.push_back(std::make_unique<NSCaipViewCell>());
        tile = m_cells.back().get();
        tile->num = r;
        tile->SelCaipB()->setObjectName(QStringLiteral("SelCaipB_%1").arg(r));
        tile->cancelCaipB()->setObjectName(QStringLiteral("cancelCaipB_%1").arg(r));
        tile->nameL()->setObjectName(QStringLiteral("nameL_%1").arg(r));
        tile->priceL()->setObjectName(QStringLiteral("priceL_%1").arg(r));
        tile->shul_l()->setObjectName(QStringLiteral("shul_l_%1").arg(r));
        // Connected when the tile is made and not at each build: a second connection would run
        // selCaip twice for one tap and add two dishes. The lambda holds the row number, and the
        // dish is looked up in m_nowCplb at the time of the tap.
        connect(tile->SelCaipB(), &QAbstractButton::clicked, this, [this, r] { selCaip(r); });
        connect(tile->cancelCaipB(), &QAbstractButton::clicked, this, [this, r] { cancelCaip(r); });
    }
    ViewProps::setTag(tile->SelCaipB(), r);
    ViewProps::setTag(tile->cancelCaipB(), r);
    tile->SelCaipB()->setGeometry(400, 11, 80, 28);
    tile->cancelCaipB()->setGeometry(320, 11, 57, 28);
    tile->nameL()->setGeometry(25, 10, 220, 30);
    tile->priceL()->setGeometry(220, 5, 100, 40);
    setSystemFont(tile->nameL());
    setSystemFont(tile->priceL());
    tile->nameL()->setText(caip->m_strName);
    tile->priceL()->setText(caip->priceText(langText("yuan")));
    // The views are raised in this order, so the price ends on top. The name runs from 25 to 245
    // and the price starts at 220, so a long name passes under the price.
    for (QWidget* v : std::initializer_list<QWidget*>{tile->cancelCaipB(), tile->SelCaipB(), tile->nameL(),
                                                      tile->shul_l(), tile->priceL()}) {
        cell->placeView(v);
        v->raise();
    }
    addSelTb(*caip, *tile);

    DeskPtr desk = NSServer::getNowDesk();
    // No unsent line for the dish gives no value, which is shown as quantity 0.
    const auto sum = DishMarks::unsentQuantity(desk ? desk->m_DishList : QList<DishPtr>{}, caip->m_strID);
    tile->shul_l()->setText(DishMarks::quantityText(sum.value_or(0.0f)));
    tile->shul_l()->setGeometry(370, 10, 30, 30);
    ViewProps::setTextColor(tile->shul_l(), Qt::black);
    QFont f = tile->shul_l()->font();
    f.setPixelSize(16);
    f.setBold(false);
    tile->shul_l()->setFont(f);
    return cell;
}

// Changes the look of the row and nothing else. The select button of a sold-out dish still works,
// and addOne shows the message when pick() answers SoldOut.
void UISearchViewController::addSelTb(const NSCaipClass& caip, NSCaipViewCell& tile) {
    // A row may show another dish than at its last build: start from the normal look.
    ViewProps::setTextColor(tile.nameL(), Qt::black);
    ViewProps::setTextColor(tile.priceL(), Qt::black);
    tile.SelCaipB()->setBackgroundImage(ResourceImage::load(ResourceImage::interfaceName(86)));
    tile.SelCaipB()->setText(langText("select"));
    // The few-left sign lies in the picture, which the rows do not show.
    if (NSServer::getSoldOut().isSoldOut(caip.m_strID)) {
        const QString image = ResourceImage::interfaceName(29);
        // If the sold-out picture does not exist, the normal background set above stays.
        if (ResourceImage::exists(image)) tile.SelCaipB()->setBackgroundImage(ResourceImage::load(image));
        tile.SelCaipB()->setText(langText("yigq2"));
        ViewProps::setTextColor(tile.nameL(), Qt::red);
        ViewProps::setTextColor(tile.priceL(), Qt::red);
    }
}

// ---- adding and removing ----------------------------------------------------------------------

void UISearchViewController::changed() {
    // The save comes first, then the rows are rebuilt from the changed order, which brings their
    // quantities up to date.
    NSServer::saveSelectDish();
    m_caipTable->reloadData();
    typeAnew();
    // The home screen's badges follow every change, not only a new line.
    SwitchViewController* r = root();
    if (UIWelcomeViewController* home = r ? r->welcomeViewController() : nullptr)
        if (VirtualForm* form = home->nowForm()) form->flashCaip(home);
}

// A row outside the result is ignored. The custom-dish check stands before addOne, so a refused
// dish does not reach the order.
void UISearchViewController::selCaip(int index) {
    const CaipPtr caip = m_nowCplb ? m_nowCplb->caips.value(index) : nullptr;
    if (!caip) return;
    if (SwitchViewController::refusesCustomDish(*caip, this)) return;
    addOne(index);
}

void UISearchViewController::addOne(int index) {
    // kDishSearch tells pick() which screen asks; the menu screen passes kMenuScreen. The answers
    // other than Merged and Appended return without changed().
    if (!m_nowCplb || index < 0 || index >= m_nowCplb->caips.size()) return;
    const CaipPtr caip = m_nowCplb->caips[index];
    const TableOrder::AddResult r =
        NSServer::nowOrder().pick(caip, NSServer::getCaipDB().get(), TableOrder::kDishSearch);
    switch (r.what) {
    case TableOrder::Added::NoName:
    case TableOrder::Added::TakenBack:
        return;
    case TableOrder::Added::OpensSet:
        if (SwitchViewController* root = this->root()) root->welShowBigCaip(caip);
        return;
    case TableOrder::Added::SoldOut: {
        auto* a = new AlertView(langText("tishi"), langText("selectcaip4"), nullptr, langText("onok"), {}, window());
        a->show();
        return;
    }
    case TableOrder::Added::NeedsChoice:
        // The root reloads this screen when the dialog closes.
        if (SwitchViewController* root = this->root()) root->showQuickCaip(caip, r.line);
        return;
    case TableOrder::Added::Merged:
    case TableOrder::Added::Appended:
        // The text stays with the rows it found, until the next keystroke.
        changed();
        return;
    }
}

// Lowered and TakenOff mean that the order changed and lead to changed(). A group member or an
// unconfirmed line stays in the order and the root shows the reason, while Nothing ends without a
// message.
void UISearchViewController::cancelCaip(int index) {
    if (!m_nowCplb || index < 0 || index >= m_nowCplb->caips.size() || !m_nowCplb->caips[index]) return;
    const CaipPtr caip = m_nowCplb->caips[index];
    switch (NSServer::nowOrder().unpick(*caip, TableOrder::kDishSearch)) {
    case TableOrder::Removed::Nothing:
        return;
    case TableOrder::Removed::GroupMember:
        if (SwitchViewController* r = root()) r->showMessage(langText("selectcaip6"));
        return;
    case TableOrder::Removed::Unconfirmed:
        if (SwitchViewController* r = root())
            r->showMessage(TextUtil::formatArgs(langText("unconfirmed"), caip->m_strName));
        return;
    case TableOrder::Removed::Lowered:
    case TableOrder::Removed::TakenOff:
        changed();
        return;
    }
}
