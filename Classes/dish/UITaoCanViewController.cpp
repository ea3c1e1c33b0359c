/*
 * Shows the component dishes of one set meal, or a sold-out list, as a table of picture tiles with
 * the count and sum below. The rows live in m_list, and the table pulls them through the data
 * source methods, which build one tile per row and keep it in m_tiles until reloadData drops them
 * all. Taps on a tile come back with its row number and either change the list or go to the root
 * controller. The line must be set before the first show, because the layout reads the title from
 * it. Once onCancel has run, the other actions do nothing.
 */
#include "UITaoCanViewController.h"

#include "Animator.h"
#include "FitButton.h"
#include "FitLabel.h"
#include "ImageButton.h"
#include "ImageView.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSCaipViewCell.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "NSStaticUnit.h"
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "SendRoad.h"
#include "SetComponentList.h"
#include "SetMealConstants.h"
#include "SoldOutList.h"
#include "SwitchViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextUtil.h"
#include "TextView.h"
#include "TitledCard.h"
#include "ViewProps.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QTimer>

namespace {

// A picture-folder file named by a server id, or "" when the id may not name a file.
QString setPicFile(const QString& id, const char* suffix) {
    // The suffix is joined first so that the check sees the whole file name. With suffix T.BMP, id
    // 12 gives 12T.BMP. An empty id is refused, since the bare suffix would be one file shared by
    // all dishes without an id. Callers test for the empty result before looking on disk.
    const QString name = id + QLatin1String(suffix);
    if (id.isEmpty() || !TextUtil::isSafeFileName(name)) return QString();
    return NSServer::getCaippicPath() + QLatin1Char('/') + name;
}

// When the skin lacks the picture, the view keeps whatever image it had, also after a rotation.
void setIfExists(ImageView* view, const QString& name) {
    if (ResourceImage::exists(name)) view->setImage(ResourceImage::load(name));
}

// border-image stretches the picture over the whole button, whatever its size. Pressing changes
// nothing but the text colour.
QString buttonFace(const QString& name, int size) {
    return QStringLiteral("QPushButton { border: none; border-image: url(%1); color: white; font-weight: bold;"
                          " font-size: %2px; } QPushButton:pressed { color: #f0d8b0; }")
        .arg(NSServer::resourcePath(name))
        .arg(size);
}

} // namespace

// Starts with an empty list object, so the accessors can use m_list before getSelectDish has run.
UITaoCanViewController::UITaoCanViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UITaoCanViewController"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFB, 0xF6, 0xEC));
    setPalette(pal);
    m_list = std::make_unique<SetComponentList>();
}

UITaoCanViewController::~UITaoCanViewController() {
    // The table asks its data source while it goes; the tiles' views go first.
    if (m_tbDishs) m_tbDishs->setDataSource(nullptr);
    m_tiles.clear();
}

// Replaces the whole list with one for the new line. The table and the tiles are left alone, so a
// screen that already shows rows needs reloadData afterwards.
bool UITaoCanViewController::getSelectDish(const DishPtr& line) {
    m_list = std::make_unique<SetComponentList>(line);
    return true;
}

const DishPtr& UITaoCanViewController::m_dish() const { return m_list->set(); }

// Fills the list from the menu database but asks for no redraw; the same holds for addExDish.
// removeBomCai, in contrast, reloads by itself.
void UITaoCanViewController::loadExDishs() { m_list->load(NSServer::getCaipDB().get()); }

const QList<DishPtr>& UITaoCanViewController::m_ExDishs() const { return m_list->set()->m_ExDishs; }

QList<CaipPtr> UITaoCanViewController::m_ExCaips() const { return m_list->caips(); }

void UITaoCanViewController::addExDish(const DishPtr& line, const CaipPtr& caip) { m_list->add(line, caip); }

// Null for a row outside the vector and for a slot not yet built, which includes each row after
// reloadData until the table asks for its cell again.
NSCaipViewCell* UITaoCanViewController::tileFor(int row) const {
    return row >= 0 && size_t(row) < m_tiles.size() ? m_tiles[size_t(row)].get() : nullptr;
}

// ---- the view ----------------------------------------------------------------------------

void UITaoCanViewController::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    viewDidLoad();
}

// Runs on every show, but the flag lets it through once. The order matters: showInterface uses the
// widgets made by buildViews, and the data source is set last because answering the table writes
// to the total labels.
void UITaoCanViewController::viewDidLoad() {
    if (m_loaded) return;
    m_loaded = true;
    buildViews();
    const bool landscape = NSServer::getIsHengB();
    const QRect was = Animator::frameOf(this);
    setGeometry(QRect(was.topLeft(), landscape ? QSize(1024, 748) : QSize(768, 1004)));
    showInterface(true);
    m_tbDishs->setDataSource(this);
}

