#pragma once
// The rules of picking and un-picking one dish on a table's order, shared by
// every screen that does it (the menu screen, the dish search, the skinned
// home screen's dish buttons and dish tiles): which line a portion goes to,
// when a line comes back from the deleted list, and how a line leaves with
// its group. Where the screens differ, Rules says how. Changes the table and
// the deleted list only; messages, saving, flights and refreshing belong to
// the screens. Reads the model only.

#include "ModelTypes.h"
#include "NSCaipClass.h"

#include <QList>

class NSCaipDBClass;
class NSDeskClass;

// Where the screens that pick dishes differ.
struct PickingRules {
    // An unsent line of the dish that was taken off comes back from the
    // deleted list (with the members that left with it) instead of a new
    // line.
    bool takeBack = true;
    // A line that needs a choice (needsChoice) waits for the quick-order
    // dialog; without, it joins the table as one plain portion.
    bool askChoices = true;
    // Un-picking takes the whole line off, whatever its quantity, rather
    // than one portion.
    bool wholeLine = false;
};

class DishPicking {
public:
    using Rules = PickingRules;
    static constexpr Rules kMenuScreen{};
    // The search makes a new line even while one of the dish is on the deleted list.
    static constexpr Rules kDishSearch{.takeBack = false};
    static constexpr Rules kDishButton{};
    // A tile toggles: its second tap takes the line off again.
    static constexpr Rules kDishTile{.askChoices = false, .wholeLine = true};

    enum class Added {
        NoName,      // the dish has no name: nothing happens
        TakenBack,   // a line came back from the deleted list (`line`)
        OpensSet,    // a set meal: its panel or detail orders it with its components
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
        GroupMember,  // only group members (set components, add-ons) of the dish are unsent: they stay
        Unconfirmed,  // the dish's other unsent lines wait for a confirmation: they stay
        Lowered,      // one portion less on the line
        TakenOff,     // the line left the table with its group
    };

    // Adds one portion of the dish. Nothing of a sold-out dish joins the
    // table, not even a line taken back; a group whose members hold one
    // stays on the deleted list, and the dish is picked as if it were not
    // there (a set opens its panel). A portion never goes onto a group
    // member (priced inside its set, or an add-on that follows its head) nor
    // onto a line that waits for a confirmation (NSDishClass::isEditable).
    static AddResult add(NSDeskClass& desk, QList<DishPtr>& deleted, const CaipPtr& caip, const NSCaipDBClass* db,
                         const Rules& rules);
    // Takes one portion (or the whole line) of the dish's first unsent line
    // that is no group member and takes edits. A custom dish's line that
    // leaves the table is dropped; any other goes to the deleted list with
    // its group.
    static Removed remove(NSDeskClass& desk, QList<DishPtr>& deleted, const NSCaipClass& caip, const Rules& rules);

    // A new unsent line of one portion of the dish.
    static DishPtr newLine(const CaipPtr& caip);
    // The line needs a choice in the quick-order dialog first (cooking
    // method, a unit to choose or count, a custom name and price).
    static bool needsChoice(const NSDishClass& line, const NSCaipClass& caip);
};
