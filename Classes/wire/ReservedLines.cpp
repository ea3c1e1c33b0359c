/*
 * Booked lines are checked for quantity here and sorted into kept and sold-out groups by
 * SoldOutGroups.
 */
#include "ReservedLines.h"

#include "NumberLimits.h"
#include "ServingType.h"
#include "SoldOutGroups.h"
#include "TextUtil.h"

int ReservedLines::servingType(int booked) { return ServingType::forNewLine(booked); }

bool ReservedLines::quantityHeld(double quantity) {
    // Zero and negative quantities are refused too; 9999.99 passes and 10000 does not.
    return quantity > 0 && NumberLimits::holds(quantity, NumberLimits::Kind::Quantity);
}

QString ReservedLines::beyondLimits(const QString& dishName, double quantity) {
    return QStringLiteral("预订的 %1 数量 %2 超出范围：数量最多 4 位整数、2 位小数")
        .arg(dishName, TextUtil::fmtNum(quantity));
}

ReservedLines::Outcome ReservedLines::take(const QList<Booked>& lines) {
    Outcome out;
    QList<SoldOutGroups::Line> groups;
    for (const Booked& b : lines) {
        if (!quantityHeld(b.quantity)) out.tooLarge << b.name;
        // Every line is passed on, even one with a refused quantity, so that head and kept index
        // the same list. kept is therefore filled even when tooLarge is not empty, and the caller
        // must look at tooLarge first.
        groups << SoldOutGroups::Line{b.name, b.head, b.soldOut};
    }
    const SoldOutGroups::Outcome taken = SoldOutGroups::take(groups);
    out.kept = taken.kept;
    out.soldOut = taken.soldOut;
    return out;
}