void UITaoCanViewController::buildViews() {
    m_imBack = new ImageView(this);
    m_imBack->setObjectName(QStringLiteral("im_back"));
    m_imKong = new ImageView(this);
    m_imKong->setObjectName(QStringLiteral("im_kong"));
    m_imBottom = new ImageView(this);
    m_imBottom->setObjectName(QStringLiteral("im_bottom"));

    m_lbTitle = new FitLabel(this);
    m_lbTitle->setObjectName(QStringLiteral("lb_title"));
    m_lbTitle->setAlignment(Qt::AlignCenter);
    m_lbTitle->setFont(PlatformFont::boldSystem(26));
    m_lbTitle->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    m_btBack = new FitButton(this);
    m_btBack->setObjectName(QStringLiteral("bt_back"));
    m_btAdd = new FitButton(this);
    m_btAdd->setObjectName(QStringLiteral("bt_add"));
    connect(m_btBack, &QPushButton::clicked, this, [this] { onCancel(); });
    connect(m_btAdd, &QPushButton::clicked, this, [this] { addCaip(); });

    m_tbDishs = new TableView(this);
    m_tbDishs->setObjectName(QStringLiteral("tb_dishs"));
    m_tbDishs->setRowHeight(kRowHeight);
    m_tbDishs->setSeparatorColor(QColor(0xD6, 0xBE, 0x98));
    // Rows read on paper; the decorative picture frames the list's top behind it.
    m_tbDishs->setBackgroundColor(QColor(0xFF, 0xFC, 0xF5));

    auto label = [this](const char* name, int size, const QColor& ink) {
        auto* l = new FitLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFont(PlatformFont::boldSystem(size));
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, ink);
        l->setPalette(pal);
        return l;
    };
    m_lbMoneytitle = label("lb_moneytitle", 20, TitledCard::kInk);
    m_lbShul = label("lb_shul", 20, TitledCard::kTerracotta);
    m_lbShul->setAlignment(Qt::AlignCenter);
    m_lbMoney = label("lb_money", 20, TitledCard::kTerracotta);
    m_lbMoney->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Built while the screen shows: its views show with it.
    for (QWidget* v : std::initializer_list<QWidget*>{m_imBack, m_imKong, m_imBottom, m_lbTitle, m_btBack, m_btAdd,
                                                      m_tbDishs, m_lbMoneytitle, m_lbShul, m_lbMoney})
        v->show();
}

// The orientation argument is ignored; the direction comes from NSServer, which must already hold
// the new one. Before the first show just the size changes, as there are no views to lay out yet.
bool UITaoCanViewController::shouldAutorotateToInterfaceOrientation(int) {
    const bool landscape = NSServer::getIsHengB();
    const QRect was = Animator::frameOf(this);
    setGeometry(QRect(was.topLeft(), landscape ? QSize(1024, 748) : QSize(768, 1004)));
    if (m_loaded) showInterface(false);
    return true;
}

// Lays out all views for the current direction and can be repeated. The button styles do not
// depend on the direction, so they are set on the first call alone.
void UITaoCanViewController::showInterface(bool first) {
    const bool landscape = NSServer::getIsHengB();
    const int w = landscape ? 1024 : 768;
    const int h = landscape ? 748 : 1004;
    m_imBack->setGeometry(0, 0, w, h);
    setIfExists(m_imBack, ResourceImage::interfaceName(landscape ? 53 : 4));
    m_imKong->setGeometry(landscape ? QRect(38, 58, 949, 163) : QRect(15, 50, 736, 284));
    setIfExists(m_imKong, ResourceImage::interfaceName(landscape ? 59 : 38));
    m_lbTitle->setGeometry(140, 6, w - 280, 46);
    m_btBack->setGeometry(20, 8, 96, 42);
    m_btAdd->setGeometry(w - 140, 7, 120, 44);
    const QRect table = landscape ? QRect(46, 66, 933, 600) : QRect(23, 58, 720, 862);
    m_tbDishs->setGeometry(table);
    // QRect::bottom is top + height - 1, so in landscape the strip starts at 66 + 600 - 1 + 8 =
    // 673 and in portrait at 58 + 862 - 1 + 8 = 927.
    m_imBottom->setGeometry(table.left(), table.bottom() + 8, table.width(), 56);
    if (first) {
        const QString add = ResourceImage::interfaceName(16);
        if (ResourceImage::exists(add)) m_btAdd->setStyleSheet(buttonFace(add, 18));
        m_btBack->setStyleSheet(buttonFace(ResourceImage::interfaceName(ResourceImage::kBackKey), 18));
    }
    // Must follow the button's setGeometry, because the arrow space is worked out from its width.
    // The cast holds because buildViews creates this button as a FitButton.
    static_cast<FitButton*>(m_btBack)->setLeadingSpace(ResourceImage::backKeyArrowWidth(m_btBack->width()));
    // The sold-out list adds nothing, whatever pictures the skin has.
    m_btAdd->setVisible(m_type != SetComponentType::kSoldOut);
    m_btAdd->setText(langText("addcaip"));
    m_btBack->setText(langText("back"));
    m_lbTitle->setText(m_dish()->m_strCaipName);
    // The order counts: im_back is lowered last and so ends at the very bottom, with im_kong just
    // above it and the table over both.
    m_imKong->lower();
    m_imBack->lower();
    placeTotals();
}

