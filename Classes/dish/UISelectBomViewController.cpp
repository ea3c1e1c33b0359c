/*
 * Puts together a set meal in two phases over a dimmed screen: the components are picked group by
 * group, then a summary lets the user change the set count and each line's quantity, methods and
 * tastes before the set is committed to the current order. The data lives in m_choice; the grids,
 * labels and table are redrawn from it after a change and hold only positions into its lists. A
 * keypad or a selection dialog may lie on top, one at a time, and m_zuofdish remembers which line
 * its answer is for. The line has to be set before the first show, because the choice is built
 * from it. Confirming and cancelling both end in onCancel(), which hands control back to the root.
 */
#include "UISelectBomViewController.h"

#include "AlertView.h"
#include "Animator.h"
#include "DialogTags.h"
#include "FitButton.h"
#include "FitLabel.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "ScrollView.h"
#include "SendRoad.h"
#include "SetMealChoice.h"
#include "SetMealConstants.h"
#include "SwitchViewController.h"
#include "TableOrder.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextUtil.h"
#include "TitledCard.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"
#include "ViewProps.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

const QColor kLine(0xD9, 0xC7, 0xA8);
const QColor kBomGridInk(90, 111, 150);

// The face is stretched over the whole button as a border image, so pressing can only be shown
// through the text: darker(160) divides the brightness by 1.6, which turns white (255) into a grey
// of about 159.
QString bomFaceStyle(const QString& face, const QColor& ink, int size) {
    return QStringLiteral("QPushButton { border: none; border-image: url(%1); color: %2; font-weight: bold;"
                          " font-size: %3px; padding: 0 4px; }"
                          " QPushButton:pressed { color: %4; }")
        .arg(NSServer::resourcePath(face), ink.name())
        .arg(size)
        .arg(ink.darker(160).name());
}

// The ink is set through the palette's WindowText role, so the label needs no style sheet and
// keeps the font set just before. The name is read as Latin-1, so it has to stay plain ASCII to be
// found again.
QLabel* bomLabel(QWidget* parent, const char* name, const QRect& frame, const QColor& ink, int size,
                 bool bold) {
    auto* l = new FitLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(frame);
    l->setFont(bold ? PlatformFont::boldSystem(size) : PlatformFont::system(size));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, ink);
    l->setPalette(pal);
    return l;
}

void dropButtons(QList<QPushButton*>& buttons) {
    // A button may be the sender of the action that redraws its grid.
    for (QPushButton* b : std::as_const(buttons)) {
        // deleteLater() waits for the event loop, so without hiding first the old buttons would
        // still lie among the new ones drawn at the same places.
        b->hide();
        b->deleteLater();
    }
    buttons.clear();
}

} // namespace

// The choice starts on a null line so that m_choice can be dereferenced before setM_dish() has
// supplied the real one.
UISelectBomViewController::UISelectBomViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UISelectBomViewController"));
    m_choice = std::make_unique<SetMealChoice>(nullptr, NSServer::getCaipDB());
}

// The table is a descendant widget, so it is destroyed by the QWidget base destructor, when this
// class's own part is already gone. Its data source therefore has to be cleared here. The table is
// null if the panel was never shown.
UISelectBomViewController::~UISelectBomViewController() {
    // The table asks its data source while it goes.
    if (m_tvList) m_tvList->setDataSource(nullptr);
}

// Replaces the whole choice, so anything picked in the former one is dropped. Nothing on screen is
// redrawn, which is why this belongs before the first show.
void UISelectBomViewController::setM_dish(const DishPtr& line) {
    m_dishValue = line;
    m_choice = std::make_unique<SetMealChoice>(line, NSServer::getCaipDB());
}

void UISelectBomViewController::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Runs on each show, but m_loaded lets only the first one build, so hiding and showing the
    // panel again keeps the state of the choice.
    viewDidLoad();
}

void UISelectBomViewController::paintEvent(QPaintEvent*) {
    // The screen underneath stays visible, dimmed, around the panel.
    QPainter p(this);
    // An alpha of 96 out of 255 is a black cover of about 38 percent.
    p.fillRect(rect(), QColor(0, 0, 0, 96));
}

