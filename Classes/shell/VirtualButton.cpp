/*
 * Puts a button together from separate widgets on a view the caller passes in: an image, a
 * caption, a mark and a badge. create() stores the location and image names first, since hit
 * testing and placement all work from the location. Presses and releases then swap the picture
 * inside one image view, which showImage makes when it is first needed. The caption has a life of
 * its own: it is drawn by the setText overloads that take a view and stays until removeText or the
 * next drawing.
 */
#include "VirtualButton.h"

#include "FitLabel.h"
#include "ImageView.h"
#include "NSServer.h"
#include "PlatformFont.h"
#include "TextUtil.h"
#include "ViewProps.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QStringList>

namespace {

// Widgets sit on whole pixels, while hitTest compares with the unrounded location.
QRect toRect(const QRectF& r) { return r.toRect(); }

// A caption has at most three lines; the fitting label shrinks it, then
// ends the third line in "…".
constexpr int kCaptionLines = 3;

// Shared by the caption, the mark and the copy on a pressed image. An invalid or fully transparent
// back colour leaves the label unfilled, so what lies beneath shows through.
FitLabel* captionLabel(QWidget* parent, const QRect& frame, const QString& text, const QColor& color,
                     const QColor& back, const QFont& font, Qt::Alignment align) {
    auto* l = new FitLabel(parent);
    l->setGeometry(frame);
    l->setText(text);
    l->setFont(font);
    l->setAlignment(align);
    l->setWordWrap(true);
    l->setMaxLines(kCaptionLines);
    // Text containing markup is shown literally.
    l->setTextFormat(Qt::PlainText);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    if (back.isValid() && back.alpha() > 0) {
        l->setAutoFillBackground(true);
        pal.setColor(QPalette::Window, back);
        l->setPalette(pal);
    }
    ViewProps::setUserInteractionEnabled(l, false);
    // Qt keeps a child added to an already visible parent hidden until it is shown.
    l->show();
    return l;
}

} // namespace

VirtualButton::~VirtualButton() {
    // The image view, the badge and the mark go with the button; a drawn label stays.
    delete m_imageView.data();
    delete m_quickCaipView.data();
    delete m_mark.data();
}

void VirtualButton::create(QWidget* view, const QRectF& location, const QString& upImage,
                           const QString& downImage) {
    m_location = location;
    m_upImageView = upImage;
    m_downImageView = downImage;
    showButtonUp(view);
}

void VirtualButton::showButtonUp(QWidget* view) { showImage(m_upImageView, view, false); }

// The edges do not count: with left 10 and width 50, x = 10 and x = 60 miss while 10.5 hits. A
// button of zero width or height is never hit.
bool VirtualButton::hitTest(const QPointF& p) const {
    return p.x() > m_location.left() && p.x() < m_location.left() + m_location.width() &&
           p.y() > m_location.top() && p.y() < m_location.top() + m_location.height();
}

bool VirtualButton::onButtonDown(const QPointF& point, QWidget* view) {
    if (!hitTest(point)) return false;
    showImage(m_downImageView, view, true);
    return true;
}

// The view is remembered even on a miss. A release outside returns false before the up image is
// restored, so a caller that lets the finger slide off calls showButtonUp itself.
bool VirtualButton::onButtonUp(const QPointF& point, QWidget* view) {
    m_supView = view;
    if (!hitTest(point)) return false;
    showButtonUp(view);
    return true;
}

// Leaves the caption standing. Clearing the image pointer makes the next showImage build a new
// view at the current location.
void VirtualButton::unShowButton() {
    delete m_imageView.data();
    m_imageView = nullptr;
    removeMark();
    delete m_quickCaipView.data();
    m_quickCaipView = nullptr;
}