// Needs the caption text in place first, since the gaps are measured in it with the label's own
// font. Before the first totals the caption is empty and the fallback places apply.
void UITaoCanViewController::placeTotals() {
    // The caption leaves room for the count and the sum in its first and
    // last runs of spaces; the numbers stand in those gaps.
    const QRect band = m_imBottom->geometry();
    const QRect caption(band.left() + 20, band.top(), band.width() - 40, band.height());
    m_lbMoneytitle->setGeometry(caption);
    const QString text = m_lbMoneytitle->text();
    const QFontMetrics fm(m_lbMoneytitle->font());
    QList<std::pair<int, int>> runs; // start, length of each run of two or more spaces
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isSpace()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && text[j].isSpace()) ++j;
        // A single space is ordinary word spacing and does not count as a gap. For "A   B    C"
        // the runs are (1, 3) and (5, 4).
        if (j - i >= 2) runs << std::pair<int, int>(int(i), int(j - i));
        i = j;
    }
    // With fewer than two runs, both numbers take their fallback places, so they cannot land in
    // the same gap. Otherwise the first gap is used whole, and a later one starts two spaces in:
    // the run (5, 4) leaves a width of two spaces after the pad.
    auto gap = [&](int k, int fallbackX, int width) {
        if (runs.size() < 2 || k < 0 || k >= runs.size())
            return QRect(fallbackX, caption.top(), width, caption.height());
        const int x = caption.left() + fm.horizontalAdvance(text.left(runs[k].first));
        const int wgap = fm.horizontalAdvance(text.mid(runs[k].first, runs[k].second));
        const int pad = k == 0 ? 0 : fm.horizontalAdvance(QStringLiteral("  "));
        return QRect(x + pad, caption.top(), wgap - pad, caption.height());
    };
    m_lbShul->setGeometry(gap(0, caption.left(), 80));
    m_lbMoney->setGeometry(gap(int(runs.size()) - 1, caption.right() - 200, 200));
}

// ---- the rows -------------------------------------------------------------------------------

void UITaoCanViewController::reloadData() {
    // Done before the test for the table, so the list is brought up to date even when the views
    // are not built yet.
    m_list->refresh(NSServer::getCaipDB().get());
    if (!m_tbDishs) return;
    // A tile's button may be the sender of the action that reloads: the old
    // tiles go after it has returned.
    auto old = std::make_shared<std::vector<std::unique_ptr<NSCaipViewCell>>>(std::move(m_tiles));
    m_tiles.clear();
    // The old tiles live on until the timer fires, so their buttons are hidden at once; each is
    // still wired to a row number that may now mean another dish.
    for (const auto& tile : *old)
        if (tile)
            for (QWidget* v : std::initializer_list<QWidget*>{tile->SelCaipB(), tile->ShowCaipB()})
                if (v) v->hide();
    // The lambda does nothing when called. Its captured pointer keeps the old tiles alive until
    // control is back in the event loop, and they are destroyed along with it.
    QTimer::singleShot(0, this, [old] {});
    m_tbDishs->reloadData();
}

// Also refreshes the totals, so they follow the rows whenever the table asks for its sections.
int UITaoCanViewController::numberOfSections(TableView&) {
    showCaipMoney();
    return 1;
}

