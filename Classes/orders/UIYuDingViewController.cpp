/*
 * Shows one booking, with its guest details and dish lines, for a given table, and on OK either
 * reports back to the root controller or imports the booking into that table. The opener supplies
 * mode, table, record and root through setters, and the texts and rows are redrawn as the table
 * and record arrive. In import mode the dish lines are checked first, then ReservationImport does
 * the work and its outcome decides whether the view closes. Leaving differs by mode too: an import
 * view removes itself, otherwise the root is told.
 */
#include "UIYuDingViewController.h"

#include "AlertView.h"
#include "FitButton.h"
#include "FitLabel.h"
#include "ImageView.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "NSYuDingClass.h"
#include "PlatformFont.h"
#include "ReservationImport.h"
#include "ReservationImports.h"
#include "ReservationLines.h"
#include "ResourceImage.h"
#include "ScreenHost.h"
#include "ScreenSize.h"
#include "SwitchViewController.h"
#include "TableOrder.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextUtil.h"
#include "TextView.h"
#include "UIDishLViewController.h"
#include "UINumViewController.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QColor kGrey(100, 100, 100);
const QColor kTitleInk(0x8E, 0x2B, 0x1F);

// Makes a label owned by its parent, used for the screen's headings as well as for the columns of
// a dish row. The vertical centring is added here, so callers pass only the horizontal alignment.
QLabel* rowLabel(QWidget* parent, const QRect& r, const QString& text, const QColor& colour, Qt::Alignment align,
                 int size, const char* name) {
    auto* l = new FitLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    l->setFont(PlatformFont::boldSystem(size));
    l->setAlignment(align | Qt::AlignVCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    // Lets taps pass through the text to the widget underneath.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

void setBookingFace(QPushButton* b, int image) {
    const QString name = ResourceImage::interfaceName(image);
    // A missing image leaves the button with its present look.
    if (!ResourceImage::exists(name)) return;
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;border-image:url(%1);color:white;font-weight:bold;"
                                    "font-size:18px;}")
                         .arg(NSServer::resourcePath(name)));
}

} // namespace

UIYuDingViewController::UIYuDingViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UIYuDingViewController"));
    // Covers what lies beneath: touches stop here.
    setAttribute(Qt::WA_NoMousePropagation);
    im_back = new ImageView(this);
    im_back->setObjectName(QStringLiteral("im_back"));
    // The empty rectangle is a placeholder; the rotation call at the end of the constructor sets
    // the real one, as it does for lb_tb.
    lb_title = rowLabel(this, {}, QString(), kTitleInk, Qt::AlignHCenter, 22, "lb_title");
    tv_yuDingInfo = new TextView(this);
    tv_yuDingInfo->setObjectName(QStringLiteral("tv_yuDingInfo"));
    tv_yuDingInfo->setFont(PlatformFont::system(18));
    tv_yuDingInfo->setTextColor(kGrey);
    lb_tb = rowLabel(this, {}, langText("yuding3"), kTitleInk, Qt::AlignLeft, 19, "lb_tb");
    tb_dishs = new TableView(this);
    tb_dishs->setObjectName(QStringLiteral("tb_dishs"));
    tb_dishs->setRowHeight(kRowHeight);
    tb_dishs->setDataSource(this);
    bt_back = FitButton::named(this, "bt_back");
    bt_ok = FitButton::named(this, "bt_ok");
    bt_back->setText(langText("back"));
    bt_ok->setText(langText("finish"));
    connect(bt_ok, &QPushButton::clicked, this, [this] { onOk(); });
    connect(bt_back, &QPushButton::clicked, this, [this] { onCancel(); });
    if (s_width > 0) resize(s_width, s_height);
    // Needs every child widget to exist, since it sets their geometry. showTexts can run this
    // early because it copes with a missing table and record.
    shouldAutorotateToInterfaceOrientation(NSServer::getIsHengB() ? 3 : 1);
    showInterface(true);
    showTexts();
}

UIYuDingViewController::~UIYuDingViewController() {
    // The table asks its data source while it goes.
    tb_dishs->setDataSource(nullptr);
}

void UIYuDingViewController::setM_selectDesk(const DeskPtr& desk) {
    m_desk = desk;
    showTexts();
}

// The row count comes from the record, so the dish table must be reloaded along with the texts.
void UIYuDingViewController::setM_yuDing(std::shared_ptr<NSYuDingClass> yuding) {
    m_record = std::move(yuding);
    showTexts();
    tb_dishs->reloadData();
}

