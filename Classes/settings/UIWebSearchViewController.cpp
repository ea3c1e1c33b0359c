/*
 * Shows one button per query of the menu list and answers a press either by loading the query's
 * web page or by readying two inputs for a server query. The constructor builds the fixed
 * controls; viewDidLoad then places them, takes over the query list and adds the query buttons. A
 * button's tag ties it to its query: onBt copies the tag to the search button, and onSearch finds
 * the query by it, sends the typed texts and shows the reply in the same web view. The layout
 * follows NSServer's landscape flag, which must be right before the screen is told to turn.
 */
#include "UIWebSearchViewController.h"

#include "FitLabel.h"
#include "ImageButton.h"
#include "ImageView.h"
#include "InterfaceOrientation.h"
#include "NSCaipDBClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "SwitchViewController.h"
#include "TextField.h"
#include "ViewProps.h"
#include "WebView.h"

namespace {

// Pictures by number under the interface type.
constexpr int kQueryButtonImage = 37;
constexpr int kLandscapeBackground = 53;
constexpr int kPortraitBackground = 4;
constexpr int kCloseImage = 17;
constexpr int kToolImage = 29;

// One row of query buttons across the top, never wrapped.
QRect queryButtonFrame(int index) { return QRect(25 + 123 * index, 9, 110, 28); }

// The frames of the back and forward page buttons are not in here:
// shouldAutorotateToInterfaceOrientation sets those, so a change to the input row has to be made
// in both places.
struct Frames {
    QRect input1, input2, search;
    // Ours: the close button at the top right of the header, the page below
    // the inputs to the bottom of the screen, each input's caption above it.
    QRect close, page, caption1, caption2;
};

// On the 1024 by 748 screen the inputs end at 84 + 31 = 115, above the page at 124, and the page
// ends at 124 + 612 = 736.
const Frames kLandscape{{53, 84, 300, 31}, {360, 84, 300, 31}, {670, 84, 80, 31},
                        {926, 7, 88, 32}, {36, 124, 956, 612}, {53, 60, 300, 22}, {360, 60, 300, 22}};
const Frames kPortrait{{41, 80, 200, 31}, {250, 80, 200, 31}, {460, 80, 80, 31},
                       {670, 7, 88, 32}, {16, 120, 742, 872}, {41, 56, 200, 22}, {250, 56, 200, 22}};

ImageButton* toolButton(QWidget* parent, const char* name, const QString& title) {
    auto* b = new ImageButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(title);
    b->setFont(PlatformFont::boldSystem(14));
    return b;
}

FitLabel* caption(QWidget* parent, const char* name) {
    auto* l = new FitLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(PlatformFont::boldSystem(14));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setStyleSheet(QStringLiteral("color: #5a3c1e; background: transparent;"));
    return l;
}

TextField* inputField(QWidget* parent, const char* name) {
    auto* f = new TextField(parent);
    f->setObjectName(QLatin1String(name));
    f->setBorder(TextField::Border::RoundedRect);
    f->setClearButton(TextField::ClearButton::WhileEditing);
    f->setFont(PlatformFont::system(16));
    return f;
}

} // namespace

UIWebSearchViewController::UIWebSearchViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("UIWebSearchViewController"));
    // A plain QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#UIWebSearchViewController{background:#f3e6d3;}"));
    // Siblings stack in the order they are made, so the background picture comes first and lies
    // beneath the controls.
    m_ivBack = new ImageView(this);
    m_ivBack->setObjectName(QStringLiteral("iv_back"));
    m_wvBbiao = new WebView(this);
    m_wvBbiao->setObjectName(QStringLiteral("wv_bbiao"));
    m_tfTitle1 = inputField(this, "tf_title1");
    m_tfTitle2 = inputField(this, "tf_title2");
    // What each input asks for stays in sight while it is typed into.
    m_lbTitle1 = caption(this, "lb_title1");
    m_lbTitle2 = caption(this, "lb_title2");
    m_btSearch = toolButton(this, "bt_search", langText("wssearch"));
    m_btGoback = toolButton(this, "bt_goback", langText("wsgoback"));
    m_btGoforward = toolButton(this, "bt_goforward", langText("wsgoforward"));
    m_btBack = toolButton(this, "bt_back", langText("back"));
    m_btBack->setFont(PlatformFont::boldSystem(16));
    connect(m_btSearch, &QAbstractButton::clicked, this, [this] { onSearch(m_btSearch); });
    connect(m_btGoback, &QAbstractButton::clicked, this, [this] { onBack(m_btGoback); });
    connect(m_btGoforward, &QAbstractButton::clicked, this, [this] { onGo(m_btGoforward); });
    connect(m_btBack, &QAbstractButton::clicked, this, [this] { onCancel(m_btBack); });
    viewDidLoad();
}

