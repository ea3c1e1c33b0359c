#pragma once
// The one writer of a table's lines: where a dish is added, taken off,
// brought back, changed, deleted, pasted, imported, returned or moved.
// Every screen that changes a table's order asks here and draws what it
// answers; the messages, the flights and the saving stay with the screens.
// A line's stage and uid (through SendRoad), its group links (m_parentpos,
// m_bisSet, m_bisExp, m_bAddOn) and its quantity are written here and by
// the readers of files and replies, nowhere else.
//
// Groups: a head (a set meal, or a dish with add-on lines) is followed by its
// members. A member carries its share of the head: its quantity for one
// portion of the head, times the head's quantity. A portion more or less on
// a head moves each member by its share, a head leaves the table and comes
// back with its members, and a dish a set with a price of its own names
// costs 0 inside it (SetComponents) whichever road it came by; a dish the
// set does not name and an add-on line keep their own dishes' prices. No road makes a quantity the keypads would refuse
// (NumberLimits), a member's share times its head's included: the restaurant
// server refuses the table's whole send for one.
//
// The deleted list is the one of the party at the table (NSServer gives it
// per bill): lines taken off unsent, in the order they left, each head
// followed by its members.

#include "ModelTypes.h"
#include "NSCaipClass.h"
#include "PortionFactors.h"
#include "SoldOutList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class DishMenuLookup;
class NSCaipDBClass;
class NSDeskClass;
class NSDishClass;

// Where the screens that pick dishes (the menu, the dish search, the home
// screen's dish buttons and tiles) differ.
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

class TableOrder {
public:
    using Rules = PickingRules;
    static constexpr Rules kMenuScreen{};
    // The search makes a new line even while one of the dish is on the deleted list.
    static constexpr Rules kDishSearch{.takeBack = false};
    static constexpr Rules kDishButton{};
    // A tile toggles: its next tap takes the line off again.
    static constexpr Rules kDishTile{.askChoices = false, .wholeLine = true};

    TableOrder(NSDeskClass& desk, QList<DishPtr>& deleted);
    // The same over shared records, kept alive as long as this order.
    TableOrder(DeskPtr desk, std::shared_ptr<QList<DishPtr>> deleted);

    const NSDeskClass& desk() const { return m_desk; }
    const QList<DishPtr>& deleted() const { return m_deleted; }

    // ---- questions ----
    // Another portion of the dish asks first: the table holds an unsent line
    // of it, of any kind (a set's dish too). Every screen that orders asks this.
    bool asksFirst(const QString& dishId) const;

    // ---- picking: one portion more or less from a dish's button ----
    enum class Added {
        NoName,      // the dish has no name: nothing happens
        TakenBack,   // a line came back from the deleted list (`line`)
        OpensSet,    // a set meal: its panel or detail orders it with its components
        SoldOut,     // refused
        NeedsChoice, // `line` is new and waits for the quick-order dialog (then add())
        Merged,      // one more portion on `line`, its members by their share
        Appended,    // `line` is new at the end of the table
    };
    struct AddResult {
        Added what;
        DishPtr line;
    };
    enum class Removed {
        Nothing,     // no unsent line of the dish
        GroupMember, // only group members (set components, add-ons) of the dish are unsent: they stay
        Unconfirmed, // the dish's other unsent lines wait for a confirmation: they stay
        Lowered,     // one portion less on the line, its members by their share
        TakenOff,    // the line left the table with its group
    };

    // Adds one portion of the dish. Nothing of a sold-out dish joins the
    // table, not even a line taken back; a group whose members hold one
    // stays on the deleted list, and the dish is picked as if it were not
    // there (a set opens its panel). A portion never goes onto a group
    // member (priced inside its set, or an add-on that follows its head) nor
    // onto a line that waits for a confirmation (NSDishClass::isEditable).
    AddResult pick(const CaipPtr& caip, const NSCaipDBClass* db, const Rules& rules);
    // Takes one portion (or the whole line) of the dish's first unsent line
    // that is no group member and takes edits. A custom dish's line that
    // leaves the table is dropped; any other goes to the deleted list with
    // its group.
    Removed unpick(const NSCaipClass& caip, const Rules& rules);

    // A new line of one portion of the dish, not on any table yet, with the
    // units `menu` lists for it.
    static DishPtr newLine(const CaipPtr& caip, const DishMenuLookup& menu);
    // The line needs a choice in the quick-order dialog first (cooking
    // method, a unit to choose or count, a custom name and price).
    static bool needsChoice(const NSDishClass& line, const NSCaipClass& caip);

    // ---- a set being composed, before it joins a table ----
    // Makes `line` a component of the set: flagged as its member and priced
    // inside it, when the set's set-meal table in `db` names it.
    static void asComponentOf(const NSDishClass& set, NSDishClass& line, const NSCaipDBClass* db);
    // A set line whose components were never built takes them from the
    // set-meal table and is marked expanded; an expanded one keeps its own.
    static void expandSet(NSDishClass& set, const NSCaipDBClass* db);
    // The set line is marked expanded with these lines as its components.
    static void composeSet(NSDishClass& set, const QList<DishPtr>& components, const NSCaipDBClass* db);

