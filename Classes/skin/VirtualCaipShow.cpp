/*
 * Fills one dish tile of a skinned form and turns taps on it into changes of the table's order.
 * The views come first: createAndShow() builds empty ones for the places the skin gave, and
 * showCaip() then writes a dish into those that exist, so a tile may lack any of them. The dish
 * held in m_nowcaip links display and ordering: the sold-out mark, the toggle and the detail all
 * read it, and clean() resets it. A tap on the quick-select button runs selCaip(), which lets
 * selCaipOK() change the order and then has the form flash the dish. The views sit in guarded
 * pointers that turn null when the parent view deletes them first.
 */
#include "VirtualCaipShow.h"

#include "FitButton.h"
#include "FitLabel.h"
#include "ImageView.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "NSStaticUnit.h"
#include "PlatformFont.h"
#include "ScreenHost.h"
#include "SkinConstants.h"
#include "SoldOutList.h"
#include "SwitchViewController.h"
#include "TableOrder.h"
#include "TextUtil.h"
#include "ViewProps.h"
#include "VirtualForm.h"
#include "VirtualFormShared.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

using virtualform::rootController;
using virtualform::showMessage;

namespace {

QString viewName(const char* base, int number) { return QString::fromUtf8(base) + QString::number(number); }

// Builds a label that is already visible and belongs to `parent`; the tile just keeps a guarded
// pointer to it. User interaction is switched off because the tile's touches are handled
// elsewhere, not by its texts.
QLabel* showLabel(QWidget* parent, const QRectF& frame, const QColor& color, float size,
                  const QString& name) {
    auto* l = new FitLabel(parent);
    l->setObjectName(name);
    l->setGeometry(frame.toRect());
    // A skin without a size gets the platform's label size.
    l->setFont(PlatformFont::system(size > 0 ? size : 17));
    // Dish names are data: with Qt's automatic format, a name containing markup would be rendered
    // as rich text instead of shown literally.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color.isValid() ? color : QColor(Qt::black));
    l->setPalette(pal);
    l->setAttribute(Qt::WA_TranslucentBackground);
    ViewProps::setUserInteractionEnabled(l, false);
    l->show();
    return l;
}

// A place the skin never set is a default rectangle of 0 by 0, so it counts as absent and gets no
// view. One zero side is enough: 120 by 0 is absent too.
bool hasArea(const QRectF& r) { return r.width() > 0 && r.height() > 0; }

} // namespace

// The dish's thumbnail from the picture folder, else a demo dish's own
// picture among the resources, else nothing.
QPixmap VirtualCaipShow::thumbnail(const NSCaipClass& caip) {
    QPixmap pix;
    const QString name = TextUtil::formatArgs(QString::fromUtf8(SkinConstants::kThumbnailFormat), caip.m_strID);
    // The dish id comes from the server: only a plain file name is read.
    const QString path = NSServer::getCaippicPath() + QLatin1Char('/') + name;
    // Once the file exists it decides the result: data that cannot be decoded gives a null
    // picture, and the demo resource below is not tried.
    if (TextUtil::isSafeFileName(name) && QFile::exists(path)) {
        pix.loadFromData(NSServer().readCaipImage(path));
        return pix;
    }
    if (caip.m_strName3.contains(QString::fromUtf8(SkinConstants::kDemoDishMarker))) {
        const QString res = TextUtil::formatArgs(QString::fromUtf8(SkinConstants::kDemoThumbnailFormat),
                                                 TextUtil::intValue(caip.m_strID));
        pix.load(NSServer::resourcePath(res));
    }
    return pix;
}

VirtualCaipShow::~VirtualCaipShow() { destroy(); }

