/*
 * Runs the menu screen: it shows the dishes of a category, a search or a special list as tiles in
 * one of three display modes, and passes picks on to the order. m_nowCplb holds the dishes shown
 * and m_showType the mode; the code that changes either calls flashCaip next, whose reload drops
 * the tiles and builds new ones. Category and mode changes run inside a page turn with canTouch
 * off, and animationFinish turns it on again. When m_type is 4, a pick goes through addToBom to
 * the set meal being edited and not to the table's order.
 */
#include "UISelectCaipViewController.h"

#include "AlertView.h"
#include "Animator.h"
#include "CplbListShape.h"
#include "DishMarks.h"
#include "FitLabel.h"
#include "ImageButton.h"
#include "ImageView.h"
#include "InterfaceOrientation.h"
#include "LanguageText.h"
#include "MenuAnimations.h"
#include "MenuPages.h"
#include "MenuTags.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "NSStaticUnit.h"
#include "PageTurn.h"
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "SearchBar.h"
#include "SoldOutList.h"
#include "SoldOutRefresh.h"
#include "SpecialDishList.h"
#include "SwipeRecognizer.h"
#include "SwitchViewController.h"
#include "TableOrder.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextField.h"
#include "TextUtil.h"
#include "TextView.h"
#include "UICplbViewController.h"
#include "UIQuickCaipViewController.h"
#include "UITaoCanViewController.h"
#include "ViewProps.h"

#include <QFile>
#include <QLabel>
#include <QStringDecoder>

namespace {

// One entry makes one ImageButton. The name becomes its object name, by which button() and
// layoutButtons find it later.
struct ButtonSpec {
    const char* name;
    int image; // screen image number; 0 for the mode buttons
};

// The mode buttons take "%i-33.png" / "%i-32.png" at every reload.
const ButtonSpec kButtons[] = {
    {"bt_liut", 0},    {"bt_testL", 0},  {"bt_list", 0},      {"bt_next", 16},     {"bt_last", 16},
    {"bt_daily1", 16}, {"bt_recom1", 16}, {"bt_daily", 5},     {"bt_recom", 5},     {"bt_guqing", 16},
    {"bt_otherFun", 16}, {"bt_dishl", 51}, {"bt_back", ResourceImage::kBackKey},
};

// The title of each button but the language button (the language prompt sets that one).
QString buttonTitle(const QByteArray& name) {
    if (name == "bt_liut") return langText("pagesix");
    if (name == "bt_testL") return langText("pageword");
    if (name == "bt_list") return langText("pagelist");
    if (name == "bt_next") return langText("nextpage");
    if (name == "bt_last") return langText("lastpage");
    if (name == "bt_daily1" || name == "bt_daily") return langText("daily");
    if (name == "bt_recom1" || name == "bt_recom") return langText("recom");
    if (name == "bt_guqing") return langText("dishl60");
    if (name == "bt_dishl") return langText("mylist");
    if (name == "bt_back") return langText("back");
    return QString();
}

// Frames of the buttons and small views: landscape, portrait.
struct Place {
    // The object name of a direct child of the screen. layoutButtons skips a name it does not
    // find, so a misspelt one leaves its widget unplaced without any error.
    const char* name;
    QRect landscape;
    QRect portrait;
};
// Each button holds its English title at its own size ("Language",
// "Specials", "Previous"); the portrait search bar gives up the room.
const Place kPlaces[] = {
    {"bt_back", {14, 8, 96, 42}, {10, 14, 84, 42}},
    {"caipSearchBar", {122, 10, 226, 38}, {102, 16, 160, 38}},
    {"bt_liut", {364, 8, 92, 42}, {268, 14, 76, 42}},
    {"bt_testL", {460, 8, 92, 42}, {348, 14, 68, 42}},
    {"bt_list", {556, 8, 92, 42}, {420, 14, 56, 42}},
    {"bt_daily1", {664, 8, 100, 42}, {480, 14, 56, 42}},
    {"bt_daily", {664, 8, 100, 42}, {480, 14, 56, 42}},
    {"bt_recom1", {768, 8, 100, 42}, {540, 14, 96, 42}},
    {"bt_recom", {768, 8, 100, 42}, {540, 14, 96, 42}},
    {"bt_otherFun", {904, 8, 110, 42}, {640, 14, 122, 42}},
    {"bt_guqing", {596, 648, 100, 42}, {41, 948, 110, 44}},
    {"bt_last", {700, 648, 98, 42}, {424, 948, 96, 44}},
    {"bt_next", {802, 648, 98, 42}, {526, 948, 96, 44}},
    {"bt_dishl", {904, 640, 112, 56}, {648, 940, 112, 56}},
    {"iv_yuan", {982, 630, 38, 26}, {726, 930, 38, 26}},
};

// A name that is not in the table gives an empty rectangle.
QRect frameOf(const char* name, bool landscape) {
    for (const Place& p : kPlaces)
        if (qstrcmp(p.name, name) == 0) return landscape ? p.landscape : p.portrait;
    return {};
}

// Picture box and view frames of a six-picture slot.
struct SixSlot {
    // Frames are relative to the table row. The box is the room for the picture; fillTile works
    // out the frame inside it from the picture's own size.
    QRect box, name, eName, price, cancel, select;
};
// A slot's second name ends well before the next slot's name begins, so the
// two never read as one ("Soup Dumplings" beside 水饺).
const SixSlot kSixLandscape[3] = {
    {{10, 12, 259, 195}, {10, 207, 146, 30}, {156, 207, 128, 30}, {15, 237, 180, 30}, {130, 237, 57, 28}, {190, 237, 80, 28}},
    {{307, 12, 259, 195}, {303, 207, 146, 30}, {449, 207, 124, 30}, {303, 237, 180, 30}, {423, 237, 57, 28}, {483, 237, 80, 28}},
    {{595, 12, 259, 195}, {591, 207, 146, 30}, {742, 207, 146, 30}, {591, 237, 180, 30}, {716, 237, 57, 28}, {776, 237, 80, 28}},
};
// Portrait has two slots to a row where landscape has three, so a slot number must fit the
// orientation it is used with.
const SixSlot kSixPortrait[2] = {
    {{25, 2, 259, 195}, {25, 197, 146, 30}, {171, 197, 130, 30}, {25, 227, 180, 30}, {145, 227, 57, 28}, {205, 227, 80, 28}},
    {{320, 2, 259, 195}, {320, 197, 146, 30}, {466, 197, 146, 30}, {320, 227, 180, 30}, {440, 227, 57, 28}, {500, 227, 80, 28}},
};

// Shown in the picture list for a demo dish that has no text file of its own.
const char* kSampleText = "主料:天然龙虾，秘制酱料，鲍鱼汁\r\n口味:鲜香爽口，不油不腻";

// A picture-folder file named by a server id, or "" when the id may not name a file.
QString menuPicFile(const QString& id, const char* suffix) {
    const QString name = id + QLatin1String(suffix);
    // The id is tested apart from the name, because the suffix alone would still make a name that
    // is not empty. Id 12 with T.BMP gives 12T.BMP in the picture folder.
    if (id.isEmpty() || !TextUtil::isSafeFileName(name)) return QString();
    return NSServer::getCaippicPath() + QLatin1Char('/') + name;
}

// The mark counts when a dish has no file of its own: tilePicture and fillTile look for the file
// first.
bool isDemoDish(const NSCaipClass& c) { return c.m_strName3.contains(QStringLiteral("测试^")); }

// The language button's title in the language in use.
QString languageButtonTitle() {
    // The language is known by its file name. Whatever is neither of these two gets the simplified
    // Chinese title.
    const QString now = NSServer::getLangueManager()->nowLanguage();
    if (now == QLatin1String("CHINESE2.TXT")) return QStringLiteral("語言");
    if (now == QLatin1String("ENGLISH.TXT")) return QStringLiteral("Language");
    return QStringLiteral("语言");
}

// The width also limits the labels in fillTile, so a change here moves the edge at which they are
// cut.
QRect tableFrame(bool landscape) { return landscape ? QRect(19, 59, 866, 570) : QRect(22, 79, 604, 796); }

} // namespace