void UISelectBomViewController::mousePressEvent(QMouseEvent* e) {
    // A press beside the panel closes an open keypad or dialog, but not the panel itself.
    // Accepting the event keeps it from travelling on to the parent widget.
    isSubViewShow();
    e->accept();
}

// ---- building ----------------------------------------------------------------------------

void UISelectBomViewController::viewDidLoad() {
    if (m_loaded) return;
    m_loaded = true;
    // With no line set, an empty one stands in, because the titles below and showhasSelect()
    // dereference m_dishValue without a check.
    if (!m_dishValue) setM_dish(std::make_shared<NSDishClass>());
    buildViews();
    // Has to follow buildViews(): it gives the two cards their place, and they exist only from
    // then on.
    shouldAutorotateToInterfaceOrientation(0);
    // The bottom keys were created with empty titles; they get their words here, once per panel.
    m_btOk->setText(langText("onok2"));
    m_btCancel->setText(langText("oncancel2"));
    m_btNext->setText(langText("onnext2"));
    m_btCancel2->setText(langText("oncancel2"));
    m_hasselectL->setText(langText("hasselect"));
    m_dishnameL->setText(m_dishValue->m_strCaipName);
    m_dishname2L->setText(m_dishValue->m_strCaipName);
    // A set whose groups all pick themselves opens on the summary; a set
    // without any group shows an empty choice, whose next leads on.
    if (m_choice->advance() || !m_choice->hadGroup()) showGroup();
    else showListView();
}

void UISelectBomViewController::buildViews() {
    m_selectBomView = new TitledCard(56, this);
    m_selectBomView->setObjectName(QStringLiteral("selectBomView"));
    QWidget* up = m_selectBomView;
    m_dishnameL = bomLabel(up, "dishname_L", QRect(24, 8, 552, 40), Qt::white, 22, true);
    m_firstL = bomLabel(up, "first_L", QRect(24, 64, 552, 26), TitledCard::kInk, 18, true);
    m_secondL = bomLabel(up, "second_L", QRect(24, 90, 552, 22), TitledCard::kInk.lighter(170), 15, false);
    m_svUp = new ScrollView(up);
    m_svUp->setObjectName(QStringLiteral("sv_up"));
    m_svUp->setGeometry(0, 118, kPanelWidth, 170);
    m_hasselectL = bomLabel(up, "hasselect_L", QRect(24, 292, 300, 24), TitledCard::kTerracotta, 16, true);
    m_svDown = new ScrollView(up);
    m_svDown->setObjectName(QStringLiteral("sv_down"));
    m_svDown->setGeometry(0, 320, kPanelWidth, 110);
    for (ScrollView* sv : {m_svUp, m_svDown}) sv->setStyleSheet(QStringLiteral("background: transparent;"));
    m_btCancel = TitledCard::addKey(up, "bt_cancel", QRect(330, 440, 120, 48), {}, TitledCard::kCancelKey, Qt::white, 20);
    m_btNext = TitledCard::addKey(up, "bt_next", QRect(460, 440, 120, 48), {}, TitledCard::kTerracotta,
                                  Qt::white, 20);
    connect(m_btCancel, &QPushButton::clicked, this, [this] { onCancel(); });
    connect(m_btNext, &QPushButton::clicked, this, [this] { nextSelect(); });

    m_showBomListView = new TitledCard(56, this);
    m_showBomListView->setObjectName(QStringLiteral("showBomListView"));
    QWidget* sum = m_showBomListView;
    m_dishname2L = bomLabel(sum, "dishname2_L", QRect(24, 8, 552, 40), Qt::white, 22, true);
    m_tvList = new TableView(sum);
    m_tvList->setObjectName(QStringLiteral("tv_list"));
    m_tvList->setGeometry(20, 64, 560, 318);
    m_tvList->setRowHeight(kRowHeight);
    m_tvList->setSeparatorColor(kLine);

    // The set count: minus five, minus one, the count, plus one, plus five.
    auto countKey = [&](const char* name, const char* face, int x,
                        void (UISelectBomViewController::*action)()) {
        auto* b = TitledCard::addKey(sum, name, QRect(x, 392, 48, 40), QString::fromUtf8(face), Qt::white,
                                     TitledCard::kInk, 18);
        // The member pointer is captured by value because countKey's parameters are gone when the
        // key is clicked. Capturing it by reference, as the enclosing lambda does with its
        // surroundings, would leave it dangling.
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        return b;
    };
    countKey("bt_del5", "-5", 20, &UISelectBomViewController::QuantityDel5);
    countKey("bt_del", "-1", 74, &UISelectBomViewController::QuantityDel);
    m_bomQL = bomLabel(sum, "bomQ_L", QRect(128, 392, 64, 40), TitledCard::kTerracotta, 22, true);
    m_bomQL->setAlignment(Qt::AlignCenter);
    countKey("bt_add", "+1", 198, &UISelectBomViewController::QuantityAdd);
    countKey("bt_add5", "+5", 252, &UISelectBomViewController::QuantityAdd5);
    // As wide as the row leaves it: "Tastes for all dishes" reads whole.
    auto* allKouw = TitledCard::addKey(sum, "bt_allkouw", QRect(330, 392, 250, 40), langText("dishl51"),
                                       TitledCard::kTasteKey, Qt::white, 18);
    connect(allKouw, &QPushButton::clicked, this, [this] { onButtonAllKouw(); });
    m_btCancel2 =
        TitledCard::addKey(sum, "bt_cancel2", QRect(330, 442, 120, 48), {}, TitledCard::kCancelKey, Qt::white, 20);
    m_btOk = TitledCard::addKey(sum, "bt_ok", QRect(460, 442, 120, 48), {}, TitledCard::kTerracotta,
                                Qt::white, 20);
    connect(m_btCancel2, &QPushButton::clicked, this, [this] { onCancel(); });
    connect(m_btOk, &QPushButton::clicked, this, [this] { onOk(); });
    // Both cards take the same rectangle, so just one may be visible: the choice card first, the
    // summary from showListView() on.
    m_showBomListView->hide();
    m_selectBomView->show();
}