void UIYuDingViewController::showTexts() {
    lb_title->setText(TextUtil::formatArgs(langText("yuding1"), m_desk ? m_desk->m_strDeskName : QString("")));
    // An empty record stands in until a real one is set. It is a local declared before the
    // reference so that it lives as long as r may refer to it.
    const NSYuDingClass none;
    const NSYuDingClass& r = m_record ? *m_record : none;
    // The values are passed by position, so their order must match the placeholders in the
    // language text.
    tv_yuDingInfo->setText(TextUtil::formatArgs(langText("yuding2"), r.GuestName, r.DiningTime, r.YuDingTime,
                                                r.clientNum, r.telephone));
}

void UIYuDingViewController::onOk() {
    // Table, record and root are all needed from here on; if one is missing the button does
    // nothing.
    if (!m_desk || !m_record || !m_root) return;
    if (yudType == kImport && !ReservationLines::allOnMenu(m_record->m_DishList)) {
        // Nothing is opened: the server would refuse every send of the table.
        auto* alert = new AlertView(langText("tishi"), langText("dishl49"), nullptr, langText("onok"), {}, window());
        alert->show();
        return;
    }
    // Kept apart from the menu check so that the waiter gets the message about the quantity limit
    // and not the one about dishes.
    if (yudType == kImport && !ReservationLines::withinLimits(m_record->m_DishList)) {
        // Nothing is opened: the server would refuse every send of the table.
        auto* alert = new AlertView(langText("tishi"), UINumViewController::tooLargeText(NumberLimits::Kind::Quantity),
                                    nullptr, langText("onok"), {}, window());
        alert->show();
        return;
    }
    // Written only once the checks have passed, so a refused import leaves the table's guest count
    // alone. It must come before import(), which builds its entry from this table.
    m_desk->m_iClientNum = m_record->clientNum;
    if (yudType != kImport) {
        m_root->yudingBackOK();
        return;
    }
    import();
}

void UIYuDingViewController::import() {
    // The entry combines the table, the booking and the search row handed over by the opener; run
    // gets it together with a list to fill with the names of sold-out dishes.
    const ReservationImports::Entry entry = ReservationImport::entryOf(*m_desk, *m_record, m_listed);
    QStringList soldOut;
    const ReservationImport::Outcome outcome = ReservationImport::run(m_desk, *m_record, entry, &soldOut);
    // Closed: nothing is left to import (the waiter was told why).
    if (outcome != ReservationImport::Outcome::Done && outcome != ReservationImport::Outcome::Closed) return;
    // The root closes this view and the search; both go only later.
    m_root->setYudingViewController(this);
    m_root->yudingBackOK2();
    // The sold-out notice is shown by the root controller, because this view is already on its way
    // out. It appears only if run reported names, joined with the separator of the current
    // language.
    if (!soldOut.isEmpty())
        if (ScreenHost* host = NSServer::getRootController())
            host->showAlert(langText("tishi"),
                            TextUtil::formatArgs(langText("soldout2"), soldOut.join(langText("namesep"))),
                            langText("onok"));
}

// In import mode the search screen lies underneath, so hiding this view is enough to return to it.
void UIYuDingViewController::onCancel() {
    if (yudType == kImport) {
        hide();
        // This runs inside the click handler of the view's own button; deleting at once would
        // destroy the button while its signal is still being delivered.
        deleteLater();
    } else if (m_root) {
        m_root->yudingBack();
    }
}

bool UIYuDingViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    // Values other than 1 to 4 move nothing, but the background is still refreshed.
    const bool landscape = orientation == 3 || orientation == 4;
    const bool portrait = orientation == 1 || orientation == 2;
    if (landscape || portrait) {
        resize(landscape ? 1024 : 768, landscape ? 748 : 1004);
        im_back->setGeometry(0, 0, width(), height());
        lb_title->setGeometry(landscape ? QRect(0, 60, 1024, 40) : QRect(0, 48, 768, 40));
        tv_yuDingInfo->setGeometry(landscape ? QRect(43, 110, 962, 130) : QRect(26, 98, 717, 142));
        lb_tb->setGeometry(landscape ? QRect(43, 250, 962, 29) : QRect(26, 250, 717, 29));
        // The list ends above the buttons: 287 + 361 = 648 against 684 in landscape, 287 + 621 =
        // 908 against 934 in portrait. A change to one height has to respect the other.
        tb_dishs->setGeometry(landscape ? QRect(40, 287, 926, 361) : QRect(20, 287, 728, 621));
        const int y = landscape ? 684 : 934;
        const int margin = landscape ? 40 : 20;
        bt_back->setGeometry(margin, y, 104, 44);
        // Placed from the right edge, so it relies on the resize above: x is 844 in landscape and
        // 608 in portrait.
        bt_ok->setGeometry(width() - margin - 140, y, 140, 44);
    }
    showInterface(false);
    return true;
}