UIWebSearchViewController::~UIWebSearchViewController() = default;

void UIWebSearchViewController::viewDidLoad() {
    // This call already lays the controls out for the flag; the showInterface(true) after it adds
    // the button pictures.
    shouldAutorotateToInterfaceOrientation(NSServer::getIsHengB() ? InterfaceOrientation::LandscapeRight
                                                                  : InterfaceOrientation::Portrait);
    showInterface(true);
    setInputsActive(false);

    // The queries as the menu list gave them when the screen opened: a sync
    // meanwhile does not move a button's query from under it.
    if (const auto db = NSServer::getCaipDB()) m_queries = db->m_webSearchConditions;
    const QPixmap face = ResourceImage::load(ResourceImage::interfaceName(kQueryButtonImage));
    for (int i = 0; i < m_queries.size(); ++i) {
        auto* b = new ImageButton(this);
        b->setObjectName(QStringLiteral("bt_searchs%1").arg(i));
        b->setBackgroundImage(face);
        // The row can run into the close button. In landscape the eighth button (index 7) starts
        // at 25 + 861 = 886 and ends at 996, past the close button's left edge at 926; in portrait
        // the sixth spans 640 to 750 and crosses the one at 670.
        b->setGeometry(queryButtonFrame(i));
        ViewProps::setTag(b, i);
        // A null entry still gets a button, without a title, so that tags and list positions stay
        // in step; pressing it does nothing.
        b->setText(m_queries[i] ? m_queries[i]->title : QString());
        b->setFont(PlatformFont::system(16));
        connect(b, &QAbstractButton::clicked, this, [this, b] { onBt(b); });
        b->show();
        m_btSearchs << b;
    }
    // However many queries there are, the way out stays on top.
    m_btBack->raise();
    ViewProps::setAlpha(m_btSearch, 0.0);
}

// Gives null for an index outside the list as well as for a null entry, so callers need one test.
// With three queries, -1 and 3 both give null.
std::shared_ptr<NSWebSearchConditionClass> UIWebSearchViewController::queryAt(int index) const {
    return index >= 0 && index < m_queries.size() ? m_queries[index] : nullptr;
}

void UIWebSearchViewController::setInputsActive(bool active) {
    m_tfTitle1->setTouchesEnabled(active);
    m_tfTitle2->setTouchesEnabled(active);
}

// Handles the two known query types; a query of another type leaves the screen as it is.
void UIWebSearchViewController::onBt(QAbstractButton* sender) {
    const auto query = sender ? queryAt(ViewProps::tag(sender)) : nullptr;
    if (!query) return;
    if (query->wst_type == NSWebSearchConditionClass::kWebPage) {
        m_wvBbiao->load(query->url);
        ViewProps::setAlpha(m_btSearch, 0.0);
        for (TextField* f : {m_tfTitle1.data(), m_tfTitle2.data()}) {
            f->setPlaceholderText(QString::fromUtf8(kNoInput));
            f->resign();
        }
        m_lbTitle1->clear();
        m_lbTitle2->clear();
        setInputsActive(false);
    } else if (query->wst_type == NSWebSearchConditionClass::kServerQuery) {
        ViewProps::setAlpha(m_btSearch, 1.0);
        // The search button takes the tag of the pressed query button. After a press on the button
        // tagged 2, onSearch reads 2 from its sender and runs m_queries[2].
        ViewProps::setTag(m_btSearch, ViewProps::tag(sender));
        m_tfTitle1->setPlaceholderText(query->p1);
        m_tfTitle2->setPlaceholderText(query->p2);
        m_lbTitle1->setText(query->p1);
        m_lbTitle2->setText(query->p2);
        setInputsActive(true);
        m_tfTitle1->becomeFirstResponder();
    }
}