// Builds the children first, then lays them out, and connects the table to its data last. The
// badge pointers start as null because the badge is made after the buttons, which puts it above
// them.
UISelectCaipViewController::UISelectCaipViewController(QWidget* parent)
    : QWidget(parent), m_imBack(new ImageView(this)), m_caipTable(new TableView(this)),
      m_cplb(new UICplbViewController(this)), m_searchBar(new SearchBar(this)),
      m_searchLabel(new FitLabel(this)), m_lbBottom(new FitLabel(this)), m_ivYuan(nullptr), m_lbDln(nullptr) {
    setObjectName(QStringLiteral("UISelectCaipViewController"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    m_imBack->setObjectName(QStringLiteral("im_back"));
    m_caipTable->setObjectName(QStringLiteral("caipTable"));
    m_searchBar->setObjectName(QStringLiteral("caipSearchBar"));
    m_searchBar->setPlaceholderText(langText("search"));
    m_searchLabel->setObjectName(QStringLiteral("caipSearchLabel"));
    m_searchLabel->hide(); // mirrors the entry for the search
    m_lbBottom->setObjectName(QStringLiteral("lb_bottom"));
    QFont bottomFont = m_lbBottom->font();
    bottomFont.setPixelSize(15);
    m_lbBottom->setFont(bottomFont);
    ViewProps::setTextColor(m_lbBottom, QColor(0x5A, 0x44, 0x34));
    m_cplb->setSelectCaipController(this);
    connect(m_searchBar, &SearchBar::textChanged, this, [this](const QString& text) { searchBarTextDidChange(text); });
    connect(m_searchBar, &SearchBar::searchButtonClicked, this, [this] { searchBarSearchButtonClicked(); });

    for (const ButtonSpec& entry : kButtons) {
        auto* b = new ImageButton(this);
        b->setObjectName(QLatin1String(entry.name));
        QFont f = b->font();
        f.setPixelSize(17);
        f.setBold(true);
        b->setFont(f);
    }
    // The language prompt titles this button; until then it names the language in use.
    button("bt_otherFun")->setText(languageButtonTitle());
    // bt_daily has the same frame as bt_daily1 and is made after it, so it lies on top. At 0.02 it
    // lets bt_daily1 show through; flashCaip sets it to 1.0 while the new-dish list is shown.
    // bt_recom and bt_recom1 work the same way, and both buttons of a pair call the same method.
    ViewProps::setAlpha(button("bt_daily"), 0.02);
    ViewProps::setAlpha(button("bt_recom"), 0.02);
    connect(button("bt_liut"), &QAbstractButton::clicked, this, [this] { show6Pig(); });
    connect(button("bt_testL"), &QAbstractButton::clicked, this, [this] { showNoPig(); });
    connect(button("bt_list"), &QAbstractButton::clicked, this, [this] { showListPig(); });
    connect(button("bt_next"), &QAbstractButton::clicked, this, [this] { nextPage(); });
    connect(button("bt_last"), &QAbstractButton::clicked, this, [this] { lastPage(); });
    for (const char* n : {"bt_daily", "bt_daily1"})
        connect(button(n), &QAbstractButton::clicked, this, [this] { showDailynew(); });
    for (const char* n : {"bt_recom", "bt_recom1"})
        connect(button(n), &QAbstractButton::clicked, this, [this] { showRecommend(); });
    connect(button("bt_guqing"), &QAbstractButton::clicked, this, [this] { lookGuQing(); });
    connect(button("bt_otherFun"), &QAbstractButton::clicked, this, [this] { didChangeLanguage(); });
    connect(button("bt_dishl"), &QAbstractButton::clicked, this, [this] { dishlist(); });
    connect(button("bt_back"), &QAbstractButton::clicked, this, [this] { backToWel(); });

    // layoutButtons uses this view and its label without a test, so both must exist before the
    // first layout below. The view overlaps the list button and lets the taps through to it.
    m_ivYuan = new ImageView(ResourceImage::load(QStringLiteral("1-46.png")), this);
    m_ivYuan->setObjectName(QStringLiteral("iv_yuan"));
    m_ivYuan->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lbDln = new FitLabel(m_ivYuan);
    m_lbDln->setObjectName(QStringLiteral("lb_dln"));
    m_lbDln->setAlignment(Qt::AlignCenter);
    QFont badgeFont = m_lbDln->font();
    badgeFont.setPixelSize(15);
    badgeFont.setBold(true);
    m_lbDln->setFont(badgeFont);
    ViewProps::setTextColor(m_lbDln, Qt::white);

    // Stacking: background, tiles, category list, then the controls.
    m_imBack->lower();
    m_caipTable->stackUnder(m_cplb);
    m_imBack->stackUnder(m_caipTable);

    // The first count of rows happens at the first refresh, not before the
    // creator has set the category.
    shouldAutorotateToInterfaceOrientation(NSServer::getIsHengB() ? InterfaceOrientation::LandscapeRight
                                                                  : InterfaceOrientation::Portrait);
    // The call above laid the screen out with `all` false, which leaves out the button pictures;
    // this one loads them.
    showInterface(true);
    m_caipTable->setDataSource(this);

    // A swipe to the right goes back and one to the left goes on, as with the pages of a book.
    auto* right = new SwipeRecognizer(this, SwipeRecognizer::Right);
    connect(right, &SwipeRecognizer::swiped, this, [this] { lastPage(); });
    auto* left = new SwipeRecognizer(this, SwipeRecognizer::Left);
    connect(left, &SwipeRecognizer::swiped, this, [this] { nextPage(); });
}

// The data source is taken away before the tiles go. The enlarged picture may have no parent, as
// in the word list, so it is deleted by hand; if it is already gone the pointer is null.
UISelectCaipViewController::~UISelectCaipViewController() {
    m_caipTable->setDataSource(nullptr);
    m_cells.clear();
    delete m_showCaipIV.data();
}

// Callers use the result without a null test, so a name asked for here must stay in kButtons. The
// search covers direct children and does not find buttons inside tiles or the category column.
ImageButton* UISelectCaipViewController::button(const char* name) const {
    return findChild<ImageButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

void UISelectCaipViewController::resizeEvent(QResizeEvent*) { m_imBack->setGeometry(rect()); }

// The size comes from the argument, but showInterface chooses its frames by
// NSServer::getIsHengB(). The two must agree when this is called.
bool UISelectCaipViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    if (InterfaceOrientation::isLandscape(orientation)) resize(1024, 748);
    else if (InterfaceOrientation::isPortrait(orientation)) resize(768, 1004);
    showInterface(false);
    return true;
}

// Places the widgets named in kPlaces, then those whose frames depend on them: the hidden search
// label copies the frame of the search bar, and the count label fills its badge.
void UISelectCaipViewController::layoutButtons(bool landscape) {
    for (const Place& p : kPlaces) {
        QWidget* w = findChild<QWidget*>(QLatin1String(p.name), Qt::FindDirectChildrenOnly);
        if (w) w->setGeometry(landscape ? p.landscape : p.portrait);
    }
    m_searchLabel->setGeometry(frameOf("caipSearchBar", landscape));
    // The room for the arrow depends on the button's width, 96 in landscape and 84 in portrait, so
    // it is worked out after the new frame is set.
    button("bt_back")->setLeadingSpace(ResourceImage::backKeyArrowWidth(button("bt_back")->width()));
    m_lbDln->setGeometry(m_ivYuan->rect());
}

// With `all` true the button pictures are loaded and the table is left alone; with false it is the
// other way round. Frames, background and titles are set in both cases, which is how a new
// language reaches the buttons.
void UISelectCaipViewController::showInterface(bool all) {
    const bool landscape = NSServer::getIsHengB();
    m_caipTable->setGeometry(tableFrame(landscape));
    m_cplb->setGeometry(landscape ? QRect(904, 56, 120, 570) : QRect(648, 68, 120, 833));
    m_lbBottom->setGeometry(landscape ? QRect(35, 658, 565, 25) : QRect(41, 908, 565, 25));
    const QString back = ResourceImage::interfaceName(landscape ? 52 : 26);
    // If the background for this orientation does not exist, the picture shown before stays.
    if (ResourceImage::exists(back)) m_imBack->setImage(ResourceImage::load(back));
    layoutButtons(landscape);
    if (all) {
        for (const ButtonSpec& entry : kButtons) {
            // The three mode buttons have no fixed picture here; numberOfSections sets it by the
            // mode in use.
            if (!entry.image) continue;
            const QString name = ResourceImage::interfaceName(entry.image);
            if (ResourceImage::exists(name)) button(entry.name)->setBackgroundImage(ResourceImage::load(name));
        }
    } else {
        m_caipTable->reloadData();
    }
    for (const ButtonSpec& entry : kButtons)
        if (qstrcmp(entry.name, "bt_otherFun") != 0) button(entry.name)->setText(buttonTitle(entry.name));
}

// Empty when no table is chosen; the notices sent with sendTV then carry an empty table id.
QString UISelectCaipViewController::deskId() const {
    DeskPtr desk = NSServer::getNowDesk();
    return desk ? desk->m_strDeskID : QString();
}

// ---- the tile table -------------------------------------------------------------------

int UISelectCaipViewController::numberOfSections(TableView&) {
    // Dropping the tiles here makes cellForRow build them anew in the reload. fillTile runs for
    // new tiles alone, so a change of mode, orientation, language or dishes would otherwise leave
    // the old frames and texts in place.
    m_cells.clear();
    const QPixmap on = ResourceImage::load(ResourceImage::interfaceName(33));
    const QPixmap off = ResourceImage::load(ResourceImage::interfaceName(32));
    button("bt_liut")->setBackgroundImage(m_showType == kSixPictures ? on : off);
    button("bt_testL")->setBackgroundImage(m_showType == kWordList ? on : off);
    button("bt_list")->setBackgroundImage(m_showType == kListWithPicture ? on : off);
    return 1;
}

// Rows are not dishes: a six-picture row has three slots in landscape and two in portrait.
// MenuPages turns the number of dishes into rows for the mode and orientation in use.
int UISelectCaipViewController::numberOfRows(TableView&, int) {
    return MenuPages(m_showType, NSServer::getIsHengB()).rowCount(m_nowCplb ? int(m_nowCplb->caips.size()) : 0);
}

int UISelectCaipViewController::heightForRow(TableView&, const IndexPath&) {
    return MenuPages(m_showType, NSServer::getIsHengB()).rowHeight();
}

// The index is the dish's place in m_nowCplb, not a table row. The pointer is good until the next
// reload, which clears m_cells, so do not keep it across flashCaip().
NSCaipViewCell* UISelectCaipViewController::tileFor(int index) const {
    for (const auto& t : m_cells)
        if (t->num == index) return t.get();
    return nullptr;
}

// Asks MenuPages which dishes belong to the row, makes or finds a tile for each, and moves the
// tile's views into the new cell. The set of views depends on the mode. The marks for quantity and
// sold-out state come last, through addSelTb.
std::unique_ptr<TableViewCell> UISelectCaipViewController::cellForRow(TableView&, const IndexPath& path) {
    auto cell = std::make_unique<TableViewCell>();
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    const bool landscape = NSServer::getIsHengB();
    const MenuPages pages(m_showType, landscape);
    const int dishes = m_nowCplb ? int(m_nowCplb->caips.size()) : 0;
    QWidget* content = cell->contentView();
    // Raises the view as it is placed, so the lists below run from the bottom of the stack to the
    // top.
    auto place = [&](QWidget* v) {
        cell->placeView(v);
        v->raise();
    };
    for (int i : pages.itemsOfRow(path.row, dishes)) {
        const CaipPtr& caip = m_nowCplb->caips[i];
        // A null entry leaves its slot blank; the dishes after it keep their places.
        if (!caip) continue;
        NSCaipViewCell* tile = tileFor(i);
        if (!tile) {
            m_cells.push_back(std::make_unique<NSCaipViewCell>());
            tile = m_cells.back().get();
            tile->num = i;
            fillTile(*tile, *caip, i, pages.slotOfItem(i), landscape);
        }
        if (m_showType == kSixPictures) {
            for (QWidget* v : std::initializer_list<QWidget*>{tile->ShowCaipB(), tile->cappicIV(), tile->nameL(),
                                                              tile->eNameL(), tile->priceL(), tile->cancelCaipB(),
                                                              tile->SelCaipB()})
                place(v);
        } else if (m_showType == kListWithPicture) {
            for (QWidget* v : std::initializer_list<QWidget*>{tile->SelCaipB(), tile->ShowCaipB(), tile->textL(),
                                                              tile->cappicIV(), tile->nameL(), tile->eNameL(),
                                                              tile->priceL(), tile->cancelCaipB()})
                place(v);
        } else {
            // The two orders differ in the place of shul_l: in landscape it lies under the
            // buttons, in portrait above them.
            const QList<QWidget*> order =
                landscape ? QList<QWidget*>{tile->shul_l(), tile->cancelCaipB(), tile->SelCaipB(), tile->ShowCaipB(),
                                            tile->nameL(), tile->priceL()}
                          : QList<QWidget*>{tile->cancelCaipB(), tile->SelCaipB(), tile->ShowCaipB(), tile->nameL(),
                                            tile->shul_l(), tile->priceL()};
            for (QWidget* v : order) place(v);
            // The number belongs to the cell and not to the tile, so it is made again with each
            // cell. It follows the row, counted from 1.
            auto* number = new FitLabel(QStringLiteral("%1.").arg(path.row + 1), content);
            number->setObjectName(QStringLiteral("rowNumber"));
            number->setGeometry(10, 10, 50, 30);
            number->setFont(PlatformFont::system(17));
            number->setAttribute(Qt::WA_TransparentForMouseEvents);
            number->raise();
        }
        // Runs for kept tiles too, because the order and the sold-out list can change after a tile
        // was filled.
        addSelTb(*caip, *tile);
    }
    return cell;
}

// The dish's own file comes first, then the bundled picture of a demo dish, then the general
// no-picture image. A file that exists but cannot be decoded gives a null pixmap and does not fall
// through to the other two.
QPixmap UISelectCaipViewController::tilePicture(const NSCaipClass& caip) {
    const QString path = menuPicFile(caip.m_strID, "T.BMP");
    if (!path.isEmpty() && QFile::exists(path)) {
        ++m_picturesRead;
        QPixmap pix;
        pix.loadFromData(NSServer().readCaipImage(path));
        return pix;
    }
    // Id 12 gives 012t.bmp. An id that is not a number counts as 0 and gives 00t.bmp.
    if (isDemoDish(caip)) return ResourceImage::load(QString::asprintf("0%dt.bmp", caip.m_strID.toInt()));
    return ResourceImage::load(QStringLiteral("nopic1.bmp"));
}

// Sets what stays the same for the life of a tile: button tags, connections, texts, picture and
// frames. It runs once per tile, so the connections are made once and a tap does not act twice.
void UISelectCaipViewController::fillTile(NSCaipViewCell& tile, const NSCaipClass& caip, int index, int slot,
                                          bool landscape) {
    for (ImageButton* b : {tile.ShowCaipB(), tile.SelCaipB(), tile.cancelCaipB()}) ViewProps::setTag(b, index);
    tile.ShowCaipB()->setObjectName(QStringLiteral("ShowCaipB_%1").arg(index));
    tile.SelCaipB()->setObjectName(QStringLiteral("SelCaipB_%1").arg(index));
    tile.cancelCaipB()->setObjectName(QStringLiteral("cancelCaipB_%1").arg(index));
    // The lambdas hold the index, not the dish; the methods look the dish up in m_nowCplb when the
    // tap comes.
    connect(tile.ShowCaipB(), &QAbstractButton::clicked, this, [this, index] { showBigCai(index); });
    connect(tile.SelCaipB(), &QAbstractButton::clicked, this, [this, index] { selCaip(index); });
    connect(tile.cancelCaipB(), &QAbstractButton::clicked, this, [this, index] { cancelCaip(index); });

    tile.nameL()->setText(caip.m_strName);
    tile.priceL()->setText(caip.priceText(langText("yuan")));

    if (m_showType == kWordList) {
        tile.ShowCaipB()->setGeometry(0, 0, landscape ? 450 : 420, 50);
        // The name ends where the price begins and the price where the keys do.
        tile.nameL()->setGeometry(landscape ? QRect(50, 10, 340, 30) : QRect(50, 10, 290, 30));
        tile.priceL()->setGeometry(landscape ? QRect(540, 5, 140, 40) : QRect(340, 5, 80, 40));
        // The quantity sits between the two buttons. In portrait it runs from 472 to 502, while
        // the remove button ends at 477 and the add button starts at 500.
        tile.shul_l()->setGeometry(landscape ? QRect(732, 10, 30, 30) : QRect(472, 10, 30, 30));
        tile.cancelCaipB()->setGeometry(landscape ? QRect(680, 11, 57, 28) : QRect(420, 11, 57, 28));
        tile.SelCaipB()->setGeometry(landscape ? QRect(760, 11, 85, 28) : QRect(500, 11, 80, 28));
        DeskPtr desk = NSServer::getNowDesk();
        const auto sum = DishMarks::unsentQuantity(desk ? desk->m_DishList : QList<DishPtr>{}, caip.m_strID);
        tile.shul_l()->setText(DishMarks::quantityText(sum.value_or(0.0f)));
        ViewProps::setTextColor(tile.shul_l(), Qt::black);
        tile.shul_l()->setFont(PlatformFont::system(17));
        // The word list is done here: it has no picture, second name or description, so the rest
        // is for the two picture modes.
        return;
    }

    const QPixmap picture = tilePicture(caip);
    tile.cappicIV()->setImage(picture);
    QRect box, name, eName, priceFrame, cancel, select;
    if (m_showType == kSixPictures) {
        // The bounds keep the slot inside the tables, which have three entries for landscape and
        // two for portrait; a slot of 2 in portrait would be read as 1.
        const SixSlot& s = landscape ? kSixLandscape[qBound(0, slot, 2)] : kSixPortrait[qBound(0, slot, 1)];
        box = s.box, name = s.name, eName = s.eName, priceFrame = s.price, cancel = s.cancel, select = s.select;
    } else {
        box = QRect(15, 17, 210, 158);
        name = landscape ? QRect(236, 17, 330, 30) : QRect(240, 17, 230, 30);
        eName = landscape ? QRect(571, 17, 250, 30) : QRect(475, 17, 150, 30);
        priceFrame = landscape ? QRect(236, 147, 200, 40) : QRect(240, 147, 200, 40);
        cancel = landscape ? QRect(680, 150, 57, 28) : QRect(420, 150, 57, 28);
        select = landscape ? QRect(740, 150, 80, 28) : QRect(480, 150, 80, 28);
        tile.textL()->setGeometry(landscape ? QRect(236, 47, 300, 100) : QRect(240, 47, 300, 100));
        const QString textPath = menuPicFile(caip.m_strID, "M.TXT");
        // The dish's own text file wins; without one a demo dish gets the sample text and any
        // other dish an empty field.
        if (!textPath.isEmpty() && QFile::exists(textPath))
            tile.textL()->setText(NSServer::stringReadFromFile(textPath));
        else tile.textL()->setText(isDemoDish(caip) ? QString::fromUtf8(kSampleText) : QString(""));
    }
    tile.cappicIV()->setGeometry(NSStaticUnit::getCaipICGRect(picture.size(), box).toRect());
    // The button takes the frame of the picture itself, not of the box, so the place that opens
    // the dish matches what is seen.
    tile.ShowCaipB()->setGeometry(tile.cappicIV()->geometry());
    // A label never reaches past the row: the last slot's second name and the
    // portrait list's end at the table's edge, where the text is fitted.
    const QRect row(0, 0, tableFrame(landscape).width(), MenuPages(m_showType, landscape).rowHeight());
    // The & cuts a frame at the row's edge. In landscape the last second name runs from 742 to 888
    // while the row is 866 wide, so 124 of its 146 pixels remain; in portrait 138 of 146 remain.
    tile.nameL()->setGeometry(name & row);
    tile.eNameL()->setGeometry(eName & row);
    tile.eNameL()->setText(caip.m_strName2);
    tile.priceL()->setGeometry(priceFrame & row);
    tile.cancelCaipB()->setGeometry(cancel);
    tile.SelCaipB()->setGeometry(select);
}

// Brings the marks of a tile up to date: the badge with the unsent quantity, the select button,
// the text colours and the sold-out or few-left sign. A tile may come here more than once, so the
// marks of the last time are taken back before new ones are set.
void UISelectCaipViewController::addSelTb(const NSCaipClass& caip, NSCaipViewCell& tile) {
    ImageView* picture = tile.cappicIV();
    // fillTile sets no picture in the word list, so this block is passed over there and shul_l
    // keeps the place and text that fillTile gave it.
    if (picture->hasImage()) {
        tile.shul_l()->setText(QStringLiteral(""));
        DeskPtr desk = NSServer::getNowDesk();
        const auto sum = DishMarks::unsentQuantity(desk ? desk->m_DishList : QList<DishPtr>{}, caip.m_strID);
        if (sum) {
            tile.shul_l()->setText(DishMarks::quantityText(*sum));
            // The badge is made when the dish first has an unsent quantity and is used again after
            // that.
            if (!tile.selCaipV()) {
                auto* badge = new ImageView(ResourceImage::load(QStringLiteral("1-46.png")));
                badge->setGeometry(10, 10, 28, 18);
                tile.setSelCaipV(badge);
            }
            // Badge and quantity become children of the picture, so they move with it. Qt hides a
            // widget that gets a new parent, hence the show(), and the text is raised last to lie
            // on the badge.
            tile.selCaipV()->setParent(picture);
            tile.selCaipV()->show();
            tile.selCaipV()->raise();
            tile.shul_l()->setParent(picture);
            tile.shul_l()->show();
            tile.shul_l()->raise();
        } else {
            // No unsent line is left. The label is hidden before it loses its parent, since a
            // visible widget without a parent would be a window of its own.
            tile.shul_l()->hide();
            tile.shul_l()->setParent(nullptr);
        }
    }
    // Signs of an earlier build of this row go first: a tile is kept for the
    // category while the sold-out list changes under it.
    for (QWidget* old : picture->findChildren<QWidget*>(QStringLiteral("soldOutSign"), Qt::FindDirectChildrenOnly))
        delete old;
    // Back to the normal look first, in case the dish was marked sold out at the last build and is
    // on sale again.
    tile.SelCaipB()->setBackgroundImage(ResourceImage::load(ResourceImage::interfaceName(86)));
    tile.SelCaipB()->setText(langText("select"));
    ViewProps::setTextColor(tile.priceL(), Qt::black);
    ViewProps::setTextColor(tile.nameL(), Qt::black);
    const SoldOutList soldOut = NSServer::getSoldOut();
    // The signs sit in the picture's top-right corner, however wide the
    // display mode draws it.
    const auto signAt = [&](int width) { return std::min(170, picture->width() - width); };
    if (soldOut.isSoldOut(caip.m_strID)) {
        const QString image = ResourceImage::interfaceName(29);
        if (ResourceImage::exists(image)) tile.SelCaipB()->setBackgroundImage(ResourceImage::load(image));
        tile.SelCaipB()->setText(langText("yigq2"));
        ViewProps::setTextColor(tile.priceL(), Qt::red);
        ViewProps::setTextColor(tile.nameL(), Qt::red);
        auto* sign = new ImageView(ResourceImage::load(QStringLiteral("2-89.png")), picture);
        sign->setObjectName(QStringLiteral("soldOutSign"));
        // In the list a picture 210 wide gives min(170, 210 - 75) = 135, so the sign ends at the
        // picture's right edge. A picture 259 wide would allow 184, and the limit of 170 holds.
        sign->setGeometry(signAt(75), 20, 75, 45);
        sign->show();
    } else if (const QString left = soldOut.left(caip.m_strID); !left.isNull()) {
        // Reached for a dish that is not sold out but has a remaining count. A null string means
        // that there is no count to show, so most of the tile stays unmarked.
        auto* sign = new ImageView(ResourceImage::load(QStringLiteral("2-88.png")), picture);
        sign->setObjectName(QStringLiteral("soldOutSign"));
        sign->setGeometry(signAt(72), 20, 72, 27);
        auto* leftLabel = new FitLabel(TextUtil::formatArgs(QStringLiteral("还有%@份"), left), sign);
        leftLabel->setObjectName(QStringLiteral("leftLabel"));
        leftLabel->setGeometry(0, 0, 72, 27);
        leftLabel->setAlignment(Qt::AlignCenter);
        QFont f = leftLabel->font();
        f.setPixelSize(15);
        leftLabel->setFont(f);
        ViewProps::setTextColor(leftLabel, Qt::white);
        sign->show();
    }
}

// Finds the row the page starts with, which nextPage and lastPage count from. A position without a
// row counts as row 0.
int UISelectCaipViewController::topRow() const {
    const int rows = m_caipTable->numberOfRows(0);
    const int y = m_caipTable->contentOffset().y();
    int top = qMax(0, m_caipTable->indexPathForRow(QPoint(1, y)).row);
    // At the end of the table the page holds the last rows, whatever the
    // table could scroll to.
    const int maxOffset = m_caipTable->contentHeight() - m_caipTable->viewport()->height();
    if (maxOffset > 0 && y >= maxOffset) {
        const int step = MenuPages(m_showType, NSServer::getIsHengB()).pageStep();
        // With 10 rows and a step of 3 the result at the end of the table is at least 7, even if
        // the scrolling stopped with an earlier row at the top. When the whole content fits,
        // maxOffset is not above 0 and this is left out.
        top = qMax(top, rows - step);
    }
    return top;
}

// ---- refresh -------------------------------------------------------------------------

void UISelectCaipViewController::flashCaip() {
    // The reload comes first and drops the tiles, so pointers to them are no longer good after
    // flashCaip(). The rest follows from m_nowCplb and the current table: the lit list buttons,
    // the count on the list button and the line at the bottom.
    m_caipTable->reloadData();
    const NSCplbTreeClass* node = m_nowCplb.get();
    const bool recommend = SpecialDishList::isList(node, QString::fromUtf8(SpecialDishList::kRecommendName));
    const bool daily = SpecialDishList::isList(node, QString::fromUtf8(SpecialDishList::kDailyNewName));
    ViewProps::setAlpha(button("bt_recom"), recommend ? 1.0 : 0.02);
    ViewProps::setAlpha(button("bt_daily"), daily ? 1.0 : 0.02);

    DeskPtr desk = NSServer::getNowDesk();
    // No count is shown when m_type is 4, since picks then go to a set meal and not to the table's
    // order.
    if (m_type != 4 && desk && !desk->m_DishList.isEmpty()) {
        ViewProps::setAlpha(m_ivYuan, 1.0);
        ViewProps::setAlpha(m_lbDln, 1.0);
        // Called for its effect on the table, as the result is not used. The count is read after
        // it; keep this order.
        desk->GetAllDishPrice();
        m_lbDln->setText(QString::number(desk->m_iCaipCount));
    } else {
        ViewProps::setAlpha(m_ivYuan, 0.0);
        ViewProps::setAlpha(m_lbDln, 0.0);
        m_lbDln->setText(QStringLiteral(""));
    }
    showBottom();
}

// The line is emptied first, so a category without a text file, or no category, does not keep the
// text of the last one. An empty id gives no path.
void UISelectCaipViewController::showBottom() {
    m_lbBottom->setText(QStringLiteral(""));
    const QString path = menuPicFile(m_nowCplb ? m_nowCplb->categoryId() : QString(), "C.TXT");
    if (!path.isEmpty() && QFile::exists(path))
        m_lbBottom->setText(NSServer::stringReadFromFile(path).trimmed());
}

// Its use lies in the side effect: it empties the search label and takes the keys from the search
// field. The argument is not used and the answer is false, so the tests on it do not stop a tap.
bool UISelectCaipViewController::isSubViewShow(bool) {
    m_searchLabel->setText(QStringLiteral(""));
    if (m_searchBar->field()) m_searchBar->field()->resign();
    return false;
}

// ---- page turns ------------------------------------------------------------------------

void UISelectCaipViewController::pageTurn(bool down, const std::function<void()>& change) {
    // `change` does the real work of the turn, such as a new category or a scroll. The end of the
    // animation comes back to animationFinish, which turns canTouch on; switchMode and
    // changeCplbFlash switch it off and rely on that.
    ++m_pageTurns;
    PageTurn::run(this, down ? PageTurn::CurlDown : PageTurn::CurlUp, MenuAnimations::kPage, change, this,
                  [this](const QString& name, bool finished) { animationFinish(name, finished); });
}

// The mode changes inside the turn, together with the reload, so the tiles on screen and
// m_showType do not disagree in between.
void UISelectCaipViewController::switchMode(int mode) {
    canTouch = false;
    pageTurn(false, [this, mode] {
        m_showType = mode;
        flashCaip();
    });
}

// choose() may settle on another section and row than the ones asked for. Its answer is written
// back to the category column, so that the column and the dishes shown agree.
void UISelectCaipViewController::loadNowCplb() {
    auto db = NSServer::getCaipDB();
    const CplbListShape shape(db ? db->rootCplbTrees : QList<CplbTreePtr>{}, db ? db->isOneLevel : true,
                              NSServer::getUseCplbTree());
    const CplbListShape::Choice choice = shape.choose(m_cplb->supCplbCount, m_cplb->subCplbCount);
    m_nowCplb = choice.node;
    m_cplb->supCplbCount = choice.sup;
    m_cplb->subCplbCount = choice.sub;
}

// Works out the category that the column's counts lead to and compares it with the one shown,
// before anything is changed. The real switch is made by loadNowCplb, which makes the same choice
// again inside the page turn.
void UISelectCaipViewController::changeCplbFlash() {
    isSubViewShow(false);
    canTouch = false;
    const QString before = m_nowCplb ? m_nowCplb->categoryId() : QString();
    auto db = NSServer::getCaipDB();
    const CplbListShape shape(db ? db->rootCplbTrees : QList<CplbTreePtr>{}, db ? db->isOneLevel : true,
                              NSServer::getUseCplbTree());
    const CplbTreePtr next = shape.choose(m_cplb->supCplbCount, m_cplb->subCplbCount).node;
    const QString after = next ? next->categoryId() : QString();
    // Tapping the category already shown refreshes it without a turn or a notice. No animation
    // will report its end here, so animationFinish is called by hand to turn canTouch on. A null
    // id before counts as different, even from another null one.
    if (!before.isNull() && before == after) {
        loadNowCplb();
        flashCaip();
        animationFinish(MenuAnimations::kPage, true);
        return;
    }
    NSServer::sendTV(QStringLiteral("leib"), deskId(), after);
    pageTurn(false, [this] {
        loadNowCplb();
        flashCaip();
        // The table may still be scrolled to where the last category was left; a new one starts at
        // its first row.
        m_caipTable->scrollToRow(IndexPath{0, 0}, TableView::ScrollPosition::Top, false);
    });
}

// The notice goes out before the target is known, so it is sent even when there is no further
// page. Without a target nothing turns.
void UISelectCaipViewController::nextPage() {
    NSServer::sendTV(QStringLiteral("nextpage"), deskId(), QStringLiteral(""));
    const MenuPages pages(m_showType, NSServer::getIsHengB());
    const auto target = pages.nextTarget(topRow(), m_caipTable->numberOfRows(0));
    if (!target) return;
    const int row = *target;
    // The row is captured by value, since the local variable is gone if the change runs after this
    // method has returned.
    pageTurn(false, [this, row] { m_caipTable->scrollToRow(IndexPath{0, row}, TableView::ScrollPosition::Top, false); });
}

// The mirror of nextPage: the target depends on the top row alone, and the page curls down instead
// of up.
void UISelectCaipViewController::lastPage() {
    NSServer::sendTV(QStringLiteral("lastpage"), deskId(), QStringLiteral(""));
    const MenuPages pages(m_showType, NSServer::getIsHengB());
    const auto target = pages.lastTarget(topRow());
    if (!target) return;
    const int row = *target;
    pageTurn(true, [this, row] { m_caipTable->scrollToRow(IndexPath{0, row}, TableView::ScrollPosition::Top, false); });
}

// The common end of the animations, told apart by name. A number is the tag of a flying picture
// from fly(); the two big-picture names finish showBigCai and bigCaiBack; any other name, such as
// that of a page turn, goes straight to the last line. Whether the animation ran to its end is not
// asked, so a broken-off one is cleaned up too.
void UISelectCaipViewController::animationFinish(const QString& name, bool) {
    bool isNumber = false;
    const int flight = name.toInt(&isNumber);
    if (isNumber) {
        // A flying picture landed.
        for (qsizetype i = 0; i < m_bufferImageVS.size(); ++i) {
            ImageView* v = m_bufferImageVS[i];
            // Skips the pictures of other flights still in the air. An entry whose view is already
            // gone is not skipped and leaves the list as well.
            if (v && ViewProps::tag(v) != flight) continue;
            // Removing moves the next entry to this position, so the index steps back one to look
            // at it. It can reach -1 for a moment, which the signed type allows.
            m_bufferImageVS.remove(i--);
            if (v) {
                // Hidden at once, but deleted when control is back in the event loop, because the
                // animation that moved the view may still be reporting its end.
                v->hide();
                v->deleteLater();
            }
        }
    } else if (name == MenuAnimations::kShowBigCaip) {
        // The second step of opening a dish. showBigCai has already handed the dish to the root;
        // the call without a dish comes once the picture has landed.
        if (m_root) {
            if (m_type == 4) m_root->bom_showBigCaip();
            else m_root->showBigCaip();
        }
    } else if (name == MenuAnimations::kBigCaipBack) {
        // The picture is back on its tile, which shows the same image, so the copy can go.
        delete m_showCaipIV.data();
    }
    canTouch = true;
}

// ---- the new-dish and recommended lists --------------------------------------------------

void UISelectCaipViewController::showList(const char* file, const char* name, const QString& notice) {
    // A file that cannot be opened leaves the bytes empty, and build() then gives an empty
    // category: the page still turns, to a list without dishes.
    QByteArray bytes;
    QFile f(NSServer::getDataPath() + QLatin1Char('/') + QLatin1String(file));
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
    auto db = NSServer::getCaipDB();
    CplbTreePtr list =
        SpecialDishList::build(QString::fromUtf8(name), bytes, db ? db->m_CaipArray : QList<CaipPtr>{});
    NSServer::sendTV(notice, deskId(), QStringLiteral(""));
    // The list is captured by value, so it stays alive until the turn puts it in m_nowCplb.
    pageTurn(false, [this, list] {
        m_nowCplb = list;
        flashCaip();
    });
}

void UISelectCaipViewController::showDailynew() {
    showList(SpecialDishList::kDailyNewFile, SpecialDishList::kDailyNewName, QStringLiteral("dailynew"));
}

void UISelectCaipViewController::showRecommend() {
    showList(SpecialDishList::kRecommendFile, SpecialDishList::kRecommendName, QStringLiteral("recommend"));
}

// ---- the enlarged picture ----------------------------------------------------------------

QRect UISelectCaipViewController::tilePosition(int index) const {
    // Empty when the tile was not built or its picture lies in no cell; the callers then start or
    // end the flight at an empty frame.
    NSCaipViewCell* tile = tileFor(index);
    if (!tile || !tile->cappicIV() || !tile->cappicIV()->parentWidget()) return {};
    ImageView* pic = tile->cappicIV();
    // The picture's frame is relative to its own parent; mapTo() carries it into this screen's
    // coordinates, with the table's scrolling included.
    return QRect(pic->parentWidget()->mapTo(this, pic->geometry().topLeft()), pic->size());
}

// Opens a dish in two steps. The root first gets the dish and prepares its screen while a copy of
// the tile's picture flies to the large frame; when it lands, animationFinish tells the root to
// show it. canTouch is off meanwhile, so each early return has to turn it on again.
void UISelectCaipViewController::showBigCai(int index) {
    if (!canTouch) return;
    canTouch = false;
    const CaipPtr caip = m_nowCplb ? m_nowCplb->caips.value(index) : nullptr;
    if (!caip) {
        canTouch = true;
        return;
    }
    if (SwitchViewController::refusesCustomDish(*caip, this)) {
        canTouch = true;
        return;
    }
    NSCaipViewCell* tile = tileFor(index);
    delete m_showCaipIV.data();
    m_showCaipIV = new ImageView(tile ? tile->cappicIV()->image() : QPixmap());
    m_showCaipIV->setObjectName(QStringLiteral("showCaipIV"));
    m_showCaipIV->setAttribute(Qt::WA_TransparentForMouseEvents);
    ViewProps::setTag(m_showCaipIV, index);
    bool fly = m_showType == kSixPictures || m_showType == kListWithPicture;
    // The word list has no picture to fly. A search works in this mode, so the search field may
    // still hold the keys and gives them up here.
    if (!fly && m_searchBar->field()) m_searchBar->field()->resign();

    // In the m_type 4 case, and without a root, this stays true and the picture goes on to its
    // flight.
    bool prepared = true;
    if (m_root) {
        if (m_type == 4) m_root->bom_showBigCaip(caip);
        else prepared = m_root->showBigCaip(caip);
    }
    if (!prepared) {
        // The set-meal panel opened instead and stays in front.
        delete m_showCaipIV.data();
        canTouch = true;
        return;
    }
    if (!fly) {
        // Without a flight nothing reports an end, so the second step is started by hand.
        animationFinish(MenuAnimations::kShowBigCaip, true);
        canTouch = true;
        return;
    }
    const QRect start = tile ? tilePosition(index) : QRect();
    m_flightStart = start;
    // Until here the picture had no parent. In the word list it keeps none and is deleted by
    // bigCaiBack or the destructor.
    m_showCaipIV->setParent(this);
    m_showCaipIV->setGeometry(start);
    m_showCaipIV->show();
    m_showCaipIV->raise();
    const QRectF box = NSServer::getIsHengB() ? QRectF(35, 26, 670, 503) : QRectF(23, 138, 721, 542);
    const QRect target = NSStaticUnit::getCaipICGRect(m_showCaipIV->image().size(), box).toRect();
    Animator::animate(MenuAnimations::kShowBigCaip, 400, {Animator::frame(m_showCaipIV, target)}, this,
                      [this](const QString& n, bool f) { animationFinish(n, f); });
}

// Returns from the enlarged dish. In the picture modes the copy flies back to its tile and
// animationFinish deletes it; in the word list, or when the tile is gone, it is deleted at once.
// The refresh at the end shows what was ordered meanwhile.
void UISelectCaipViewController::bigCaiBack(bool clearSearch) {
    if (clearSearch) {
        m_searchBar->setText(QStringLiteral(""));
        m_searchLabel->setText(QStringLiteral(""));
    }
    // Looked up after the search text is cleared: a reported text change leads to a reload, which
    // destroys the tiles.
    NSCaipViewCell* tile = m_showCaipIV ? tileFor(ViewProps::tag(m_showCaipIV)) : nullptr;
    if (!tile || !m_showCaipIV) {
        delete m_showCaipIV.data();
    } else if (m_showType == kWordList) {
        delete m_showCaipIV.data();
        canTouch = true;
    } else {
        // The end frame is worked out here, while the tile exists; flashCaip() below drops it, and
        // the animation goes on with the stored frame.
        Animator::animate(MenuAnimations::kBigCaipBack, 400,
                          {Animator::frame(m_showCaipIV, tilePosition(ViewProps::tag(m_showCaipIV)))}, this,
                          [this](const QString& n, bool f) { animationFinish(n, f); });
    }
    flashCaip();
}

// ---- the root's screens -------------------------------------------------------------------

void UISelectCaipViewController::dishlist() {
    // Called to take the keys from the search field. When a set meal is being edited, the list
    // button leads back to that set and not to the table's list.
    isSubViewShow(false);
    if (!canTouch || !m_root) return;
    if (m_type == 4) m_root->bomAddCaipBack();
    else m_root->dishlist();
}

// Unlike dishlist, this does not ask for canTouch, so the user can leave while an animation runs.
void UISelectCaipViewController::backToWel() {
    isSubViewShow(false);
    if (!m_root) return;
    if (m_type == 4) m_root->bomAddCaipBack();
    else m_root->backToWel();
}

// When the refresh answers false, neither the list nor the reload follows.
void UISelectCaipViewController::lookGuQing() {
    // The refresh redraws the tiles' marks with the new list.
    if (!SoldOutRefresh::now()) return;
    if (m_root) m_root->showSellOutList();
    m_caipTable->reloadData();
}

// The prompt's texts are fixed and do not come from langText, so they read the same in whatever
// language is set. The answer arrives in alertView under the tag set here.
void UISelectCaipViewController::didChangeLanguage() {
    auto* prompt = new AlertView(QStringLiteral("请选择"), QStringLiteral("请选择语言版本"), this, QStringLiteral("取消"),
                                 {QStringLiteral("中文简体"), QStringLiteral("中文繁体"), QStringLiteral("英文")}, window());
    prompt->setTag(MenuTags::kLanguage);
    prompt->show();
}

// Takes the answers of the prompts this screen opened and tells them apart by tag. A prompt with
// another tag, such as a plain message, needs no answer.
void UISelectCaipViewController::alertView(QWidget* alertView, int buttonIndex) {
    auto* alert = qobject_cast<AlertView*>(alertView);
    if (!alert) return;
    if (alert->tag() == MenuTags::kOneMore) {
        if (buttonIndex != 1) return;
        // The tile is looked up again by index, since a reload while the prompt was open would
        // have destroyed the earlier one. The two-argument selCaip does not ask a second time.
        NSCaipViewCell* tile = tileFor(m_bufferButtonTag);
        selCaip(m_bufferButtonTag, tile ? tile->cappicIV() : nullptr);
    } else if (alert->tag() == MenuTags::kLanguage) {
        auto lang = NSServer::getLangueManager();
        struct Choice {
            int button;
            const char* file;
            const char* title;
        };
        static const Choice kChoices[] = {{LanguageChoice::kSimplified, "CHINESE.TXT", "语言"},
                                          {LanguageChoice::kTraditional, "CHINESE2.TXT", "語言"},
                                          {LanguageChoice::kEnglish, "ENGLISH.TXT", "Language"}};
        // The cancel button matches no entry, so language and title stay as they are.
        for (const Choice& c : kChoices) {
            if (c.button != buttonIndex) continue;
            lang->setNowLanguage(QLatin1String(c.file));
            button("bt_otherFun")->setText(QString::fromUtf8(c.title));
        }
        // Cancel too reads the language file again and stores the settings.
        lang->loadLangue(lang->nowLanguage());
        NSServer::writeINI();
        // From here langText answers in the language just loaded. showInterface(false) then renews
        // the button titles and reloads the tiles, whose texts are set when they are built.
        m_searchBar->setPlaceholderText(langText("search"));
        showInterface(false);
    }
}

// ---- the search bar ------------------------------------------------------------------------

void UISelectCaipViewController::searchBarTextDidChange(const QString& text) {
    m_searchLabel->setText(text);
    searchBarSearchButtonClicked();
}

// A search shows its result in the word list and asks for that mode if another is on. The result
// replaces m_nowCplb, so picking, paging and opening a dish work on it as on a category. Without a
// database the result is empty.
void UISelectCaipViewController::searchBarSearchButtonClicked() {
    const QString text = m_searchBar->text();
    if (!text.isEmpty()) {
        if (m_showType != kWordList) showNoPig();
        auto found = std::make_shared<NSCplbTreeClass>();
        if (auto db = NSServer::getCaipDB()) db->GetCaipArrayBySQCode(text, found->caips);
        m_nowCplb = found;
    }
    // An empty text keeps the dishes shown before.
    flashCaip();
    showInterface(false);
}

// ---- picking ---------------------------------------------------------------------------------

void UISelectCaipViewController::alert(const QString& message) {
    auto* a = new AlertView(langText("tishi"), message, this, langText("onok"), {}, window());
    a->show();
}

void UISelectCaipViewController::saveAndRefresh() {
    flashCaip();
    NSServer::saveSelectDish();
}

// The first stage of a pick: it decides whether the dish may be picked straight away. A refused
// custom dish stops here, a set meal opens its own screen, and a dish for which asksFirst is true
// waits for the user's answer. The second stage, with the picture, does the picking.
void UISelectCaipViewController::selCaip(int index) {
    const CaipPtr caip = m_nowCplb ? m_nowCplb->caips.value(index) : nullptr;
    if (!caip) return;
    if (SwitchViewController::refusesCustomDish(*caip, this)) {
        canTouch = true;
        return;
    }
    if (caip->m_bisSet) {
        // Set meals are opened, not picked.
        showBigCai(index);
        return;
    }
    // The prompt's answer brings a button number and no dish, so alertView takes the index from
    // here.
    m_bufferButtonTag = index;
    NSCaipViewCell* tile = tileFor(index);
    if (!tile || NSServer::nowOrder().asksFirst(caip->m_strID)) {
        auto* ask = new AlertView(langText("tishi"), langText("caipv1"), this, langText("cancel"), {langText("onok")},
                                  window());
        ask->setTag(MenuTags::kOneMore);
        ask->show();
        return;
    }
    selCaip(index, tile->cappicIV());
}

// The second stage of a pick, reached straight from the first or after the prompt. When addToBom
// has dealt with the dish, the table's order is not touched.
void UISelectCaipViewController::selCaip(int index, ImageView* picture) {
    if (!m_nowCplb || index < 0 || index >= m_nowCplb->caips.size()) return;
    const CaipPtr caip = m_nowCplb->caips[index];
    if (!caip || addToBom(caip)) return;
    // The flight needs the tile in its place, so it starts before saveAndRefresh(), whose reload
    // destroys the tile.
    fly(picture, index, false);

    const TableOrder::AddResult r =
        NSServer::nowOrder().pick(caip, NSServer::getCaipDB().get(), TableOrder::kMenuScreen);
    switch (r.what) {
    case TableOrder::Added::NoName:
        return;
    case TableOrder::Added::OpensSet:
        showBigCai(index);
        return;
    case TableOrder::Added::TakenBack:
        // r.line is the line that was taken back; its name goes into the message.
        saveAndRefresh();
        if (m_root) m_root->showMessage(TextUtil::formatArgs(langText("selectcaip7"), r.line->m_strCaipName));
        return;
    case TableOrder::Added::SoldOut:
        alert(langText("selectcaip4"));
        return;
    case TableOrder::Added::NeedsChoice:
        // The dialog appends the line when confirmed; nothing changes here.
        if (m_root) m_root->showQuickCaip(caip, r.line);
        return;
    case TableOrder::Added::Merged:
    case TableOrder::Added::Appended:
        // An empty search text keeps the dishes shown, so the user stays on the result while the
        // field is ready for a new search.
        m_searchBar->setText(QStringLiteral(""));
        saveAndRefresh();
        return;
    }
}

void UISelectCaipViewController::cancelCaip(int index) {
    NSCaipViewCell* tile = tileFor(index);
    cancelCaip(index, tile ? tile->cappicIV() : nullptr);
}

// A refused removal changes nothing: a group member and an unconfirmed line get a message, and
// Nothing ends without one.
void UISelectCaipViewController::cancelCaip(int index, ImageView* picture) {
    if (!m_nowCplb || index < 0 || index >= m_nowCplb->caips.size()) return;
    const CaipPtr caip = m_nowCplb->caips[index];
    if (!caip || addToBom(caip)) return;
    switch (NSServer::nowOrder().unpick(*caip, TableOrder::kMenuScreen)) {
    case TableOrder::Removed::Nothing:
        return;
    case TableOrder::Removed::GroupMember:
        if (m_root) m_root->showMessage(langText("selectcaip6"));
        return;
    case TableOrder::Removed::Unconfirmed:
        if (m_root) m_root->showMessage(TextUtil::formatArgs(langText("unconfirmed"), caip->m_strName));
        return;
    case TableOrder::Removed::Lowered:
    case TableOrder::Removed::TakenOff:
        // The picture flies back from the list button to the tile. As with a pick, this must come
        // before the reload.
        fly(picture, index, true);
        saveAndRefresh();
        return;
    }
}

// Answers whether the dish has been dealt with, not whether it was added. When m_type is 4 the
// answer is true even for a refused dish, so that the caller stops and leaves the table's order
// alone.
bool UISelectCaipViewController::addToBom(const CaipPtr& caip) {
    if (m_type != 4) return false;
    if (caip->m_bisSet) {
        alert(langText("selectcaip1"));
        return true;
    }
    // The line is made first because the checks below use its name and id. A line that fails them
    // is dropped without being added anywhere.
    DishPtr line = TableOrder::newLine(caip, *NSServer::getMenuLookup());
    if (line->m_strCaipName.isEmpty()) {
        alert(langText("selectcaip2"));
        return true;
    }
    auto db = NSServer::getCaipDB();
    if (db && db->IsCaipSellOut(line->m_strCaipID())) {
        alert(langText("selectcaip10"));
        return true;
    }
    UITaoCanViewController* list = m_root ? m_root->taoCanViewController() : nullptr;
    if (!list || !list->m_dish()) return true; // no set to add to
    const DishPtr set = list->m_dish();
    list->addExDish(line, caip);
    m_root->showMessage(TextUtil::formatArgs(langText("selectcaip5"), line->m_strCaipName, set->m_strCaipName));
    return true;
}

// Sends a copy of the tile's picture to the list button, or from there to the tile when `back` is
// true. The copy belongs to this screen and not to the tile, so it survives the reload that
// follows a change of the order.
void UISelectCaipViewController::fly(ImageView* picture, int index, bool back) {
    // The word list has no pictures to fly.
    if (!picture || m_showType == kWordList) return;
    const QPixmap image = picture->image();
    const QRect atTile = NSStaticUnit::getCaipICGRect(image.size(), tilePosition(index)).toRect();
    const QRectF atList = NSStaticUnit::getCaipICGRect(image.size(), button("bt_dishl")->geometry());
    // The small frame keeps the top-left corner of the picture fitted to the list button, at half
    // that size.
    const QRect small(atList.topLeft().toPoint(), (atList.size() / 2).toSize());
    auto* view = new ImageView(image, this);
    view->setObjectName(QStringLiteral("flyingPicture"));
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The counter gives each flight its own number, used as tag of the view and as name of the
    // animation. animationFinish turns the name back into the number to find the view, so several
    // pictures can be in the air at once.
    ViewProps::setTag(view, ++m_bufferImageInt);
    m_bufferImageVS << view;
    view->setGeometry(back ? small : atTile);
    view->show();
    view->raise();
    // The picture fades to nothing on the way, so its removal at the end is not seen.
    Animator::animate(QString::number(m_bufferImageInt), 1000,
                      {Animator::frame(view, back ? atTile : small), Animator::alpha(view, 0.0)}, this,
                      [this](const QString& n, bool f) { animationFinish(n, f); });
}
