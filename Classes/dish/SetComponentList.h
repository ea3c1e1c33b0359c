#pragma once
// The rows of a set line's component list, apart from the screen that draws
// them. The set line's own component list is the one truth: whoever adds a
// component appends it there, and every row keeps its component line and
// menu item together (the dish as the first menu that has it shows it; no
// item when no menu has the dish), so a row shows and removes exactly its own
// line.

#include "ModelTypes.h"
#include "Money.h"
#include "NSCaipClass.h"

#include <QList>
#include <QString>
#include <memory>

class NSCaipDBClass;

class SetComponentList {
public:
    struct Row {
        DishPtr line;
        CaipPtr caip; // null when the menu lacks the dish
    };
    struct Totals {
        int count = 0;
        Money money;
    };

    // Takes the set line (a fresh one for none).
    explicit SetComponentList(DishPtr set = nullptr);
    const DishPtr& set() const { return m_set; }

    // A set line whose components were never built gets them from the
    // set-meal table (quantities as the table gives them) and is marked
    // expanded; an expanded one keeps its own. Then refresh().
    void load(const NSCaipDBClass* db);
    // The rows again from the set line's components: a line seen before keeps
    // its menu item, a new one is looked up by its dish id.
    void refresh(const NSCaipDBClass* db);
    const QList<Row>& rows() const { return m_rows; }
    // The menu items of the rows, in row order (null where the menu lacks one).
    QList<CaipPtr> caips() const;

    // Appends a component to the set line (priced inside it when the set
    // names it, else at its own price), with the menu item it came from.
    void add(const DishPtr& line, const CaipPtr& caip);
    // Removes row `index`'s own line from the set line.
    bool remove(int index);

    // The count of the components and what the set adds to the bill: its
    // own price, or for a set priced 0 its components' prices; a dish a
    // priced set does not name adds its menu price.
    Totals totals() const;

private:
    DishPtr m_set;
    QList<Row> m_rows;
};
