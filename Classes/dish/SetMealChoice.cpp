/*
 * Walks the set-meal table group by group, gathers the picks of each group and builds the summary
 * lines that commit() hands to a table. advance() moves through beginSelect(), fills groups that
 * need no user and stops at the first that does; nextSelect() merges the user's picks and then
 * advances in turn. Headers and dishes share m_all, so the limit, common-taste and commit steps
 * read it through componentLines(). Quantities there are for one set, and m_bomQuantity counts the
 * sets.
 */
#include "SetMealChoice.h"

#include "CaipFormRules.h"
#include "DishMenuLookup.h"
#include "MenuLine.h"

#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "SoldOutList.h"
#include "TableOrder.h"
#include "TastesForAll.h"
#include "TextUtil.h"

#include <algorithm>

SetMealChoice::SetMealChoice(DishPtr set, std::shared_ptr<NSCaipDBClass> db)
    : m_set(set ? std::move(set) : std::make_shared<NSDishClass>()), m_db(std::move(db)),
      m_tastes(std::make_shared<NSATreeClass>()) {
    // Tests the member, as the parameter has been moved from by now.
    if (m_db && m_db->m_kouws) m_tastes->copy(*m_db->m_kouws);
}

bool SetMealChoice::isHeader(const NSDishClass& line) { return line.m_strCaipID() == kHeaderId; }

bool SetMealChoice::isComponent(const NSDishClass& line) const {
    return !isHeader(line) && line.m_iState == NSDishClass::kStateNew;
}

// ---- the choice phase ------------------------------------------------------------------

bool SetMealChoice::beginSelect() {
    if (!m_db) return false;
    for (int a = m_pageindex; a < m_db->bomRows(); ++a) {
        const NSCaipDBClass::BomRow row = m_db->bomRow(a);
        if (row.set != m_set->m_strCaipID()) continue;
        QString list = row.components;
        // One trailing ";" ends the list; a second one leaves an empty item.
        if (list.endsWith(u';')) list.chop(1);
        const QStringList items = list.split(u';');

        m_row = a;
        // The next call resumes after this row. When no further group is found, this position and
        // the current group's data stay as they were.
        m_pageindex = a + 1;
        m_hadGroup = true;
        m_numberText = row.number;
        // A number of 0 or less asks for nothing: missing() answers 0 and select() answers Full at
        // once.
        m_selectCaipNum = TextUtil::intValue(m_numberText);
        m_title = m_db->bomTitle(a);
        auto header = std::make_shared<NSDishClass>();
        header->setM_strCaipID(kHeaderId);
        header->m_strCaipName = m_title;
        m_all << header;

        // Counts the listed items before unknown dishes are dropped. A group of two with one dish
        // unknown therefore still waits for the user, although only one candidate is left.
        m_itemCount = int(items.size());
        m_candidates.clear();
        m_picks.clear();
        for (const QString& item : items) {
            const QString id = item.section(u',', 0, 0);
            if (id.isEmpty()) continue;
            // A dish the menu in use does not offer (another menu's) is no choice here.
            if (CaipPtr caip = m_db->GetCaipFromID(id)) m_candidates << caip;
        }
        return true;
    }
    return false;
}

bool SetMealChoice::picksItself() const {
    // A sold-out dish waits for the user, who is told why it cannot be picked.
    return m_itemCount == 1 && m_candidates.size() == 1 && m_candidates[0] &&
           m_candidates[0]->m_iMustzuof == 0 &&
           !SoldOutList::of(m_db.get()).isSoldOut(m_candidates[0]->m_strID);
}

bool SetMealChoice::advance() {
    while (beginSelect()) {
        if (!picksItself()) return true;
        // picksItself() has ruled out sold-out dishes and required methods, so the picks need no
        // answer. With a number of 3 the dish is picked three times, and merge() folds plain picks
        // into one line of quantity 3.
        for (int n = 0; n < m_selectCaipNum; ++n) select(0);
        merge();
    }
    return false;
}