// The argument is ignored; the direction comes from NSServer::getIsHengB(). The overlay keeps its
// top left corner and changes only its size, so it can be called again at any turn.
bool UISelectBomViewController::shouldAutorotateToInterfaceOrientation(int) {
    const bool landscape = NSServer::getIsHengB();
    const QRect was = Animator::frameOf(this);
    setGeometry(QRect(was.topLeft(), landscape ? QSize(1024, 748) : QSize(768, 1004)));
    // The origins centre a card of 600 by 500: lying, (1024 - 600) / 2 = 212 and (748 - 500) / 2 =
    // 124; upright, (768 - 600) / 2 = 84 and (1004 - 500) / 2 = 252. A change of the panel size
    // needs new origins too.
    const QRect panel =
        landscape ? QRect(212, 124, kPanelWidth, kPanelHeight) : QRect(84, 252, kPanelWidth, kPanelHeight);
    // The cards are null when the screen turns before the first show; viewDidLoad() then places
    // them later.
    if (m_selectBomView) m_selectBomView->setGeometry(panel);
    if (m_showBomListView) m_showBomListView->setGeometry(panel);
    // The overlays are the panel's own: the root does not tell them.
    if (m_numController) m_numController->shouldAutorotateToInterfaceOrientation(0);
    if (m_selectController) m_selectController->shouldAutorotateToInterfaceOrientation(0);
    return true;
}

QPushButton* UISelectBomViewController::gridButton(QWidget* parent, const QString& title, int tag) {
    auto* b = new FitButton(title, parent);
    ViewProps::setTag(b, tag);
    // Four buttons to a row, filled from the left. Tag 5 gives column 5 % 4 = 1 and row 5 / 4 = 1,
    // so it sits at x = 30 + 130 = 160 and y = 60.
    b->setGeometry(30 + 130 * (tag % 4), 60 * (tag / 4), 110, 50);
    b->setStyleSheet(bomFaceStyle(QStringLiteral("2-63.png"), kBomGridInk, 14));
    // A child added to a parent that is already visible stays hidden until it is shown explicitly,
    // and the grids are redrawn while the card is up.
    b->show();
    return b;
}

