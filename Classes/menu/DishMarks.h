#pragma once
// What the tiles mark on a dish: the unsent quantity of it on the current
// table (whether it is sold out is SoldOutList's). Reads the model only.

#include "ModelTypes.h"

#include <QList>
#include <QString>
#include <optional>

class DishMarks {
public:
    // Sum of the unsent (new) lines of the dish, or nothing when there is none.
    static std::optional<float> unsentQuantity(const QList<DishPtr>& lines, const QString& dishId);
    // A quantity as text ("3", "0.5").
    static QString quantityText(float quantity);
};
