#pragma once
// View properties the screens rely on that QWidget lacks: an integer tag, an
// alpha value and the "takes touches" switch. A view that takes no touches,
// or whose alpha is below 0.01, lets them through to the view beneath.

#include <QtGlobal>

class QColor;
class QWidget;

namespace ViewProps {

int tag(const QWidget* view);
void setTag(QWidget* view, int tag);

// The model value: set at once even while an animation shows the change.
qreal alpha(const QWidget* view);
// Sets the value and shows it at once (no animation).
void setAlpha(QWidget* view, qreal alpha);
// Sets only the model value (the animator shows the change).
void setAlphaValue(QWidget* view, qreal alpha);

bool userInteractionEnabled(const QWidget* view);
void setUserInteractionEnabled(QWidget* view, bool enabled);

// Whether touches reach this view: interaction on and alpha at least 0.01.
bool takesTouches(const QWidget* view);

// A label's text colour, also inside a table cell (which draws with the Text role).
void setTextColor(QWidget* label, const QColor& color);

} // namespace ViewProps