// ---- the choice phase ------------------------------------------------------------------------

void UISelectBomViewController::showGroup() {
    m_selectBomView->show();
    m_selectBomView->raise();
    const QString title = m_choice->title();
    // A negative row means there is no group to describe, so both captions go blank while the
    // grids below are still redrawn. A group with a title is named in both captions; one without a
    // title gets texts that need only the number.
    if (m_choice->row() < 0) {
        m_firstL->clear();
        m_secondL->clear();
    } else if (!title.isEmpty()) {
        m_firstL->setText(TextUtil::formatArgs(langText("selectbom1"), title, m_choice->numberText()));
        m_secondL->setText(TextUtil::formatArgs(langText("selectbom2"), title));
    } else {
        m_firstL->setText(TextUtil::formatArgs(langText("selectbom3"), m_choice->numberText()));
        m_secondL->setText(langText("selectbom4"));
    }
    showCanSelect();
    showhasSelect();
}

void UISelectBomViewController::showCanSelect() {
    dropButtons(m_canSelectBtns);
    int bottom = 0;
    const QList<CaipPtr>& caips = m_choice->candidates();
    for (int i = 0; i < caips.size(); ++i) {
        // A dish the menu does not know keeps an untitled button.
        QPushButton* b = gridButton(m_svUp->contentView(), caips[i] ? caips[i]->m_strName : QString(), i);
        b->setObjectName(QStringLiteral("canSelect%1").arg(i));
        // The button keeps its position in candidates(), not the dish, so the grid has to be
        // rebuilt whenever that list changes.
        connect(b, &QPushButton::clicked, this, [this, i] { select(i); });
        m_canSelectBtns << b;
        // QRect::bottom() is y + height - 1, hence the + 1. With five candidates the last button
        // has y = 60 and height 50, so the content is 110 high; with none it stays 0.
        bottom = b->geometry().bottom() + 1;
    }
    m_svUp->setContentSize(QSize(m_svUp->width(), bottom));
}