// May be called again at any time: each view is made only if its pointer is null, so existing ones
// are kept and those deleted with a former parent are rebuilt. New views are empty even when the
// tile still holds a dish; showCaip() has to follow to fill them.
void VirtualCaipShow::createAndShow(QWidget* view) {
    if (!view) return;
    if (hasArea(m_locationS) && !m_caipQuickSel) {
        auto* b = new FitButton(view);
        b->setObjectName(viewName(SkinConstants::kCaipQuickSelName, m_number));
        b->setGeometry(m_locationS.toRect());
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        // A button draws its icon at the style's small default size; this lets the skin's picture
        // use the whole button.
        b->setIconSize(b->size());
        // The tile outlives its views: destroy() and the destructor remove them.
        // The button is armed with the picture: on a tile without one it does
        // nothing.
        QObject::connect(b, &QPushButton::clicked, b, [this] {
            if (m_caipImage) selCaip();
        });
        b->show();
        m_caipQuickSel = b;
    }
    if (hasArea(m_locationN) && !m_caipName)
        m_caipName =
            showLabel(view, m_locationN, m_colorN, m_sizeN, viewName(SkinConstants::kCaipNameName, m_number));
    if (hasArea(m_locationP) && !m_caipPrice)
        m_caipPrice = showLabel(view, m_locationP, m_colorP, m_sizeP,
                                viewName(SkinConstants::kCaipPriceName, m_number));
    if (hasArea(m_locationI) && !m_caipImage) {
        auto* iv = new ImageView(view);
        iv->setObjectName(viewName(SkinConstants::kCaipImageName, m_number));
        iv->setGeometry(m_locationI.toRect());
        iv->show();
        m_caipImage = iv;
    }
    // Later views lie over earlier ones, and all of them over the
    // background and the buttons drawn before.
    for (QWidget* w : {static_cast<QWidget*>(m_caipQuickSel.data()), static_cast<QWidget*>(m_caipName.data()),
                       static_cast<QWidget*>(m_caipPrice.data()), static_cast<QWidget*>(m_caipImage.data())})
        if (w) w->raise();
    // The quick-select button takes its taps above the picture.
    if (m_caipQuickSel) m_caipQuickSel->raise();
}

// Deleting is harmless for views already gone, since their guarded pointers are null by then. The
// dish itself is kept: m_nowcaip survives until clean() or the next showCaip().
void VirtualCaipShow::destroy() {
    delete m_soldOutMark.data();
    for (QWidget* w : {m_quickCaipView.data(), static_cast<QWidget*>(m_caipQuickSel.data()),
                       static_cast<QWidget*>(m_caipName.data()), static_cast<QWidget*>(m_caipPrice.data()),
                       static_cast<QWidget*>(m_caipImage.data())})
        delete w;
    m_quickCaipView = nullptr;
    m_caipQuickSel = nullptr;
    m_caipName = nullptr;
    m_caipPrice = nullptr;
    m_caipImage = nullptr;
}

void VirtualCaipShow::showCaip(const CaipPtr& caip) {
    m_nowcaip = caip;
    if (!caip) {
        clean();
        return;
    }
    if (m_caipName) m_caipName->setText(caip->m_strName);
    if (m_caipPrice) m_caipPrice->setText(caip->priceText(langText("yuan")));
    // Without a picture the quick-select button is inert, so its icon is not loaded either; just
    // the sold-out mark is left to do.
    if (!m_caipImage) {
        markSoldOut();
        return;
    }
    const QPixmap pix = thumbnail(*caip);
    m_caipImage->setImage(pix);
    // Computed from the skin's rectangle, not from the view's present geometry, so the fitting of
    // one dish's picture does not carry over to the next. With no picture the view takes the full
    // rectangle.
    const QRectF frame =
        pix.isNull() ? m_locationI : NSStaticUnit::getCaipICGRect(QSizeF(pix.size()), m_locationI);
    m_caipImage->setGeometry(frame.toRect());
    if (m_caipQuickSel) {
        const QString name = m_quickSelSkinPath.toUpper();
        const QString path = NSServer::getSkinsPath() + QLatin1Char('/') + name;
        // The name comes from the skin: only a plain file name is read.
        if (!m_quickSelSkinPath.isEmpty() && TextUtil::isSafeFileName(name) && QFile::exists(path))
            m_caipQuickSel->setIcon(QIcon(QPixmap(path)));
    }
    // Has to come after the picture's geometry is set, because the mark is placed at that
    // geometry's top left corner.
    markSoldOut();
}

// Rebuilds the mark from nothing at each call, so repeated calls never stack marks, and a tile
// that has been emptied or whose dish is available again simply loses it.
void VirtualCaipShow::markSoldOut() {
    delete m_soldOutMark.data();
    m_soldOutMark = nullptr;
    if (!m_nowcaip || !NSServer::getSoldOut().isSoldOut(m_nowcaip->m_strID)) return;
    // Over the picture's corner, as on the dish buttons; a tile without a
    // picture marks its name.
    QWidget* anchor = m_caipImage ? static_cast<QWidget*>(m_caipImage.data()) : m_caipName.data();
    if (!anchor || !anchor->parentWidget()) return;
    // The mark is a sibling of its anchor, not a child, so the anchor's geometry can be used as it
    // is: both are in the parent's coordinates.
    auto* mark = new QLabel(QString::fromUtf8(SkinConstants::kSoldOutMark), anchor->parentWidget());
    mark->setObjectName(viewName(SkinConstants::kCaipSoldOutName, m_number));
    mark->setGeometry(QRect(anchor->geometry().topLeft(),
                            QSize(SkinConstants::kSoldOutMarkWidth, SkinConstants::kSoldOutMarkHeight)));
    mark->setFont(PlatformFont::boldSystem(SkinConstants::kSoldOutMarkFontSize));
    mark->setAlignment(Qt::AlignCenter);
    mark->setTextFormat(Qt::PlainText);
    mark->setAutoFillBackground(true);
    QPalette pal = mark->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Window, Qt::red);
    mark->setPalette(pal);
    ViewProps::setUserInteractionEnabled(mark, false);
    mark->show();
    mark->raise();
    // The quick-select button keeps its taps.
    if (m_caipQuickSel) m_caipQuickSel->raise();
    m_soldOutMark = mark;
}