void UITaoCanViewController::showCaipMoney() {
    if (m_type == SetComponentType::kSoldOut) {
        m_lbMoneytitle->clear();
        m_lbShul->clear();
        m_lbMoney->clear();
        m_imBottom->setImage(QPixmap());
        return;
    }
    // The caption is set before placeTotals, which looks for the gaps in that text. Its
    // translations need two runs of two or more spaces for the numbers to stand inside it.
    const SetComponentList::Totals t = m_list->totals();
    m_lbMoneytitle->setText(langText("allfensallmoney"));
    m_lbShul->setText(TextUtil::formatArgs(QStringLiteral("%i"), t.count));
    m_lbMoney->setText(t.money.text());
    placeTotals();
}

// An empty list still reports one row; cellForRow answers it with a blank cell.
int UITaoCanViewController::numberOfRows(TableView&, int) {
    const int n = int(m_list->rows().size());
    return n > 0 ? n : 1;
}

// Tries the dish's own picture file, then a numbered sample picture marked in the third name, then
// the general "no picture" image.
QPixmap UITaoCanViewController::thumbnail(const NSCaipClass* caip) const {
    if (caip) {
        const QString path = setPicFile(caip->m_strID, "T.BMP");
        if (!path.isEmpty() && QFile::exists(path)) {
            QPixmap pix;
            pix.loadFromData(NSServer().readCaipImage(path));
            return pix;
        }
        const qsizetype mark = caip->m_strName3.indexOf(QStringLiteral("测试^"));
        if (mark >= 0) {
            // The mark is three characters long, so the number starts at mark + 3. File numbers
            // are one higher: a 4 after the mark loads t5t.bmp.
            const int n = TextUtil::intValue(caip->m_strName3.mid(mark + 3));
            return ResourceImage::load(QStringLiteral("t%1t.bmp").arg(n + 1));
        }
    }
    return ResourceImage::load(QStringLiteral("nopic1.bmp"));
}

// The cell is new on each call, but the tile is reused. Texts, prices and pictures are written
// when the tile is first built, so a change in the data shows only after reloadData has dropped
// the tiles.
std::unique_ptr<TableViewCell> UITaoCanViewController::cellForRow(TableView&, const IndexPath& path) {
    auto cell = std::make_unique<TableViewCell>();
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    const int r = path.row;
    if (r >= m_list->rows().size()) return cell;
    const SetComponentList::Row& row = m_list->rows()[r];
    const NSDishClass& line = *row.line;
    const NSCaipClass* caip = row.caip.get();

    // Rows may be asked for in any order: row 3 on an empty vector makes four slots, three of them
    // null. The reference to the slot is taken after the resize, which could move the elements.
    if (size_t(r) >= m_tiles.size()) m_tiles.resize(size_t(r) + 1);
    std::unique_ptr<NSCaipViewCell>& slot = m_tiles[size_t(r)];
    if (!slot) {
        slot = std::make_unique<NSCaipViewCell>();
        NSCaipViewCell& tile = *slot;
        tile.num = r;
        tile.ShowCaipB()->setObjectName(QStringLiteral("ShowCaipB_%1").arg(r));
        tile.SelCaipB()->setObjectName(QStringLiteral("SelCaipB_%1").arg(r));
        tile.priceL()->setObjectName(QStringLiteral("priceL_%1").arg(r));
        tile.nameL()->setObjectName(QStringLiteral("nameL_%1").arg(r));
        tile.textL()->setObjectName(QStringLiteral("textL_%1").arg(r));
        tile.cappicIV()->setObjectName(QStringLiteral("cappicIV_%1").arg(r));
        ViewProps::setTag(tile.ShowCaipB(), r);
        ViewProps::setTag(tile.SelCaipB(), r);
        // Both handlers capture the row number by value. It stays right after a removal because
        // removeBomCai reloads, and the tiles are then built anew with new numbers.
        connect(tile.ShowCaipB(), &QAbstractButton::clicked, this, [this, r] { showBigCai(r); });
        connect(tile.SelCaipB(), &QAbstractButton::clicked, this, [this, r] { removeBomCai(r); });

        const QPixmap pic = thumbnail(caip);
        tile.cappicIV()->setImage(pic);
        const QRectF box(15, 17, 210, 158);
        // A null picture has no size to fit, so it takes the whole box. The button copies the
        // resulting frame and so matches the picture rather than the box.
        tile.cappicIV()->setGeometry(
            (pic.isNull() ? box : NSStaticUnit::getCaipICGRect(pic.size(), box)).toRect());
        tile.ShowCaipB()->setGeometry(tile.cappicIV()->geometry());
        tile.SelCaipB()->setGeometry(530, 150, 80, 28);
        tile.SelCaipB()->setText(langText("moveout"));
        tile.SelCaipB()->setBackgroundImage(ResourceImage::load(QStringLiteral("2-29.png")));
        tile.nameL()->setGeometry(240, 17, 230, 30);
        tile.nameL()->setText(caip ? caip->m_strName : line.m_strCaipName);
        // The second name reaches as far as the row allows in either
        // orientation, so long English names show whole.
        tile.eNameL()->setGeometry(475, 17, 230, 30);
        tile.eNameL()->setText(caip ? caip->m_strName2 : QString());
        tile.priceL()->setGeometry(240, 147, 290, 40);
        // A sold-out dish at the market price has none yet; inside a set a dish costs what the set says.
        const bool market = m_type == SetComponentType::kSoldOut && line.awaitsPrice();
        tile.priceL()->setText(market ? TextUtil::formatArgs(langText("taocan3"), QString::fromUtf8("时价"))
                                                  : TextUtil::formatArgs(langText("taocan1"), line.GetPrice().toDouble(),
                                                                         langText("yuan")));
        tile.textL()->setGeometry(240, 47, 300, 100);
        tile.textL()->setTextColor(Qt::black);
        // A pending line has its taste text put together from the menu now; for other lines the
        // text stored in the line is shown.
        const bool open = SendRoad::isPending(line);
        tile.textL()->setText(TextUtil::formatArgs(langText("taocan2"), double(line.m_fQuantity), line.m_strUnits,
                                                   open ? line.GetKouwShulString(*NSServer::getMenuLookup()) : line.m_strKouw));
        if (m_type == SetComponentType::kSoldOut) {
            // The sold-out list tells what a dish is instead of how many.
            const QString path = setPicFile(caip ? caip->m_strID : QString(), "M.TXT");
            if (!path.isEmpty() && QFile::exists(path))
                tile.textL()->setText(NSServer::stringReadFromFile(path));
        }
        // Comes after the price and button texts are set, because it wraps the one and may replace
        // the other. Without a menu entry, the line's own id is looked up.
        addSelTb(caip ? caip->m_strID : line.m_strCaipID(), tile);
    }
    NSCaipViewCell& tile = *slot;
    QList<QWidget*> views;
    if (m_type != SetComponentType::kSoldOut) views << tile.SelCaipB();
    views << tile.ShowCaipB() << tile.textL() << tile.cappicIV() << tile.nameL() << tile.eNameL() << tile.priceL();
    for (QWidget* v : std::as_const(views)) {
        cell->placeView(v);
        v->raise();
    }
    return cell;
}