void UISelectBomViewController::showhasSelect() {
    dropButtons(m_hasSelectBtns);
    m_dishname2L->setText(m_dishValue->m_strCaipName);
    // Each redraw of the picks also resets the set count, and the count label follows at once
    // although it sits on the summary card.
    m_choice->resetQuantity();
    showQuantity();
    int bottom = 0;
    const QList<DishPtr>& picks = m_choice->picks();
    for (int i = 0; i < picks.size(); ++i) {
        QPushButton* b = gridButton(m_svDown->contentView(), picks[i]->m_strCaipName, i);
        b->setObjectName(QStringLiteral("hasSelect%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { unSelect(i); });
        m_hasSelectBtns << b;
        bottom = b->geometry().bottom() + 1;
    }
    m_svDown->setContentSize(QSize(m_svDown->width(), bottom));
}

void UISelectBomViewController::select(int index) {
    // The gate used by the actions here: after closing has begun nothing reacts, and with a keypad
    // or dialog open the tap is used up by closing it. m_closed is tested first so that a closing
    // panel does not touch its overlays.
    if (m_closed || isSubViewShow()) return;
    DishPtr waiting;
    switch (m_choice->select(index, &waiting)) {
    case SetMealChoice::Pick::Added: showhasSelect(); break;
    case SetMealChoice::Pick::NeedsMethod:
        // The component is not in the group yet. It waits in m_zuofdish until SelectDlgOk() adds
        // it together with its methods; if the dialog is cancelled, it is simply not added.
        m_zuofdish = waiting;
        m_zuofs = m_choice->methodList(*waiting);
        openSelect(m_zuofs, waiting->m_iMultizuof != 0, SelectTag::kBomMethods, langText("selectbom6"), QString(""));
        break;
    case SetMealChoice::Pick::SoldOut:
        soldOutNotice(m_choice->candidates().value(index)->m_strName);
        break;
    // A full group or an unknown dish changes nothing and gives no message, so there is nothing to
    // redraw.
    case SetMealChoice::Pick::Full:
    case SetMealChoice::Pick::Unknown: break;
    }
}

void UISelectBomViewController::soldOutNotice(const QString& dish) {
    notice(TextUtil::formatArgs(langText("soldout1"), dish));
}

void UISelectBomViewController::notice(const QString& message) {
    // No delegate is passed because nothing here waits for the answer. The alert belongs to the
    // window rather than to this panel, so it does not go away with the panel.
    auto* alert = new AlertView(langText("tishi"), message, nullptr, langText("onok"), {}, window());
    alert->show();
}

void UISelectBomViewController::unSelect(int index) {
    if (m_closed || isSubViewShow()) return;
    m_choice->unSelect(index);
    // The remaining buttons carry positions in picks(), which may have shifted, so the whole grid
    // is built anew instead of removing one button.
    showhasSelect();
}

void UISelectBomViewController::nextSelect() {
    if (m_closed || isSubViewShow()) return;
    // Read before nextSelect(), which may move the choice to another group; the message has to
    // speak of the group still on the screen.
    const int missing = m_choice->missing();
    switch (m_choice->nextSelect()) {
    case SetMealChoice::Next::Missing: {
        auto* alert = new AlertView(langText("lost"), TextUtil::formatArgs(langText("selectbom5"), missing), nullptr,
                                    langText("onok"), {}, window());
        alert->show();
        break;
    }
    case SetMealChoice::Next::Group: showGroup(); break;
    case SetMealChoice::Next::Done: showListView(); break;
    }
}

void UISelectBomViewController::showListView() {
    m_summaryShown = true;
    m_selectBomView->hide();
    m_showBomListView->show();
    m_showBomListView->raise();
    showQuantity();
    // The table gets its data source only when the summary first opens, so it asks for no rows
    // during the choice phase. On a later entry the source is already set and the rows are only
    // read again.
    if (m_tvList->dataSource() != this) m_tvList->setDataSource(this);
    else m_tvList->reloadData();
}

// ---- the summary -------------------------------------------------------------------------------

void UISelectBomViewController::showQuantity() {
    // The count is shown without decimals: 3 reads "3", not "3.0".
    m_bomQL->setText(TextUtil::formatArgs(QStringLiteral("%.0f"), double(m_choice->bomQuantity())));
}

void UISelectBomViewController::QuantityAdd() {
    if (m_closed || isSubViewShow()) return;
    // A refused increase is reported as too large. The label is then redrawn from the choice in
    // either case, so it shows the count really held, not the one asked for.
    if (!m_choice->changeQuantity(1)) notice(UINumViewController::tooLargeText(NumberLimits::Kind::Quantity));
    showQuantity();
}

void UISelectBomViewController::QuantityAdd5() {
    if (m_closed || isSubViewShow()) return;
    if (!m_choice->changeQuantity(5)) notice(UINumViewController::tooLargeText(NumberLimits::Kind::Quantity));
    showQuantity();
}

void UISelectBomViewController::QuantityDel() {
    if (m_closed || isSubViewShow()) return;
    // The result is not looked at: a decrease that the choice does not accept gives no message,
    // and the label just shows the count it kept.
    m_choice->changeQuantity(-1);
    showQuantity();
}

void UISelectBomViewController::QuantityDel5() {
    if (m_closed || isSubViewShow()) return;
    m_choice->changeQuantity(-5);
    showQuantity();
}

DishPtr UISelectBomViewController::lineAt(int row) const {
    const QList<DishPtr>& all = m_choice->allSelectDishs();
    // The row buttons keep a row number from the time they were drawn, so a row outside the
    // present list yields a null line, which the callers have to check.
    return row >= 0 && row < all.size() ? all[row] : DishPtr();
}

// Group headers are entries of the same list and count as rows, so a table row and a list position
// are the same number.
int UISelectBomViewController::numberOfRows(TableView&, int) { return int(m_choice->allSelectDishs().size()); }

std::unique_ptr<TableViewCell> UISelectBomViewController::cellForRow(TableView&, const IndexPath& path) {
    auto cell = std::make_unique<TableViewCell>();
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    const DishPtr line = lineAt(path.row);
    if (!line) return cell;
    QWidget* content = cell->contentView();
    const int r = path.row;
    // A header row gets only its band and name. Without the early return it would carry quantity,
    // method and taste buttons, whose handlers turn headers away anyway.
    if (SetMealChoice::isHeader(*line)) {
        auto* band = new FitLabel(content);
        band->setObjectName(QStringLiteral("headerBack"));
        band->setPixmap(ResourceImage::load(QStringLiteral("2-72.png")));
        band->setScaledContents(true);
        band->setGeometry(0, 0, 560, kRowHeight);
        QLabel* name = bomLabel(content, "nameL", QRect(20, 2, 200, 30), TitledCard::kInk, 18, false);
        name->setText(line->m_strCaipName);
        return cell;
    }
    QLabel* name = bomLabel(content, "nameL", QRect(40, 2, 170, 30), TitledCard::kInk, 16, false);
    name->setText(line->m_strCaipName);
    QLabel* taste =
        bomLabel(content, "kouwL", QRect(210, 2, 170, 30), TitledCard::kInk.lighter(160), 14, false);
    // For a pending line the text is put together now from the line and the menu, so changes made
    // in the dialogs show after a reload. Otherwise the text stored in the line is shown as it is.
    const bool open = SendRoad::isPending(*line);
    taste->setText(open ? line->GetKouwShulString(*NSServer::getMenuLookup()) : line->m_strKouw);

    // %g drops trailing zeros: a quantity of 2 with the unit "kg" reads "2kg", and 1.5 reads
    // "1.5kg".
    auto* shul = new FitButton(
        TextUtil::formatArgs(QStringLiteral("%g%@"), double(line->m_fQuantity), line->m_strUnits), content);
    shul->setObjectName(QStringLiteral("shul%1").arg(r));
    shul->setGeometry(380, 2, 50, 30);
    shul->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: black;"
                                       " font-size: 16px; }"));
    connect(shul, &QPushButton::clicked, this, [this, r] { onButtonShul(r); });
    auto* zuof = new FitButton(SetMealText::kMethodButton, content);
    zuof->setObjectName(QStringLiteral("zuof%1").arg(r));
    zuof->setGeometry(430, 3, 53, 28);
    zuof->setStyleSheet(bomFaceStyle(QStringLiteral("2-84.png"), Qt::white, 14));
    connect(zuof, &QPushButton::clicked, this, [this, r] { listzuof(r); });
    auto* kouw = new FitButton(SetMealText::kTasteButton, content);
    kouw->setObjectName(QStringLiteral("kouw%1").arg(r));
    kouw->setGeometry(487, 3, 53, 28);
    kouw->setStyleSheet(bomFaceStyle(QStringLiteral("2-85.png"), Qt::white, 14));
    connect(kouw, &QPushButton::clicked, this, [this, r] { listkouw(r); });
    return cell;
}

