#pragma once
// The rules of picking and un-picking one dish on a table's order, shared by
// the menu screen and the dish search: which line a portion goes to, when a
// line comes back from the deleted list, and how a line leaves with its
// group. Changes the table and the deleted list only; messages, saving and
// refreshing belong to the screens. Reads the model only.

#include "ModelTypes.h"
#include "NSCaipClass.h"

#include <QList>

class NSCaipDBClass;
class NSDeskClass;

class DishPicking {
public:
    enum class Added {
        NoName,      // the dish has no name: nothing happens
        TakenBack,   // a line came back from the deleted list (`line`)
        SoldOut,     // refused
        NeedsChoice, // `line` is new and waits for the quick-order dialog
        Merged,      // one more portion on `line`
        Appended,    // `line` is new at the end of the table
    };
    struct AddResult {
        Added what;
        DishPtr line;
    };
    enum class Removed {
        Nothing,      // no unsent line of the dish
        SetComponent, // only set components of the dish are unsent: they stay
        Unconfirmed,  // the dish's other unsent lines wait for a confirmation: they stay
        Lowered,      // one portion less on the line
        TakenOff,     // the line left the table with its group
    };

    // Adds one portion of the dish; a line that waits for a confirmation
    // takes none (NSDishClass::isEditable). `takeBack` lets an unsent line of the dish
    // that was taken off come back (the menu screen does, the search does not).
    static AddResult add(NSDeskClass& desk, QList<DishPtr>& deleted, const CaipPtr& caip, const NSCaipDBClass* db,
                         bool takeBack);
    // Takes one portion of the dish off. A line of a custom dish that leaves
    // the table is dropped; any other goes to the deleted list with its group.
    static Removed remove(NSDeskClass& desk, QList<DishPtr>& deleted, const NSCaipClass& caip);

    // A new unsent line of one portion of the dish.
    static DishPtr newLine(const CaipPtr& caip);
    // The line needs a choice in the quick-order dialog first (cooking
    // method, a unit to choose or count, a custom name and price).
    static bool needsChoice(const NSDishClass& line, const NSCaipClass& caip);
    // A component of a set meal, which is priced inside its set.
    static bool isSetComponent(const NSDishClass& line);
};