void UIWebSearchViewController::onSearch(QAbstractButton* sender) {
    m_tfTitle1->resign();
    m_tfTitle2->resign();
    // The shared pointer held here keeps the query alive through the exchange, even if the list
    // goes away meanwhile.
    const auto query = sender ? queryAt(ViewProps::tag(sender)) : nullptr;
    if (!query) return;
    QByteArray page;
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kWebSearch);
    packet.sendPacketForWebSearch(query->url, m_tfTitle1->text(), m_tfTitle2->text(), page);
    // The exchange may have run the event loop: the screen may be gone.
    if (m_wvBbiao) m_wvBbiao->loadHtml(page, QByteArrayLiteral("UTF-8"));
}

void UIWebSearchViewController::onBack(QAbstractButton*) { m_wvBbiao->goBack(); }

void UIWebSearchViewController::onGo(QAbstractButton*) { m_wvBbiao->goForward(); }

void UIWebSearchViewController::onCancel(QAbstractButton*) {
    // The root releases the screen on this call, so nothing after it may use the members. Without
    // a root the button does nothing.
    if (m_root) m_root->WebSearchBack();
}

// The argument decides the screen's size and the two page buttons, while showInterface takes the
// other frames from the landscape flag, so both must name the same orientation. A value that is
// neither landscape nor portrait keeps the size, and the rest is still laid out again.
bool UIWebSearchViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    if (InterfaceOrientation::isLandscape(orientation)) {
        resize(1024, 748);
        m_btGoback->setGeometry(770, 84, 100, 30);
        m_btGoforward->setGeometry(880, 84, 100, 30);
    } else if (orientation == InterfaceOrientation::Portrait ||
               orientation == InterfaceOrientation::PortraitUpsideDown) {
        resize(768, 1004);
        m_btGoback->setGeometry(552, 80, 96, 30);
        m_btGoforward->setGeometry(656, 80, 96, 30);
    }
    showInterface(false);
    return true;
}

// A turn passes false, because the button pictures are the same in both orientations and only the
// background changes.
void UIWebSearchViewController::showInterface(bool all) {
    const bool landscape = NSServer::getIsHengB();
    const Frames& f = landscape ? kLandscape : kPortrait;
    const QString background =
        ResourceImage::interfaceName(landscape ? kLandscapeBackground : kPortraitBackground);
    // When the picture is missing, the view keeps what it showed before, at first the plain colour
    // of the style sheet.
    if (ResourceImage::exists(background)) m_ivBack->setImage(ResourceImage::load(background));
    m_ivBack->setGeometry(0, 0, landscape ? 1024 : 768, landscape ? 748 : 1004);
    m_tfTitle1->setGeometry(f.input1);
    m_tfTitle2->setGeometry(f.input2);
    m_lbTitle1->setGeometry(f.caption1);
    m_lbTitle2->setGeometry(f.caption2);
    m_btSearch->setGeometry(f.search);
    m_btBack->setGeometry(f.close);
    m_wvBbiao->setGeometry(f.page);
    if (!all) return;
    const QString close = ResourceImage::interfaceName(kCloseImage);
    if (ResourceImage::exists(close)) m_btBack->setBackgroundImage(ResourceImage::load(close));
    const QString tool = ResourceImage::interfaceName(kToolImage);
    if (ResourceImage::exists(tool)) {
        const QPixmap face = ResourceImage::load(tool);
        for (ImageButton* b : {m_btGoback.data(), m_btGoforward.data(), m_btSearch.data()}) b->setBackgroundImage(face);
    }
}
