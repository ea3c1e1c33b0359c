#include "ReservedLines.h"

#include "NumberLimits.h"
#include "ServingType.h"
#include "TextUtil.h"

int ReservedLines::servingType(int booked) { return ServingType::forNewLine(booked); }

bool ReservedLines::quantityHeld(double quantity) {
    return quantity > 0 && NumberLimits::holds(quantity, NumberLimits::Kind::Quantity);
}

QString ReservedLines::beyondLimits(const QString& dishName, double quantity) {
    return QStringLiteral("预订的 %1 数量 %2 超出范围：数量最多 4 位整数、2 位小数")
        .arg(dishName, TextUtil::fmtNum(quantity));
}

QString ReservedLines::soldOutName(const QString& groupName, const QString& soldName) {
    return groupName == soldName ? soldName : groupName + QStringLiteral("（%1）").arg(soldName);
}

ReservedLines::Outcome ReservedLines::take(const QList<Booked>& lines) {
    Outcome out;
    for (const Booked& b : lines)
        if (!quantityHeld(b.quantity)) out.tooLarge << b.name;
    for (qsizetype i = 0; i < lines.size();) {
        // A head with the members that follow it, any other line alone.
        qsizetype end = i + 1;
        while (end < lines.size() && lines[end].head == int(i)) ++end;
        QString sold;
        for (qsizetype k = i; k < end && sold.isNull(); ++k)
            if (lines[k].soldOut) sold = soldOutName(lines[i].name, lines[k].name);
        if (sold.isNull()) {
            for (qsizetype k = i; k < end; ++k) out.kept << int(k);
        } else if (!out.soldOut.contains(sold)) {
            out.soldOut << sold;
        }
        i = end;
    }
    return out;
}
