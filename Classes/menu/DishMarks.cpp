/*
 * Adds up a dish's unsent lines and formats quantities.
 */
#include "DishMarks.h"

#include "NSDishClass.h"
#include "TextUtil.h"

std::optional<float> DishMarks::unsentQuantity(const QList<DishPtr>& lines, const QString& dishId) {
    // Stays empty until a line matches, so a zero sum differs from no line.
    std::optional<float> sum;
    for (const DishPtr& d : lines)
        if (d && d->isUnsentOf(dishId))
            sum = sum.value_or(0.0f) + d->m_fQuantity;
    return sum;
}

QString DishMarks::quantityText(float quantity) { return TextUtil::fmtNum(quantity); }