// Sold out takes precedence over a remaining count, and a null count means there is nothing to
// add. The price text is wrapped in place, so a second call on the same tile would wrap it twice.
// The button's new caption does not change its action: a tap still removes the row.
void UITaoCanViewController::addSelTb(const QString& id, NSCaipViewCell& tile) {
    const SoldOutList soldOut = NSServer::getSoldOut();
    if (soldOut.isSoldOut(id)) {
        tile.priceL()->setText(TextUtil::formatArgs(langText("yigq1"), tile.priceL()->text()));
        tile.SelCaipB()->setText(langText("yigq2"));
    } else if (const QString left = soldOut.left(id); !left.isNull()) {
        tile.priceL()->setText(TextUtil::formatArgs(langText("yigq3"), tile.priceL()->text(), left));
    }
}

// ---- actions --------------------------------------------------------------------------------

void UITaoCanViewController::onCancel() {
    // The flag is set before the root is called, so a second tap cannot send the screen back
    // twice. Nothing here clears it again.
    if (m_closed) return;
    m_closed = true;
    if (m_root) m_root->BomCaiBackToSelect();
}

void UITaoCanViewController::addCaip() {
    // The button is hidden for the sold-out list, but the test also covers direct calls.
    if (m_closed || m_type == SetComponentType::kSoldOut) return;
    if (m_root) m_root->bomAddCaip();
}

void UITaoCanViewController::removeBomCai(int row) {
    if (m_closed || m_type == SetComponentType::kSoldOut) return;
    // Reloads only when a row was really removed. The tapped button belongs to one of the tiles
    // being dropped, which is why reloadData delays their destruction.
    if (m_list->remove(row)) reloadData();
}

void UITaoCanViewController::showBigCai(int row) {
    if (m_closed || m_type == SetComponentType::kSoldOut) return;
    // The row comes from the tile, so it is checked against the current list before the line is
    // read.
    if (row < 0 || row >= m_list->rows().size()) return;
    if (m_root) m_root->showBigCaipForEx(m_list->rows()[row].line);
}