SetMealChoice::Pick SetMealChoice::select(int index, DishPtr* waiting) {
    if (m_picks.size() >= m_selectCaipNum) return Pick::Full;
    // An index outside the list yields a null pointer here and ends as Unknown.
    const CaipPtr caip = m_candidates.value(index);
    // A dish the menu does not know would make a line without id or name,
    // which the restaurant server refuses with the table's whole order.
    if (!caip) return Pick::Unknown;
    if (SoldOutList::of(m_db.get()).isSoldOut(caip->m_strID)) return Pick::SoldOut;
    auto line = std::make_shared<NSDishClass>();
    line->m_fQuantity = 1.0f;
    line->CopyCaip(caip, *DishMenuLookup::of(m_db));
    if (line->m_iMustzuof == 0) {
        m_picks << line;
        return Pick::Added;
    }
    // The line is not in m_picks yet, so missing() goes on counting it until addPick() is called.
    if (waiting) *waiting = line;
    return Pick::NeedsMethod;
}

void SetMealChoice::addPick(const DishPtr& line) {
    if (line) m_picks << line;
}

void SetMealChoice::unSelect(int index) {
    if (index >= 0 && index < m_picks.size()) m_picks.removeAt(index);
}

int SetMealChoice::missing() const { return std::max(0, m_selectCaipNum - int(m_picks.size())); }

void SetMealChoice::merge() {
    // Plain picks of one dish become one line counting them, across groups
    // too; a pick with cooking methods stays a line of its own.
    for (const DishPtr& d : std::as_const(m_picks)) {
        bool taken = false;
        // m_all is searched afresh for each pick, so a second pick also finds the line that the
        // first one has just added.
        for (const DishPtr& l : std::as_const(m_all)) {
            if (l->m_strCaipID() == d->m_strCaipID() && l->m_KouwArray.isEmpty() && d->m_KouwArray.isEmpty()) {
                // select() makes each line with quantity 1, so one more pick adds 1.
                l->m_fQuantity += 1.0f;
                taken = true;
                break;
            }
        }
        if (!taken) m_all << d;
    }
    m_picks.clear();
}

SetMealChoice::Next SetMealChoice::nextSelect() {
    // Tested before merge(), which empties m_picks, so an incomplete group keeps its picks.
    if (missing() > 0) return Next::Missing;
    merge();
    return advance() ? Next::Group : Next::Done;
}

// ---- the summary ---------------------------------------------------------------------

bool SetMealChoice::holds(float count) const {
    return TableOrder::holds(m_set->m_fQuantity * count, componentLines());
}

bool SetMealChoice::changeQuantity(int delta) {
    float count = m_bomQuantity + float(delta);
    // From a count of 1, a delta of -1 gives 0 and is put back to 1.
    if (count <= 0.0f) count = 1.0f;
    // Only an increase is tested against the limits, so lowering the count is never refused.
    if (count > m_bomQuantity && !holds(count)) return false;
    m_bomQuantity = count;
    return true;
}

bool SetMealChoice::setLineQuantity(NSDishClass& line, float quantity) {
    const float was = line.m_fQuantity;
    // Written before the test because holds() reads the quantities from the summary lines
    // themselves; a refusal puts the old value back.
    line.m_fQuantity = quantity;
    if (holds(m_bomQuantity)) return true;
    line.m_fQuantity = was;
    return false;
}

bool SetMealChoice::lineQuantityEditable() const {
    return m_set->GetPrice().isZero();
}

std::shared_ptr<NSATreeClass> SetMealChoice::methodList(const NSDishClass& line) const {
    return CaipFormRules::methodList(line, m_db.get());
}

namespace {

// The methods ticked for a set's dish, named without counts, cost what the
// rule of a line says they cost (each counted one where the method counts).
Money pickedMethodsCost(const NSATreeClass& methods) {
    Money sum;
    for (int i = 1; i < methods.m_length; ++i)
        if (methods.m_uint.value(i) == 1) sum += MenuLine::methodCost(methods.m_state.value(i), QString());
    return sum;
}

} // namespace