void UISelectBomViewController::onButtonShul(int row) {
    if (m_closed || isSubViewShow()) return;
    // A set with a price of its own is charged as a whole.
    if (!m_choice->lineQuantityEditable()) return;
    const DishPtr line = lineAt(row);
    if (!line || SetMealChoice::isHeader(*line)) return;
    // NumDlgOk() gets no row from the keypad; this is how it knows which line the number is for.
    m_zuofdish = line;
    auto* num = new UINumViewController(this);
    num->setObjectName(QStringLiteral("numController"));
    num->setUpViewController(this);
    num->setM_strNum(TextUtil::fmtNum(line->m_fQuantity));
    num->setLimits(NumberLimits::Kind::Quantity);
    num->setS_title(line->m_strCaipName);
    // From here on the gate sees the keypad as open, even while it is still fading in, so a quick
    // second tap closes it instead of opening another.
    m_numController = num;
    ViewProps::setAlpha(num, 0.0);
    num->show();
    num->raise();
    Animator::animate(QString(), 300, {Animator::alpha(num, 1.0)});
}

void UISelectBomViewController::listzuof(int row) {
    if (m_closed || isSubViewShow()) return;
    const DishPtr line = lineAt(row);
    if (!line || SetMealChoice::isHeader(*line)) return;
    m_zuofdish = line;
    m_zuofs = m_choice->methodList(*line);
    // The line decides whether several methods may be ticked. Its own free text is handed over so
    // that the dialog opens with it.
    openSelect(m_zuofs, line->m_iMultizuof != 0, SelectTag::kMethods, SetMealText::kChooseMethod,
               line->GetKouwDefine(*NSServer::getMenuLookup()));
}