    // ---- the keypads' quantity limits ----
    // `quantity` portions of a head whose `members` carry their quantities
    // for `per` portions of it (0: as they stand) are quantities the keypads
    // take: the head's and each member's share times it.
    static bool holds(float quantity, const QList<DishPtr>& members = {}, float per = 1.0f);
    // The quantities add() would make of the line with these members.
    static bool mayAdd(const NSDishClass& line, const QList<DishPtr>& components = {},
                       const QList<DishPtr>& addOns = {});
    // The quantities modify() would make of the table's `line` with the edit.
    static bool holdsEdit(const NSDishClass& line, const NSDishClass& edited, const QList<DishPtr>& components,
                          const QList<DishPtr>& addOns);

    // ---- what the menu makes a line (MenuLine, the restaurant server's rule too) ----
    // Why the menu would not make the lines add() would make of `line` with
    // these members (each for one portion of it), in the waiter's words; ""
    // when it would, or when the menu does not know the dish (the server
    // then tells). Portions cost the menu price times `factors`.
    static QString notOnMenu(const NSDishClass& line, const QList<DishPtr>& components,
                             const QList<DishPtr>& addOns, const NSCaipDBClass* db, PortionFactors factors);
    // The same for the lines modify() would make of the table's `line`.
    QString editNotOnMenu(const DishPtr& line, const NSDishClass& edited, const QList<DishPtr>& components,
                          const QList<DishPtr>& addOns, const NSCaipDBClass* db, PortionFactors factors) const;

    // ---- a composed line: the dish detail, the quick order, the set panel ----
    // Appends `line` as a new line, followed by its set components and then
    // its add-on lines, each given for one portion of the line. With add-on
    // lines the line becomes their head; a set line heads its components.
    // NO, and nothing joins, when a quantity would leave the limits (mayAdd).
    // A set's dishes are priced by the set-meal table of `db`.
    bool add(const DishPtr& line, const NSCaipDBClass* db, QList<DishPtr> components = {},
             QList<DishPtr> addOns = {});
    // A copy of the table's line for the dish detail to change (modify()
    // takes it back). A set of the table carries copies of its components,
    // or, when it was ordered without them, the set table's for its quantity.
    DishPtr copyForEditing(const DishPtr& line, const NSCaipDBClass* db) const;
    // The table's editable `line` takes the fields of `edited` (a copy the
    // detail changed). A head's members are replaced by `components` (as
    // the table held them for the line's old quantity, so they follow the
    // new one) and `addOns` (for one portion); a member stays in its group
    // and keeps its group's price. NO, and nothing changes, when the line is
    // not on the table or takes no edits, or a quantity would leave the
    // limits (holdsEdit).
    bool modify(const DishPtr& line, const NSDishClass& edited, QList<DishPtr> components, QList<DishPtr> addOns,
                const NSCaipDBClass* db);

    // ---- portions of a line on the table ----
    // One portion more (the order list's plus, a merged pick).
    bool addPortion(const DishPtr& line);
    // One portion less, never down to 0 or below (the order list's minus).
    bool removePortion(const DishPtr& line);
    // The sent line was weighed and the server took `quantity`: it is exact
    // from now on.
    void weighed(const DishPtr& line, float quantity);

    // ---- taking off, bringing back, deleting ----
    // The line leaves the table for the deleted list, a head with its members.
    QList<DishPtr> takeOff(const DishPtr& line);
    // The dish's first line on the deleted list that stands on its own comes
    // back to the end of the table with the members that left with it; a
    // group holding a dish `soldOut` lists stays there.
    DishPtr bringBack(const QString& dishId, const SoldOutList& soldOut = SoldOutList(nullptr));
    // Every group of the deleted list comes back, in the order they left,
    // but those holding a sold-out dish, which stay for when it is back;
    // `soldOutNames` receives their sold-out dishes' names.
    void bringBackAll(const SoldOutList& soldOut, QStringList* soldOutNames = nullptr);
    // Deletes the line (a head with its members); the deleted list does not
    // keep it. NO when it is not on the table.
    bool remove(const DishPtr& line);
    // Deletes the ticked unsent lines, a head with all its unsent members;
    // the deleted list is emptied.
    void removeTicked();
    // Deletes the unsent lines at the end of the list; the deleted list is emptied.
    void removeNewAtEnd();
    // The deleted list is let go (a send, a deletion from the order list).
    void forgetDeleted();

    // ---- every new line at once ----
    // The order list's tastes for all: each editable new line trades the
    // tastes that were `common` for those `marked` and takes the `typed`
    // free words (TastesForAll). Answers the names of the new lines left as
    // they are because they wait for a confirmation; `freeWords` gets the
    // free words to remember, when a line took them. The texts are `menu`'s.
    QStringList layTastes(const QStringList& common, const QStringList& marked, const QString& typed,
                          const DishMenuLookup& menu, std::optional<QString>* freeWords = nullptr);
    // Every new line with a quantity takes the serving type (0 at once, 1
    // hold); answers the names of those left because they wait for a confirmation.
    QStringList setServingType(int type);
    // The order list's serving-type button on one new line: 0, 1, 4, 0.
    bool cycleServingType(const DishPtr& line);