void SetMealChoice::addPickedMethods(NSDishClass& line, const NSATreeClass& methods, const DishMenuLookup& menu) {
    for (int i = 1; i < methods.m_length; ++i)
        if (methods.m_uint.value(i) == 1) line.AddKouwID(methods.m_code[i] + u',');
    // The surcharge is assigned, not added, so it reflects just the methods ticked in this list.
    line.m_fPrice2 = pickedMethodsCost(methods);
    line.CreateKouwString(menu);
}

void SetMealChoice::applyMethods(NSDishClass& line, const NSATreeClass& methods, const QString& text) const {
    // Only the methods and the free text are replaced: tastes chosen before stay.
    for (int i = 1; i < methods.m_length; ++i) line.DelKouwID(methods.m_code[i]);
    line.DelKouwID(line.GetKouwDefine(*DishMenuLookup::of(m_db)));
    for (int i = 1; i < methods.m_length; ++i)
        if (methods.m_uint.value(i) == 1) line.AddKouwID(methods.m_code[i] + u',');
    line.m_fPrice2 = pickedMethodsCost(methods);
    line.AddKouwID(text + u',');
    line.CreateKouwString(*DishMenuLookup::of(m_db));
}

void SetMealChoice::markTastes(const NSDishClass& line) const {
    // Only the pointer is const in a const method, so the marks in the shared table do change, and
    // whoever holds tastes() sees them.
    NSATreeClass& kouws = *m_tastes;
    for (int i = 1; i < kouws.m_length; ++i) kouws.m_uint[i] = line.FindKouwID(kouws.m_code[i]) ? 1 : -1;
}

void SetMealChoice::applyTastes(NSDishClass& line, const NSATreeClass& tastes, const QString& text) const {
    NSATreeClass& kouws = *m_tastes;
    // The table takes over the given ticks first, and the loop below then works from its own copy.
    kouws.copy(tastes);
    for (int i = 1; i < kouws.m_length; ++i) {
        // Ticked tastes are added and all others of the table removed; codes outside the table,
        // such as methods, are not touched by this loop.
        if (kouws.m_uint.value(i) == 1) line.AddKouwID(kouws.m_code[i] + u',');
        else line.DelKouwID(kouws.m_code[i]);
    }
    line.DelKouwID(line.GetKouwDefine(*DishMenuLookup::of(m_db)));
    line.AddKouwID(text + u',');
    line.CreateKouwString(*DishMenuLookup::of(m_db));
}

void SetMealChoice::markCommonTastes() {
    // The remembered list is the state before the user edits the ticks, which applyTastesToAll()
    // needs for comparison.
    m_allKouws = TastesForAll::markCommon(*m_tastes, componentLines());
}

void SetMealChoice::applyTastesToAll(const QString& text) {
    const QStringList marked = TastesForAll::marked(*m_tastes);
    // markCommonTastes() has to run before the ticks are edited. If A and B were common and only A
    // is still marked, B can be recognised as unticked and leaves every line.
    for (const DishPtr& l : componentLines())
        TastesForAll::apply(*l, m_allKouws, marked, text, *DishMenuLookup::of(m_db));
}

QList<DishPtr> SetMealChoice::componentLines() const {
    QList<DishPtr> lines;
    for (const DishPtr& l : std::as_const(m_all))
        if (isComponent(*l)) lines << l;
    return lines;
}

const NSDishClass* SetMealChoice::soldOut() const {
    return SoldOutList::of(m_db.get()).refused(*m_set, componentLines());
}

bool SetMealChoice::commit(TableOrder& order) {
    // Tested before the set line is touched, so a refusal here leaves its quantity alone.
    if (!holds(m_bomQuantity)) return false;
    // A set line of quantity 2 with a set count of 3 joins as 6. The product is stored in the line
    // itself, so calling this again would multiply it again.
    m_set->m_fQuantity *= m_bomQuantity;
    // The summary's lines are for one set.
    return order.add(m_set, m_db.get(), componentLines());
}
