/*
 * Creates the views of one dish tile and deletes them with it. They start without a parent and are
 * placed into table cells by other code, so each is held through a QPointer that turns null if Qt
 * deletes the view first. The badge background is the one view not made here; it arrives through
 * setSelCaipV, which takes ownership.
 */
#include "NSCaipViewCell.h"

#include "FitLabel.h"
#include "ImageButton.h"
#include "ImageView.h"
#include "LanguageText.h"
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "TextView.h"

#include <QLabel>

namespace {

QLabel* cellLabel(int pt, const QColor& color, bool bold = false) {
    auto* l = new FitLabel;
    l->setFont(bold ? PlatformFont::boldSystem(pt) : PlatformFont::system(pt));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    l->setAttribute(Qt::WA_TranslucentBackground);
    // Lets taps through to whatever lies beneath the label.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// Works on a view that is already gone too: the QPointer is then null, and deleting null does
// nothing.
template <typename T> void drop(QPointer<T>& view) {
    delete view.data();
    view.clear();
}

} // namespace

NSCaipViewCell::NSCaipViewCell() {
    m_cappicIV = new ImageView;
    m_cappicIV->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_nameL = cellLabel(17, Qt::black);
    m_eNameL = cellLabel(17, Qt::gray);
    m_priceL = cellLabel(17, Qt::black);
    m_textL = new TextView;
    m_textL->setEditable(false);
    m_textL->setTextColor(QColor(86, 100, 139));
    m_textL->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textL->setFont(PlatformFont::system(17));
    m_shulL = cellLabel(13, Qt::white, true);
    m_shulL->setGeometry(10, 10, 28, 18);
    m_shulL->setAlignment(Qt::AlignCenter);
    m_shulL->setText(QString()); // no text, not an empty one
    m_showCaipB = new ImageButton;
    m_selCaipB = new ImageButton;
    m_selCaipB->setFont(PlatformFont::system(17));
    m_selCaipB->setBackgroundImage(ResourceImage::load(ResourceImage::interfaceName(86)));
    m_selCaipB->setText(langText("select"));
    m_cancelCaipB = new ImageButton;
    m_cancelCaipB->setBackgroundImage(ResourceImage::load(ResourceImage::interfaceName(87)));
}

NSCaipViewCell::~NSCaipViewCell() {
    // The badge lives inside the picture: take it out first.
    drop(m_shulL);
    drop(m_selCaipV);
    drop(m_showCaipB);
    drop(m_selCaipB);
    drop(m_cancelCaipB);
    drop(m_textL);
    drop(m_priceL);
    drop(m_eNameL);
    drop(m_nameL);
    drop(m_cappicIV);
}

void NSCaipViewCell::setSelCaipV(ImageView* view) {
    // Setting the same view again must return here, or drop would delete the view about to be
    // stored.
    if (m_selCaipV == view) return;
    drop(m_selCaipV);
    m_selCaipV = view;
}