void VirtualCaipShow::clean() {
    m_nowcaip.reset();
    if (m_caipName) m_caipName->setText(QString());
    if (m_caipPrice) m_caipPrice->setText(QString());
    if (m_caipImage) m_caipImage->setImage(QPixmap());
    if (m_caipQuickSel) m_caipQuickSel->setIcon(QIcon());
    delete m_quickCaipView.data();
    m_quickCaipView = nullptr;
    // With the dish already reset above, this call just removes the old mark.
    markSoldOut();
}

// The current geometry, not the skin's rectangle: after showCaip() has fitted a picture, the touch
// area follows the fitted frame.
QRectF VirtualCaipShow::imageFrame() const { return m_caipImage ? QRectF(m_caipImage->geometry()) : QRectF(); }

void VirtualCaipShow::selCaip() {
    // The result is ignored on purpose of the redraw: taking a dish off also returns false, yet
    // the form's marks have to change.
    selCaipOK();
    SwitchViewController* root = rootController();
    if (m_supForm && root) m_supForm->flashCaip(root->welcomeViewController());
}

// Tries to take the dish off first and orders it only if there was no line of its own to remove.
// For a dish not yet ordered, unpick() gives Nothing, pick() gives Appended, the order is saved
// and the result is true; on the next tap unpick() gives TakenOff, the order is saved and the
// result is false. So false does not mean that nothing changed.
bool VirtualCaipShow::selCaipOK() {
    if (!m_nowcaip) return false;
    const CaipPtr caip = m_nowcaip; // the toggle may change the page
    if (SwitchViewController::refusesCustomDish(*caip, rootController())) return false;
    TableOrder order = NSServer::nowOrder();
    switch (order.unpick(*caip, TableOrder::kDishTile)) {
    case TableOrder::Removed::Nothing:
    case TableOrder::Removed::GroupMember:
        // No line of its own (a set's dish stays in its set): the tap orders one.
        break;
    // The line stays as it is: the user gets a message with the dish's name, and pick() is not
    // reached, so the tap does not add a second portion.
    case TableOrder::Removed::Unconfirmed:
        showMessage(TextUtil::formatArgs(langText("unconfirmed"), caip->m_strName));
        return false;
    case TableOrder::Removed::Lowered:
    case TableOrder::Removed::TakenOff:
        NSServer::saveSelectDish();
        return false;
    }

    const TableOrder::AddResult r = order.pick(caip, NSServer::getCaipDB().get(), TableOrder::kDishTile);
    switch (r.what) {
    case TableOrder::Added::NoName:
        return false;
    case TableOrder::Added::SoldOut:
        // Its answer does nothing.
        if (ScreenHost* host = NSServer::getRootController())
            host->showAlert(QString::fromUtf8(SkinConstants::kSoldOutTitle),
                            QString::fromUtf8(SkinConstants::kSoldOutMessage),
                            QString::fromUtf8(SkinConstants::kSoldOutButton));
        return false;
    // The toast takes the name from the restored line, not from the dish on the tile.
    case TableOrder::Added::TakenBack:
        NSServer::saveSelectDish();
        showMessage(TextUtil::formatArgs(QString::fromUtf8(SkinConstants::kRestoredToast), r.line->m_strCaipName));
        return true;
    case TableOrder::Added::OpensSet:
        // A set alone would bill the set without its dishes: its panel or
        // its detail orders it with them.
        if (SwitchViewController* root = rootController()) root->welShowBigCaip(caip);
        return false;
    case TableOrder::Added::NeedsChoice: // a tile asks no choices
        return false;
    case TableOrder::Added::Merged:
    case TableOrder::Added::Appended:
        NSServer::saveSelectDish();
        return true;
    }
    // Each case above returns; this covers a value outside the enumeration's names.
    return false;
}

// Does not look at isShowBig(): a caller that wants to honour that setting checks it before
// calling.
void VirtualCaipShow::showBigCaip() {
    if (!m_nowcaip) return;
    if (SwitchViewController* root = rootController()) root->welShowBigCaip(m_nowcaip);
}
