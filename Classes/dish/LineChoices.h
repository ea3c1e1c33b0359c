#pragma once
// What the user has chosen for the line a dish detail edits: quantities,
// unit and price, extra charge, serving type, remark, and the marked cooking
// methods (with their counts) and tastes. Taken when a dish is loaded, it
// tells later whether the user changed anything that no commit has taken
// yet, so a page turn never drops such choices without asking.

#include "Money.h"

#include <QList>
#include <QString>
#include <QStringList>

class NSATreeClass;
class NSDishClass;

class LineChoices {
public:
    LineChoices() = default;
    // The choices as they stand: the line, the detail's method list and the
    // shared taste table (none when the menu has no tastes).
    static LineChoices of(const NSDishClass& line, const NSATreeClass& methods, const NSATreeClass* tastes);

    bool operator==(const LineChoices& other) const = default;

private:
    float m_quantity = 0.0f;
    float m_quantity2 = 0.0f;
    Money m_extraCharge;
    QString m_units;
    QString m_price;
    int m_serving = 0;
    QStringList m_remark;   // what the line's taste list holds besides the marks
    QStringList m_methods;  // "id*count" of each marked method
    QStringList m_tastes;   // ids of the marked tastes
};
