// The order marks on the form's buttons and the thumbnails that fly
// between a dish button and the order-list button.

#include "VirtualForm.h"
#include "VirtualFormShared.h"

#include "Animator.h"
#include "DishMarks.h"
#include "FitLabel.h"
#include "ImageView.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "NSStaticUnit.h"
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "SkinConstants.h"
#include "SoldOutList.h"
#include "SwitchViewController.h"
#include "TextUtil.h"
#include "UIWelcomeViewController.h"
#include "ViewProps.h"
#include "VirtualButton.h"
#include "VirtualCaipShow.h"

#include <QPixmap>

using virtualform::arguments;
using virtualform::rootController;

namespace {

// A badge: the badge picture with a white text over it.
QWidget* makeBadge(QWidget* parent, const QPointF& at, const QString& text) {
    auto* badge = new ImageView(ResourceImage::load(QString::fromUtf8(SkinConstants::kBadgeImage)), parent);
    badge->setObjectName(QString::fromUtf8(SkinConstants::kBadgeName));
    badge->setGeometry(QRect(at.toPoint(), QSize(SkinConstants::kBadgeWidth, SkinConstants::kBadgeHeight)));
    auto* label = new FitLabel(text, badge);
    label->setObjectName(QString::fromUtf8(SkinConstants::kBadgeLabelName));
    // Takes its size from the badge, so the badge's geometry has to be set first.
    label->setGeometry(badge->rect());
    label->setAlignment(Qt::AlignCenter);
    // Keeps Qt from reading the text as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(PlatformFont::boldSystem(12));
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background: transparent; }"));
    // A child added to a parent that is already on screen stays hidden until it is shown.
    badge->show();
    badge->raise();
    return badge;
}

} // namespace

// The first match wins. Null means the form has no such button, and fly then draws nothing.
VirtualButton* VirtualForm::checkListButton() const {
    for (const auto& b : m_buttons)
        if (b->func().contains(QLatin1String(SkinConstants::kFuncCheckList))) return b.get();
    return nullptr;
}

// Views deleted along with their parent are left out here, but their empty entries stay in the
// member until the end of a flight sweeps them out.
QList<QWidget*> VirtualForm::bufferImageVS() const {
    QList<QWidget*> out;
    for (const auto& v : m_bufferImageVS)
        if (v) out << v.data();
    return out;
}

void VirtualForm::fly(const NSCaipClass& caip, VirtualButton* button, UIWelcomeViewController* w, bool add) {
    VirtualButton* list = checkListButton();
    if (!list || !button || !w) return;
    const QPixmap picture = VirtualCaipShow::thumbnail(caip);
    // Returning before the counter moves means that no number is used up without a flight.
    if (picture.isNull()) return;
    const QSizeF size(picture.size());
    const QRectF atButton = NSStaticUnit::getCaipICGRect(size, button->location());
    const QRectF atListFull = NSStaticUnit::getCaipICGRect(size, list->location());
    // At the order-list button the picture has half its size with the same top left corner: 80 by
    // 60 becomes 40 by 30.
    const QRectF atList(atListFull.topLeft(), atListFull.size() / 2);
    const QRectF from = add ? atButton : atList;
    const QRectF to = add ? atList : atButton;

    // One number ties the flight together: the third flight has tag 3 and the animation name "3",
    // from which animationFinish finds the view to remove. The counter only grows, so flights
    // under way together do not take down each other's thumbnails.
    const int number = ++m_bufferImageInt;
    auto* view = new ImageView(picture, w);
    view->setObjectName(QString::fromUtf8(SkinConstants::kFlightName) + QString::number(number));
    ViewProps::setTag(view, number);
    view->setGeometry(from.toRect());
    view->show();
    view->raise();
    m_bufferImageVS << view;
    Animator::animate(TextUtil::formatArgs(QString::fromUtf8(SkinConstants::kFlightNameFormat), number),
                      SkinConstants::kFlightMs, {Animator::frame(view, to.toRect()), Animator::alpha(view, 0.0)},
                      this, [this](const QString& name, bool finished) { animationFinish(name, finished); });
}

// Rebuilds the marks from the table's dish list and the sold-out list instead of adjusting them,
// so repeated calls do not pile up badges.
void VirtualForm::flashCaip(UIWelcomeViewController* w) {
    ++m_flashes;
    const DeskPtr desk = NSServer::getNowDesk();
    desk->GetAllDishPrice(); // recounts m_iCaipCount
    SwitchViewController* root = rootController();
    // The badges lie on the home screen, so that whatever opens over it (the
    // dish search, a dialog) covers them too.
    QWidget* badgeParent = w ? static_cast<QWidget*>(w) : static_cast<QWidget*>(root);
    const SoldOutList soldOut = NSServer::getSoldOut();
    auto showBadge = [&](VirtualButton& b, const QString& text) {
        if (!badgeParent) return;
        QPointF at = b.location().topLeft();
        if (w && badgeParent != w) at = QPointF(w->mapTo(badgeParent, at.toPoint()));
        b.setQuickCaipView(makeBadge(badgeParent, at, text));
    };

    for (const auto& b : m_buttons) {
        // The old badge goes first and the pointer is cleared, since the branches below may put up
        // no new one, for instance when the dish list has become empty.
        delete b->quickCaipView();
        b->setQuickCaipView(nullptr);
        const QString func = b->func();
        if (func.contains(QLatin1String(SkinConstants::kFuncCheckList))) {
            if (!desk->m_DishList.isEmpty())
                showBadge(*b, TextUtil::formatArgs(QString::fromUtf8(SkinConstants::kCountFormat), desk->m_iCaipCount));
            continue;
        }
        if (!func.contains(QLatin1String(SkinConstants::kFuncRunDish))) continue;
        // A text without both parentheses names no dish and shows no marks.
        const auto args = arguments(func);
        if (!args) continue;
        // The id is read as in runDish, so the marks match the dish the button orders: "7,false"
        // gives "7".
        const QString id = args->split(QLatin1Char(',')).first();

        // The button's own caption stays; the mark lies over its corner.
        b->removeMark();
        if (soldOut.isSoldOut(id))
            b->setMark(QString::fromUtf8(SkinConstants::kSoldOutMark), Qt::white, Qt::red,
                       QSizeF(SkinConstants::kSoldOutMarkWidth, SkinConstants::kSoldOutMarkHeight),
                       PlatformFont::boldSystem(SkinConstants::kSoldOutMarkFontSize), w);

        // Independent of the sold-out check, so a dish picked before it sold out shows both the
        // mark and its quantity.
        if (const auto quantity = DishMarks::unsentQuantity(desk->m_DishList, id))
            showBadge(*b, TextUtil::formatArgs(QString::fromUtf8(SkinConstants::kQuantityFormat), *quantity));
    }
    for (const auto& t : m_tiles) t->markSoldOut();
}