void VirtualButton::showImage(const QString& name, QWidget* view, bool pressed) {
    if (name.isEmpty()) {
        // An empty name blanks the picture but keeps the view for later use.
        if (m_imageView) m_imageView->setImage(QPixmap());
        return;
    }
    // Position and parent are fixed here; later calls change only the picture.
    if (!m_imageView) {
        auto* iv = new ImageView(view);
        iv->setGeometry(toRect(m_location));
        m_imageView = iv;
        // The new image lies over the label: a copy of it keeps the text
        // readable on the pressed image.
        if (pressed && m_ladel) {
            FitLabel* copy = captionLabel(iv, QRect(0, 0, iv->width(), iv->height()), m_ladel->text(),
                                          m_ladel->palette().color(QPalette::WindowText), QColor(),
                                          m_ladel->font(), m_ladel->alignment());
            // Drawn as the label is: the same lines at the same size.
            if (const auto* fit = qobject_cast<const FitLabel*>(m_ladel.data())) {
                copy->setMaxLines(fit->maxLines());
                copy->setLeastPixelSize(fit->leastPixelSize());
            }
        }
        iv->show();
    }
    if (m_isResImage) {
        const QString path = NSServer::resourcePath(name);
        QPixmap pix;
        if (QFile::exists(path)) pix.load(path);
        // A missing resource file leaves the pixmap null, which blanks the button.
        m_imageView->setImage(pix);
        return;
    }
    // Skin files are stored under upper-case names. The name comes from the
    // skin description: only a plain file name is looked up.
    const QString upper = name.toUpper();
    // Unlike the resource branch, a refused name, a missing file or a failed load keeps the
    // picture already shown.
    if (!TextUtil::isSafeFileName(upper)) return;
    const QString path = NSServer::getSkinsPath() + QStringLiteral("/") + upper;
    if (!QFile::exists(path)) return;
    QPixmap pix;
    if (pix.load(path)) m_imageView->setImage(pix);
}

// Only stores the values; nothing is drawn until an overload with a view is called with null text,
// an invalid colour and no font.
void VirtualButton::setText(const QString& text, const QColor& color, const std::optional<QFont>& font) {
    m_ladeltext = text;
    m_ladelColor = color;
    m_ladelFont = font;
}

void VirtualButton::setText(const QString& text, const QColor& color, const std::optional<QFont>& font,
                            QWidget* view) {
    // The test is for null, not empty: passing "" draws an empty caption in place of the old one,
    // while a null text with no colour or font draws the stored caption. If nothing is stored, the
    // label on screen stays as it is.
    if (text.isNull() && !color.isValid() && !font && view) {
        if (m_ladeltext.isEmpty()) return;
        drawLabel(m_ladeltext, m_ladelColor, QColor(), toRect(m_location), m_ladelFont, view);
        return;
    }
    drawLabel(text, color, QColor(), toRect(m_location), font, view);
}

// Works like the overload above, but the label has its own size from the button's top left corner.
// The back colour is always the one passed, also with stored text.
void VirtualButton::setText(const QString& text, const QColor& textColor, const QColor& backColor,
                            const QSizeF& size, const std::optional<QFont>& font, QWidget* view) {
    const QRect frame(m_location.topLeft().toPoint(), size.toSize());
    if (text.isNull() && !textColor.isValid() && !font && view) {
        if (m_ladeltext.isEmpty()) return;
        drawLabel(m_ladeltext, m_ladelColor, backColor, frame, m_ladelFont, view);
        return;
    }
    drawLabel(text, textColor, backColor, frame, font, view);
}

// The old label goes first, so a null view amounts to removing the caption. The new one is added
// last to the view and therefore lies above an image already there.
void VirtualButton::drawLabel(const QString& text, const QColor& textColor, const QColor& backColor,
                              const QRect& frame, const std::optional<QFont>& font, QWidget* view) {
    removeText();
    if (!view) return;
    m_ladel = captionLabel(view, frame, text, textColor.isValid() ? textColor : QColor(Qt::black), backColor,
                           font.value_or(PlatformFont::system(17)), Qt::AlignCenter);
}

// The destructor and unShowButton both leave the caption, so this has to be called before dropping
// a button whose text should vanish too.
void VirtualButton::removeText() {
    delete m_ladel.data();
    m_ladel = nullptr;
}

// Replaces the previous mark and leaves the caption alone. A null view just removes the mark.
void VirtualButton::setMark(const QString& text, const QColor& textColor, const QColor& backColor,
                            const QSizeF& size, const std::optional<QFont>& font, QWidget* view) {
    removeMark();
    if (!view) return;
    const QRect frame(m_location.topLeft().toPoint(), size.toSize());
    const QFont f = font.value_or(PlatformFont::system(17));
    m_mark = captionLabel(view, frame, text, textColor.isValid() ? textColor : QColor(Qt::black), backColor,
                          f, Qt::AlignCenter);
}

void VirtualButton::removeMark() {
    delete m_mark.data();
    m_mark = nullptr;
}

// Carries over what pressing needs: location, down image, function, tag and image source. The up
// image name, the stored text and the widgets are left out, so the copy shows nothing until it is
// pressed or drawn, and deleting it does not touch the original's widgets.
std::unique_ptr<VirtualButton> VirtualButton::copyButton(const VirtualButton& b) {
    auto copy = std::make_unique<VirtualButton>();
    copy->m_downImageView = b.m_downImageView;
    copy->m_func = b.m_func;
    copy->m_isResImage = b.m_isResImage;
    copy->m_location = b.m_location;
    copy->m_tagValue = b.m_tagValue;
    return copy;
}
