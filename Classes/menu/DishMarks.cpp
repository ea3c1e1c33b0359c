#include "DishMarks.h"

#include "NSATreeClass.h"
#include "NSDishClass.h"
#include "TextUtil.h"

std::optional<float> DishMarks::unsentQuantity(const QList<DishPtr>& lines, const QString& dishId) {
    std::optional<float> sum;
    for (const DishPtr& d : lines)
        if (d && d->m_strCaipID() == dishId && d->m_iState == NSDishClass::kStateNew)
            sum = sum.value_or(0.0f) + d->m_fQuantity;
    return sum;
}

QString DishMarks::quantityText(float quantity) { return TextUtil::fmtNum(quantity); }

QStringList DishMarks::soldOutStates(const NSATreeClass* sellOut, const QString& dishId) {
    QStringList states;
    if (!sellOut) return states;
    for (int i = 0; i < sellOut->m_length && i < sellOut->m_code.size(); ++i)
        if (sellOut->m_code[i] == dishId) states << sellOut->m_state.value(i);
    return states;
}