void UISelectBomViewController::listkouw(int row) {
    if (m_closed || isSubViewShow()) return;
    const DishPtr line = lineAt(row);
    if (!line || SetMealChoice::isHeader(*line)) return;
    m_zuofdish = line;
    m_choice->markTastes(*line);
    auto tree = std::make_shared<NSATreeClass>();
    // The dialog works on a copy of the taste table marked for this line, so ticks that are then
    // cancelled stay out of the table the choice keeps.
    tree->copy(*m_choice->tastes());
    openSelect(std::move(tree), true, SelectTag::kTastes,
               TextUtil::formatArgs(langText("caipf6"), line->m_strCaipName), line->GetKouwDefine(*NSServer::getMenuLookup()));
}

void UISelectBomViewController::onButtonAllKouw() {
    if (m_closed || isSubViewShow()) return;
    m_choice->markCommonTastes();
    // Unlike listkouw(), this hands over the choice's own table, not a copy. That is why
    // SelectDlgOk() passes only the text to applyTastesToAll().
    openSelect(m_choice->tastes(), true, SelectTag::kTastesForAll, langText("dishl51"), QString(""));
}

void UISelectBomViewController::openSelect(std::shared_ptr<NSATreeClass> tree, bool multi, int tag,
                                           const QString& title, const QString& text) {
    auto* dlg = new UISelectViewController(this);
    dlg->setObjectName(QStringLiteral("selectViewController"));
    dlg->setUpViewController(this);
    dlg->setM_tree(std::move(tree));
    dlg->setM_bmulti(multi);
    // The tag is the only record of what the dialog was opened for; SelectDlgOk() picks its branch
    // by it. A new purpose needs its own tag, since unlisted ones are treated as methods of a
    // freshly picked component.
    dlg->setM_tag(tag);
    dlg->setM_writeText(text);
    // The tree, mode, tag and text are set before the view is loaded, and the title only after it,
    // because the title label is part of that view.
    dlg->loadView();
    dlg->m_title()->setText(title);
    m_selectController = dlg;
    ViewProps::setAlpha(dlg, 0.0);
    dlg->show();
    dlg->raise();
    Animator::animate(QString(), 300, {Animator::alpha(dlg, 1.0)});
}

void UISelectBomViewController::SelectDlgOk() {
    if (!m_selectController) return;
    UISelectViewController& dlg = *m_selectController;
    const QString text = dlg.m_writeText();
    // Holding a shared pointer keeps the tree alive through the branches below, whatever happens
    // to the dialog meanwhile.
    const std::shared_ptr<NSATreeClass> tree = dlg.m_tree();
    switch (dlg.m_tag()) {
    case SelectTag::kMethods:
        if (m_zuofdish && tree) m_choice->applyMethods(*m_zuofdish, *tree, text);
        m_tvList->reloadData();
        break;
    case SelectTag::kTastes:
        if (m_zuofdish && tree) m_choice->applyTastes(*m_zuofdish, *tree, text);
        m_tvList->reloadData();
        break;
    case SelectTag::kTastesForAll:
        m_choice->applyTastesToAll(text);
        m_tvList->reloadData();
        break;
    default:
        // The cooking methods of a just-picked component: it joins the group.
        if (m_zuofdish && tree) {
            // The methods are added first, so the component is complete when it enters the group
            // and the grid is redrawn.
            SetMealChoice::addPickedMethods(*m_zuofdish, *tree, *NSServer::getMenuLookup());
            m_choice->addPick(m_zuofdish);
            // Ends the waiting state: with the pointer empty, this branch cannot add the same
            // component a second time.
            m_zuofdish.reset();
        }
        showhasSelect();
        break;
    }
    // Despite its name this undoes nothing; it only fades the dialog out, so the accepted changes
    // stay.
    SelectDlgCancel();
}