void UIYuDingViewController::showInterface(bool withImages) {
    const QString back = ResourceImage::interfaceName(NSServer::getIsHengB() ? 53 : 4);
    if (ResourceImage::exists(back)) im_back->setImage(ResourceImage::load(back));
    // Rotation needs only a new background; the button faces are the same both ways and are set
    // once by the constructor.
    if (!withImages) return;
    setBookingFace(bt_ok, 16);
    setBookingFace(bt_back, 17);
}

void UIYuDingViewController::didReceiveMemoryWarning() {
    // A null pixmap marks an icon as not loaded, so icon() simply loads it again when a row next
    // needs it.
    for (QPixmap* p : {&levelI1, &levelI2, &levelI3, &levelI4, &levelI6}) *p = QPixmap();
}

// Loads each type's icon on first use and keeps it in a member, so rows of the same type share one
// pixmap. The result is a reference to that member, or to an empty static pixmap for a type
// without a slot, such as 2.
const QPixmap& UIYuDingViewController::icon(int type) {
    static const QPixmap none;
    QPixmap* slot = type == 0 ? &levelI1 : type == 1 ? &levelI2 : type == 3 ? &levelI3 : type == 4 ? &levelI4
                                         : type == 7 ? &levelI6 : nullptr;
    if (!slot) return none;
    const QString name = ReservationLines::typeIconName(type);
    // If the image does not exist the slot stays null, the caller gets an empty pixmap and the
    // next call looks again.
    if (slot->isNull() && ResourceImage::exists(name)) *slot = ResourceImage::load(name);
    return *slot;
}

// No record means no rows, which is the state between construction and setM_yuDing.
int UIYuDingViewController::numberOfRows(TableView&, int) { return m_record ? int(m_record->m_DishList.size()) : 0; }

std::unique_ptr<TableViewCell> UIYuDingViewController::cellForRow(TableView&, const IndexPath& path) {
    auto cell = std::make_unique<TableViewCell>();
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setObjectName(QStringLiteral("row%1").arg(path.row));
    // A null dish still counts as a row in numberOfRows, so it gets an empty cell and the rows
    // after it keep their positions.
    if (!m_record || path.row >= m_record->m_DishList.size() || !m_record->m_DishList[path.row]) return cell;
    const NSDishClass& line = *m_record->m_DishList[path.row];
    const ReservationLines::Row row = ReservationLines::row(line, path.row);
    QWidget* c = cell->contentView();
    const QColor colour = row.red ? QColor(Qt::red) : kGrey;
    // The row number stays grey even when the line is marked red.
    rowLabel(c, {5, 0, 25, 40}, row.number, kGrey, Qt::AlignHCenter, 18, "number");
    if (!row.icon.isEmpty()) {
        // row.icon only decides whether an icon is shown; the pixmap itself is looked up by the
        // dish type.
        auto* v = new ImageView(icon(line.m_iType), c);
        v->setObjectName(QStringLiteral("type"));
        v->setProperty("imageName", row.icon);
        v->setGeometry(26, 10, 24, 24);
    }
    rowLabel(c, {50, 0, 150, 40}, row.name, colour, Qt::AlignLeft, 18, "name");
    // Columns side by side: an English price ("30 yuan") never runs into the quantity.
    rowLabel(c, {200, 0, 150, 40}, row.tastes, colour, Qt::AlignLeft, 20, "tastes");
    // The right-aligned columns keep 4 pixels between them: quantity ends at 408, price runs from
    // 412 to 502 and state from 506 to 566. Widening one means moving those after it.
    rowLabel(c, {350, 0, 58, 40}, row.quantity, colour, Qt::AlignRight, 18, "quantity");
    rowLabel(c, {412, 0, 90, 40}, row.price, colour, Qt::AlignRight, 18, "price");
    rowLabel(c, {506, 0, 60, 40}, row.state, colour, Qt::AlignRight, 18, "state");
    return cell;
}