    // ---- returns and gifts of sent lines ----
    // A return of `quantity` (above 0) of the sent `line` for `reason`: its
    // return line (a copy, on the road and unnumbered: SendRoad::newReturn,
    // with the quantity below 0) and, for a line that is no member, its
    // add-on lines returned by the same share, each keeping its own uid.
    // The restaurant server returns a head's members with it by their share
    // (a set's dishes, a dish's add-on lines), those the request names as
    // the request says.
    struct Return {
        DishPtr line;
        QList<DishPtr> addOns;
    };
    Return returnOf(const DishPtr& line, float quantity, const QString& reason) const;
    // `quantity` of the sent line may be returned: above 0, no more than the
    // line holds, nor than what remains of its dish on the table.
    bool mayReturn(const NSDishClass& line, float quantity) const;
    // A sent line with nothing left of it (returned whole, void on the
    // server): nothing of it can be hastened, returned or given.
    static bool isSpent(const NSDishClass& line);
    // The portions a head's components were given to modify() for: the
    // table's line's quantity (1 for a line of none).
    static float portionsOf(float quantity) { return quantity != 0.0f ? quantity : 1.0f; }
    // The table's lines a return request carries besides the returns: every
    // line still pending off the road (new, unconfirmed, a return that went
    // without a confirmation), which the server never had as they are.
    QList<DishPtr> besideReturns() const;
    // The lines a gift gives: the ticked sent lines that are not held and
    // have a quantity.
    QList<DishPtr> toGive() const;

    // ---- lines from elsewhere ----
    // The lines a copy of this table takes, the table's own records: the
    // ticked lines with a quantity (every line with one when none is
    // ticked), a ticked set or dish with add-ons followed by its members.
    QList<DishPtr> copies() const;
    // What a paste or an import left out, by dish name, each name once.
    struct LeftOut {
        QStringList soldOut; // a sold-out dish, as "set（dish）" when its set or dish stays out with it
        QStringList alone;   // a set's dish or an add-on copied without its set or dish
        QStringList beyondLimits; // a quantity no keypad takes
        QStringList emptySets;    // a set whose dishes were all returned
        bool isEmpty() const {
            return soldOut.isEmpty() && alone.isEmpty() && beyondLimits.isEmpty() && emptySets.isEmpty();
        }
    };
    // `copies` (another table's lines, each head followed by its members)
    // join as new lines of their own, a group whole or not at all: a member
    // without its head is left out, as is a group holding a dish sold out
    // or a quantity beyond the keypads' limits, and a set meal none of
    // whose dishes is left (all returned: it would order nothing). Each line is as the menu
    // would order it now: unnumbered, not given, not weighed (a dish sold by
    // weight is provisional again), at the menu's price for its dish and
    // unit (a set's dish at its set's price; a price typed when ordering
    // stays), with a serving type a waiter gives (ServingType). A sent line
    // is the pasting waiter's, ordered anew.
    LeftOut paste(const QList<DishPtr>& copies, const QString& waiterId, const QString& waiterName,
                  const NSCaipDBClass* db, PortionFactors factors);
    // A reservation's lines (as its reply reads them, each group's links
    // counting from the reservation's first line) join the table as new
    // lines numbered at their send, but a group holding a dish `soldOut`
    // lists, which is left out. A reserved set's dishes are priced inside
    // it; the dishes of a reserved dish that takes add-ons are its add-on
    // lines at their own prices. A serving type no waiter gives is dropped.
    LeftOut importReserved(const QList<DishPtr>& lines, const NSCaipDBClass* db,
                           const SoldOutList& soldOut = SoldOutList(nullptr));
    // Every line of this table moves to the end of `target`'s (an offline
    // table's lines onto the server table chosen for them), groups whole.
    void moveTo(NSDeskClass& target);

private:
    // The copy of another line becomes a line as the menu orders it now (paste).
    static void orderAnew(NSDishClass& line, const NSCaipDBClass* db, PortionFactors factors);
    // Makes `member` a new member of `head`'s group: a component, or an add-on line.
    static void joinGroup(NSDishClass& head, NSDishClass& member, bool addOn, const NSCaipDBClass* db);
    // Scales the line's quantity to `quantity`, its members by their share.
    void setQuantity(NSDishClass& line, float quantity);
    // The line and its members at `quantity` stay within the keypads' limits.
    bool fits(const NSDishClass& line, float quantity) const;
    QList<DishPtr> membersOf(const NSDishClass& head) const;

    DeskPtr m_keepDesk;
    std::shared_ptr<QList<DishPtr>> m_keepDeleted;
    NSDeskClass& m_desk;
    QList<DishPtr>& m_deleted;
};
