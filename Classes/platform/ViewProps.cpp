/*
 * Stores extra view state as dynamic properties on the widget itself, so it lives as long as the
 * widget. Changes to alpha or interaction go through updateTransparency(), which keeps Qt's mouse
 * attribute in step with takesTouches(). That attribute covers the view's children too.
 */
#include "ViewProps.h"

#include <QGraphicsOpacityEffect>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace {
const char* const kTag = "orvexTag";
const char* const kAlpha = "orvexAlpha";
const char* const kNoTouch = "orvexNoTouch";

void updateTransparency(QWidget* view) {
    view->setAttribute(Qt::WA_TransparentForMouseEvents, !ViewProps::takesTouches(view));
}
} // namespace

namespace ViewProps {

int tag(const QWidget* view) { return view ? view->property(kTag).toInt() : 0; }

void setTag(QWidget* view, int tag) {
    if (view) view->setProperty(kTag, tag);
}

// A view whose alpha was never set counts as opaque; a null view gives 0.
qreal alpha(const QWidget* view) {
    if (!view) return 0.0;
    const QVariant v = view->property(kAlpha);
    return v.isValid() ? v.toReal() : 1.0;
}

void setAlphaValue(QWidget* view, qreal a) {
    if (!view) return;
    view->setProperty(kAlpha, qBound<qreal>(0.0, a, 1.0));
    updateTransparency(view);
}

void setAlpha(QWidget* view, qreal a) {
    if (!view) return;
    setAlphaValue(view, a);
    // Reads back the clamped value: 1.7 becomes 1.0 and takes the opaque path.
    a = alpha(view);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (a >= 1.0) {
        // A fully opaque view needs no effect (effects do not nest well).
        if (effect) view->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        // The view owns the effect, and replacing or clearing it deletes it.
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(a);
}

bool userInteractionEnabled(const QWidget* view) { return view && !view->property(kNoTouch).toBool(); }

void setUserInteractionEnabled(QWidget* view, bool enabled) {
    if (!view) return;
    // Stored negated, so a view without the property takes touches.
    view->setProperty(kNoTouch, !enabled);
    updateTransparency(view);
}

bool takesTouches(const QWidget* view) { return userInteractionEnabled(view) && alpha(view) >= 0.01; }

void setTextColor(QWidget* label, const QColor& color) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    label->setPalette(pal);
}

} // namespace ViewProps
