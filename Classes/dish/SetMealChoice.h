#pragma once
// The rules of composing one set meal, apart from the panel that draws them:
// walking the set's component groups in the set-meal table, the candidates of
// a group and the picks made in it (automatic ones included), merging plain
// picks into the summary, the set count, the tastes and cooking methods of
// the summary lines, and appending the set with its components to a table.
//
// The set line is the one the panel was given; the summary lines are new
// lines until the commit appends them. Nothing here touches the table before
// commit().

#include "ModelTypes.h"
#include "NSCaipClass.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class DishMenuLookup;
class NSATreeClass;
class NSCaipDBClass;
class TableOrder;

class SetMealChoice {
public:
    // The dish id of a group header line in the summary.
    static inline const QString kHeaderId = QStringLiteral("bomname");

    SetMealChoice(DishPtr set, std::shared_ptr<NSCaipDBClass> db);

    const DishPtr& set() const { return m_set; }

    // ---- the choice phase ----
    // Finds the next group from the current row on: appends its header line
    // to the summary and makes its candidates the current ones (the picks
    // start empty). NO when the set has no further group.
    bool beginSelect();
    // beginSelect, then every group that picks itself is picked and left
    // until a group waits for the user. NO when none is left.
    bool advance();
    // Whether any group was found since the start.
    bool hadGroup() const { return m_hadGroup; }

    // The current group: its table row, title ("" for none), the number text
    // as stored, and the number of picks it requires.
    int row() const { return m_row; }
    QString title() const { return m_title; }
    QString numberText() const { return m_numberText; }
    int selectCaipNum() const { return m_selectCaipNum; }
    // The candidates' menu dishes: those of the group the menu in use offers.
    const QList<CaipPtr>& candidates() const { return m_candidates; }
    // The lines picked in the current group, in picking order.
    const QList<DishPtr>& picks() const { return m_picks; }
    // Whether the group is picked without asking: one item only, a dish the
    // menu knows that needs no cooking method and is not sold out.
    bool picksItself() const;

    enum class Pick { Added, Full, NeedsMethod, Unknown, SoldOut };
    // Picks candidate `index` once; a sold-out dish (SoldOutList) is not
    // picked. For NeedsMethod the new line is handed back in `waiting` and
    // joins only through addPick.
    Pick select(int index, DishPtr* waiting = nullptr);
    // A line whose cooking methods were chosen joins the group.
    void addPick(const DishPtr& line);
    void unSelect(int index);
    // How many picks the group still needs (0 when none).
    int missing() const;
    // Moves on when the group is complete: merges its picks into the summary
    // and advances. Missing: picks are missing and nothing changed; Group: a
    // group waits; Done: every group is chosen.
    enum class Next { Missing, Group, Done };
    Next nextSelect();

    // ---- the summary ----
    // Header lines and component lines, in display order.
    const QList<DishPtr>& allSelectDishs() const { return m_all; }
    static bool isHeader(const NSDishClass& line);

    float bomQuantity() const { return m_bomQuantity; }
    void resetQuantity() { m_bomQuantity = 1.0f; }
    // Adds `delta` to the set count; a result of 0 or less becomes 1. NO,
    // and the count stays, when the set or one of its dishes would then
    // hold a quantity the keypads refuse (TableOrder::holds).
    bool changeQuantity(int delta);
    // The lines' quantities may be changed only for a set priced by its components.
    bool lineQuantityEditable() const;
    // The summary line takes `quantity` for one set; NO, and it keeps its
    // own, when that times the set count leaves the keypads' limits.
    bool setLineQuantity(NSDishClass& line, float quantity);

    // The cooking methods a line may carry, ticked for those it holds.
    std::shared_ptr<NSATreeClass> methodList(const NSDishClass& line) const;
    // The methods ticked in `methods` become the line's methods, charged as
    // the rule of a line charges methods named without counts, and `text`
    // its free text; its tastes stay.
    void applyMethods(NSDishClass& line, const NSATreeClass& methods, const QString& text) const;
    // The methods ticked for a just-picked line join it, charged alike, named
    // in `menu`'s words.
    static void addPickedMethods(NSDishClass& line, const NSATreeClass& methods, const DishMenuLookup& menu);
    // The panel's own taste table (a copy of the menu's): its marks are the
    // tastes of the line or lines the panel's taste dialog is for.
    const std::shared_ptr<NSATreeClass>& tastes() const { return m_tastes; }
    // Marks the panel's taste table with the line's tastes.
    void markTastes(const NSDishClass& line) const;
    // The ticked tastes of `tastes` become the line's tastes and `text` its
    // free text; its methods stay.
    void applyTastes(NSDishClass& line, const NSATreeClass& tastes, const QString& text) const;
    // Marks the panel's taste table with the tastes every component line
    // holds and remembers them.
    void markCommonTastes();
    const QStringList& commonTastes() const { return m_allKouws; }
    // Applies the ticks of the panel's taste table to every component
    // line: a common taste unticked leaves every line; one space clears
    // every line's free text, any other text is added.
    void applyTastesToAll(const QString& text);

    // The first sold-out dish of the set and its chosen lines (the list may
    // have changed since they were picked); null when none.
    const NSDishClass* soldOut() const;
    // Appends the set line and its components to the table; NO, and
    // nothing joins, when a quantity would leave the keypads' limits.
    bool commit(TableOrder& order);

private:
    void merge();
    bool isComponent(const NSDishClass& line) const;
    // The summary's component lines, without its group headers.
    QList<DishPtr> componentLines() const;
    // The set with its dishes, `count` sets of it, within the keypads' limits.
    bool holds(float count) const;

    DishPtr m_set;
    std::shared_ptr<NSCaipDBClass> m_db;
    int m_pageindex = 0;
    bool m_hadGroup = false;
    int m_row = -1;
    QString m_title;
    QString m_numberText;
    int m_selectCaipNum = 0;
    int m_itemCount = 0;
    QList<CaipPtr> m_candidates;
    QList<DishPtr> m_picks;
    QList<DishPtr> m_all;
    float m_bomQuantity = 1.0f;
    QStringList m_allKouws;
    std::shared_ptr<NSATreeClass> m_tastes;
};
