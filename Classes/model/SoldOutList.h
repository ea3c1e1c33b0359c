#pragma once
// Whether a dish can be ordered today, as the restaurant's sold-out list
// says: the one answer that every screen offering a dish, every commit of a
// line and the send ask. The list is the menu database's sold-out table
// (code the dish id, state the portions left, "0" for none); a dish's first
// entry decides, a dish without one can be ordered. The list itself is
// brought from the server by SoldOutRefresh and the table re-reads.

#include <QString>
#include <memory>

class NSATreeClass;
class NSCaipDBClass;

class SoldOutList {
public:
    // Over the table given (none: nothing is sold out).
    explicit SoldOutList(const NSATreeClass* table) : m_table(table) {}
    // The list of a menu database, and of the current one.
    static SoldOutList of(const NSCaipDBClass* db);
    static SoldOutList current();

    // The dish is listed with no portion left.
    bool isSoldOut(const QString& dishId) const;
    // The portions left of a listed dish that can still be ordered ("3");
    // null for a dish that is not listed, is sold out or has no count.
    QString left(const QString& dishId) const;

private:
    // The state of the dish's entry; null when it has none.
    QString state(const QString& dishId) const;

    const NSATreeClass* m_table;
};