void UISelectBomViewController::SelectDlgCancel() {
    if (!m_selectController) return;
    // The local pointer carries the dialog through the fade after the member is cleared. Being a
    // QPointer it turns null if the dialog is destroyed first, which the callback checks.
    // m_zuofdish is left as it is, since the openers whose answer needs it set it anew.
    QPointer<UISelectViewController> dlg = m_selectController;
    // Closing starts now: an action meanwhile passes the gate.
    m_selectController = nullptr;
    Animator::animate(SetMealAnimation::kSelectBack, 300, {Animator::alpha(dlg, 0.0)}, this,
                      [dlg](const QString&, bool) {
                          if (!dlg) return;
                          dlg->hide();
                          dlg->deleteLater();
                      });
}

void UISelectBomViewController::NumDlgOk() {
    if (!m_numController) return;
    // Times the set count, the dish must stay a quantity the keypads take.
    if (m_zuofdish &&
        !m_choice->setLineQuantity(*m_zuofdish, TextUtil::floatValue(m_numController->m_strNum()))) {
        // Returning before NumDlgCancel() leaves the keypad open with the refused number, so it
        // can be corrected. The line is reloaded only after an accepted one.
        notice(UINumViewController::tooLargeText(NumberLimits::Kind::Quantity));
        return;
    }
    m_tvList->reloadData();
    NumDlgCancel();
}

void UISelectBomViewController::NumDlgCancel() {
    if (!m_numController) return;
    QPointer<UINumViewController> num = m_numController;
    // Cleared before the fade starts, so isSubViewShow() already counts the keypad as closed and
    // the next tap works at once.
    m_numController = nullptr;
    Animator::animate(SetMealAnimation::kShulBack, 300, {Animator::alpha(num, 0.0)}, this,
                      [num](const QString&, bool) {
                          if (!num) return;
                          num->hide();
                          num->deleteLater();
                      });
}

bool UISelectBomViewController::isSubViewShow() {
    // True means the tap has been spent on closing an overlay and the caller must return. Because
    // the openers pass through here first, the keypad and the dialog are not open together, and
    // one call closes whichever there is.
    if (m_numController) {
        NumDlgCancel();
        return true;
    }
    if (m_selectController) {
        SelectDlgCancel();
        return true;
    }
    return false;
}

// ---- confirming and closing -------------------------------------------------------------------

void UISelectBomViewController::onOk() {
    if (m_closed || isSubViewShow()) return;
    // The list may have come anew while the panel was open.
    if (const NSDishClass* soldOut = m_choice->soldOut()) {
        // A component that has sold out since it was picked stops the confirmation before the
        // order is touched; the panel stays open.
        soldOutNotice(soldOut->m_strCaipName);
        return;
    }
    TableOrder order = NSServer::nowOrder();
    // A refused commit is reported as a quantity that is too large, and neither the save nor the
    // closing below takes place.
    if (!m_choice->commit(order)) {
        notice(UINumViewController::tooLargeText(NumberLimits::Kind::Quantity));
        return;
    }
    // Saved only after the commit succeeded and before the root is told, so the screens it returns
    // to find the order already stored.
    NSServer::saveSelectDish();
    // Confirming closes by the same path as cancelling. The gate in there lets it through, because
    // m_closed is still false and the check at the top has made sure that no overlay is open.
    onCancel();
}

void UISelectBomViewController::onCancel() {
    if (m_closed || isSubViewShow()) return;
    // The fade-out takes a while: one answer closes the panel once.
    m_closed = true;
    // The panel neither hides nor deletes itself; taking it off the screen is left to the root.
    // With no root set, it only stops reacting.
    if (m_root) m_root->bomSelectCaipBack();
}

// Null as soon as closing begins, even though the keypad may still be visible while it fades.
UINumViewController* UISelectBomViewController::numController() const { return m_numController; }

UISelectViewController* UISelectBomViewController::selectViewController() const { return m_selectController; }
