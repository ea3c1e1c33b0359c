#pragma once
// What the tiles mark on a dish: the unsent quantity of it on the current
// table and its sold-out entries. Reads the model only.

#include "ModelTypes.h"

#include <QList>
#include <QString>
#include <optional>

class NSATreeClass;

class DishMarks {
public:
    // Sum of the unsent (new) lines of the dish, or nothing when there is none.
    static std::optional<float> unsentQuantity(const QList<DishPtr>& lines, const QString& dishId);
    // A quantity as text ("3", "0.5").
    static QString quantityText(float quantity);
    // The state texts of every sold-out entry of the dish, in table order
    // ("0" sold out, else the quantity left).
    static QStringList soldOutStates(const NSATreeClass* sellOut, const QString& dishId);
};
