/*
 * Changes the lines of one table: it picks dishes, composes sets, edits, takes off, brings back,
 * returns, pastes and imports. A group is a head followed by its members, tied by m_parentpos, so
 * methods that insert or move lines end with RenumberParentPos. Members come in counted for one
 * portion of their head and stand in the table multiplied by the head's quantity; an edit's
 * components are the exception, counted for the line as it stood. Lines taken off wait in
 * m_deleted until bringBack or bringBackAll fetches them or forgetDeleted drops them. Editing goes
 * by isEditable, so a line that may already be on the server stays as it went.
 */
#include "TableOrder.h"

#include "CaipMenuView.h"
#include "DishMenuLookup.h"
#include "MenuLine.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NumberLimits.h"
#include "OrderRow.h"
#include "ReservedLines.h"
#include "SendRoad.h"
#include "ServingType.h"
#include "SetComponents.h"
#include "SoldOutGroups.h"
#include "TastesForAll.h"
#include "TextUtil.h"

#include <algorithm>

// Borrows both the table and the deleted list, so the caller must keep them alive as long as this
// object.
TableOrder::TableOrder(NSDeskClass& desk, QList<DishPtr>& deleted) : m_desk(desk), m_deleted(deleted) {}

// Shares ownership instead, for a caller that cannot promise to outlive the work. Neither pointer
// may be null, as both are dereferenced here. The kept pointers must be declared before m_desk and
// m_deleted, because members are initialised in the order of their declaration.
TableOrder::TableOrder(DeskPtr desk, std::shared_ptr<QList<DishPtr>> deleted)
    : m_keepDesk(std::move(desk)), m_keepDeleted(std::move(deleted)), m_desk(*m_keepDesk),
      m_deleted(*m_keepDeleted) {}

// ---- questions ----------------------------------------------------------------------------

bool TableOrder::asksFirst(const QString& dishId) const {
    for (const DishPtr& d : m_desk.m_DishList)
        if (d && d->isUnsentOf(dishId)) return true;
    return false;
}

QList<DishPtr> TableOrder::membersOf(const NSDishClass& head) const {
    // A line that heads no group gives an empty list, so setQuantity and fits treat it as standing
    // alone.
    return head.isGroupHead() ? m_desk.membersOf(head) : QList<DishPtr>();
}

// ---- picking ------------------------------------------------------------------------------

DishPtr TableOrder::newLine(const CaipPtr& caip, const DishMenuLookup& menu) {
    auto line = std::make_shared<NSDishClass>();
    line->CopyCaip(caip, menu);
    line->m_fQuantity = 1.0f;
    line->m_fQuantity2 = 0.0f;
    SendRoad::newLine(*line);
    return line;
}

bool TableOrder::needsChoice(const NSDishClass& line, const NSCaipClass& caip) {
    // A single entry in m_muNameArray leaves nothing to choose between, so the question starts at
    // two.
    return line.m_iMustzuof != 0 || line.m_strUnits == QStringLiteral("位") ||
           line.m_muNameArray.size() >= 2 || caip.m_bCustom;
}

// Tries the cheapest outcome first: a line taken off comes back, then an equal new line grows by
// one, and only then is a line appended. NoName, SoldOut, OpensSet and NeedsChoice leave the table
// as it was; with NeedsChoice the caller gets the prepared line to finish and add.
TableOrder::AddResult TableOrder::pick(const CaipPtr& caip, const NSCaipDBClass* db, const Rules& rules) {
    if (!caip || caip->m_strName.isEmpty()) return {Added::NoName, nullptr};
    const SoldOutList soldOut = SoldOutList::of(db);
    if (soldOut.isSoldOut(caip->m_strID)) return {Added::SoldOut, nullptr};
    // Comes before the set test, so a set taken off earlier returns with the dishes chosen for it
    // and need not be composed again.
    if (rules.takeBack)
        if (const DishPtr line = bringBack(caip->m_strID, soldOut)) return {Added::TakenBack, line};

    // A portion more on a set's line alone would bill sets whose dishes the
    // kitchen never gets.
    if (caip->m_bisSet) return {Added::OpensSet, nullptr};

    DishPtr line = newLine(caip, *DishMenuLookup::over(db));
    // The place it takes when the dialog appends it.
    line->m_parentpos = int(m_desk.m_DishList.size());
    if (rules.askChoices && needsChoice(*line, *caip)) return {Added::NeedsChoice, line};

    // A set component is priced inside its set: a portion added there would
    // never be charged. A line sent without a confirmation goes again as it
    // went, so the portion is a line of its own.
    for (const DishPtr& d : std::as_const(m_desk.m_DishList)) {
        // A line that cannot hold one more portion is passed over, and the portion goes to the
        // next line that fits or to a new one.
        if (d && d->isUnsentOf(caip->m_strID) && !d->isGroupMember() && d->isEditable() &&
            fits(*d, d->m_fQuantity + 1.0f)) {
            setQuantity(*d, d->m_fQuantity + 1.0f);
            return {Added::Merged, d};
        }
    }
    add(line, db);
    return {Added::Appended, line};
}

// Lowers or takes off the first editable line of the dish that stands outside a group. When there
// is none, the answer says why, and a group member outweighs an unconfirmed line. A custom dish
// goes through remove, which does not put it in m_deleted, so a later pick cannot bring it back
// with its typed price.
TableOrder::Removed TableOrder::unpick(const NSCaipClass& caip, const Rules& rules) {
    // The minus reaches the line the plus made: members and lines waiting
    // for a confirmation are passed over, as adding passes them over.
    DishPtr line;
    bool members = false, unconfirmed = false;
    for (const DishPtr& d : std::as_const(m_desk.m_DishList)) {
        if (!d || !d->isUnsentOf(caip.m_strID)) continue;
        if (d->isGroupMember()) {
            members = true;
            continue;
        }
        if (!d->isEditable()) {
            unconfirmed = true;
            continue;
        }
        line = d;
        break;
    }
    if (!line) return members ? Removed::GroupMember : unconfirmed ? Removed::Unconfirmed : Removed::Nothing;
    // A quantity of 2.5 is lowered to 1.5, while 1 or 0.5 takes the line off, so no line is left
    // at 0 or below.
    if (!rules.wholeLine && line->m_fQuantity > 1.0f) {
        setQuantity(*line, line->m_fQuantity - 1.0f);
        return Removed::Lowered;
    }
    // A custom dish's name and price were typed for this line only.
    if (caip.m_bCustom)
        remove(line);
    else
        takeOff(line);
    return Removed::TakenOff;
}

// ---- composed lines -----------------------------------------------------------------------

void TableOrder::asComponentOf(const NSDishClass& set, NSDishClass& line, const NSCaipDBClass* db) {
    // Ties the line to its set by copying the set's position, so the set's own m_parentpos must be
    // right before this runs. The price comes last and replaces the menu price in the line: once
    // it is "0", a later call finds only "0" to start from.
    line.m_bisExp = true;
    line.m_bisSet = false;
    line.m_parentpos = set.m_parentpos;
    line.m_strPrice = SetComponents::componentPrice(set, line, db);
}

void TableOrder::expandSet(NSDishClass& set, const NSCaipDBClass* db) {
    // A set already expanded is left alone, since composing it again would replace the dishes it
    // holds with those of the set-meal table.
    if (!set.m_bisExp) composeSet(set, SetComponents::fromSetTable(set, db), db);
}

void TableOrder::composeSet(NSDishClass& set, const QList<DishPtr>& components, const NSCaipDBClass* db) {
    set.m_bisSet = set.m_bisExp = true;
    // The set holds the caller's own records here, not copies, and they are no table lines yet.
    // add empties this field and lists the members it is given behind the head.
    set.m_ExDishs = components;
    for (const DishPtr& c : components)
        if (c) asComponentOf(set, *c, db);
}

void TableOrder::joinGroup(NSDishClass& head, NSDishClass& member, bool addOn, const NSCaipDBClass* db) {
    // An add-on line is billed as its own dish; a component inside its set.
    if (addOn) {
        member.m_bisExp = member.m_bAddOn = true;
        member.m_bisSet = false;
        member.m_parentpos = head.m_parentpos;
    } else {
        asComponentOf(head, member, db);
    }
    // Joining ends with a new line, so a number or numbering waiter the member carried is cleared.
    // Only lines that were not sent may come here.
    SendRoad::newLine(member);
}

bool TableOrder::add(const DishPtr& line, const NSCaipDBClass* db, QList<DishPtr> components, QList<DishPtr> addOns) {
    // Every quantity is checked before anything is written, so a refusal leaves the table, the
    // line and its members untouched.
    if (!line || !mayAdd(*line, components, addOns)) return false;
    NSDishClass& head = *line;
    if (!addOns.isEmpty())
        head.m_bisSet = head.m_bAddOn = head.m_bisExp = true;
    else if (!components.isEmpty())
        head.m_bisSet = head.m_bisExp = true;
    SendRoad::newLine(head);
    head.m_ExDishs.clear();
    // The head takes the index it is about to get, and joinGroup copies it to the members. In a
    // table of 5 lines, the head and its members all get 5.
    head.m_parentpos = int(m_desk.m_DishList.size());
    m_desk.m_DishList.append(line);
    for (const QList<DishPtr>* members : {&components, &addOns}) {
        for (const DishPtr& m : *members) {
            if (!m) continue;
            // Members arrive counted for one head: 2 bowls in a set ordered 3 times become 6. The
            // caller's records themselves are multiplied, so the same members must not be passed
            // to add a second time.
            m->m_fQuantity *= head.m_fQuantity;
            joinGroup(head, *m, members == &addOns, db);
            m_desk.m_DishList.append(m);
        }
    }
    m_desk.RenumberParentPos();
    return true;
}

// Gives an editor records of its own, so a cancelled edit leaves the table unchanged. The
// components of a set travel in m_ExDishs at their quantity for the whole line, which is the count
// holdsEdit, editNotOnMenu and modify expect back. Plain lines, add-on heads and lines outside the
// table are copied without members.
DishPtr TableOrder::copyForEditing(const DishPtr& line, const NSCaipDBClass* db) const {
    if (!line) return nullptr;
    DishPtr copy = NSDishClass::initWithDish(*line);
    if (!line->m_bisSet || line->m_bAddOn || !m_desk.m_DishList.contains(line)) return copy;
    QList<DishPtr> components;
    for (const DishPtr& m : m_desk.membersOf(*line))
        components << NSDishClass::initWithDish(*m);
    // A set that stands in the table unexpanded gets its dishes from the set-meal table, counted
    // for one set, and is scaled here to match members read from the table. One already expanded
    // but without members stays empty.
    if (components.isEmpty() && !line->m_bisExp) {
        components = SetComponents::fromSetTable(*line, db);
        for (const DishPtr& c : std::as_const(components)) {
            c->m_fQuantity *= line->m_fQuantity;
            asComponentOf(*line, *c, db);
        }
    }
    copy->m_bisExp = true;
    copy->m_ExDishs = components;
    return copy;
}

bool TableOrder::holdsEdit(const NSDishClass& line, const NSDishClass& edited, const QList<DishPtr>& components,
                           const QList<DishPtr>& addOns) {
    // A member keeps its group: only its own quantity changes.
    if (line.isGroupMember()) return holds(edited.m_fQuantity);
    // Components come counted for the line's old quantity, add-ons for one portion. When a line of
    // 2 goes to 3, a component at 4 is checked as 6 and an add-on at 1 as 3, the numbers modify
    // will write.
    return holds(edited.m_fQuantity, components, portionsOf(line.m_fQuantity)) && holds(edited.m_fQuantity, addOns);
}

// Writes an edit into the existing record, so everyone holding the line sees the change, and then
// rebuilds its group. All refusals come first, before the line or its members change. Old members
// that the edit no longer names leave the table without going to m_deleted.
bool TableOrder::modify(const DishPtr& line, const NSDishClass& edited, QList<DishPtr> components,
                        QList<DishPtr> addOns, const NSCaipDBClass* db) {
    if (!line || !m_desk.m_DishList.contains(line) || !line->isEditable() ||
        !holdsEdit(*line, edited, components, addOns))
        return false;
    NSDishClass& l = *line;
    // What only this class changes stays as the table has it.
    const struct {
        QString uid, numberedBy;
        int parent;
        bool set, exp, addOn, ticked;
        float quantity;
    } was{l.m_struid, l.m_strUserID, l.m_parentpos, l.m_bisSet,
          l.m_bisExp, l.m_bAddOn,    l.m_bisChoose, l.m_fQuantity};
    // Read before CopyDish, while the line still has the flags and position by which the table
    // finds its members.
    const QList<DishPtr> oldMembers = membersOf(l);

    l.CopyDish(edited);
    l.m_ExDishs.clear();
    // Must stand between CopyDish and the lines below: it clears the number and waiter that came
    // with the edited copy, and the saved ones are then put back.
    SendRoad::newLine(l);
    l.m_struid = was.uid;
    l.m_strUserID = was.numberedBy;
    l.m_parentpos = was.parent;
    l.m_bisSet = was.set;
    l.m_bisExp = was.exp;
    l.m_bAddOn = was.addOn;
    l.m_bisChoose = was.ticked;

    // A member keeps its place in the list, and the components and add-ons passed in are ignored.
    // Joining it again restores the group's price over the one CopyDish brought.
    if (l.isGroupMember()) {
        // A dish of a set stays in its set at the set's price for it, whatever unit it took.
        if (const DishPtr head = m_desk.headOf(l)) joinGroup(*head, l, l.m_bAddOn && head->m_bAddOn, db);
        return true;
    }

    for (const DishPtr& m : oldMembers)
        m_desk.m_DishList.removeOne(m);
    // A member the edit kept stays the same record (its tick with it).
    QList<DishPtr> unused = oldMembers;
    // Pairs each new component with the first unused old member of the same dish, and the old
    // record takes over its contents. takeAt uses up each old record once, so a dish chosen twice
    // keeps two separate lines.
    for (DishPtr& c : components) {
        for (qsizetype u = 0; c && u < unused.size(); ++u) {
            if (unused[u]->m_strCaipID() != c->m_strCaipID()) continue;
            unused[u]->CopyDish(*c);
            c = unused.takeAt(u);
            break;
        }
    }
    if (!addOns.isEmpty())
        l.m_bisSet = l.m_bAddOn = l.m_bisExp = true;
    else if (!components.isEmpty())
        l.m_bisSet = l.m_bisExp = true;
    // Each member is put straight behind the line, so the last stands first.
    const qsizetype k = m_desk.m_DishList.indexOf(line);
    l.m_parentpos = int(k);
    // Inserting at k + 1 pushes earlier ones back: components A and B followed by an add-on X end
    // up as line, X, B, A.
    for (const DishPtr& c : components) {
        if (!c) continue;
        // Divided by the old count and multiplied by the new one: 4 for 2 sets becomes 6 for 3.
        // The saved quantity is needed because l already holds the new one.
        c->m_fQuantity = c->m_fQuantity / portionsOf(was.quantity) * l.m_fQuantity;
        joinGroup(l, *c, false, db);
        m_desk.m_DishList.insert(k + 1, c);
    }
    for (const DishPtr& a : addOns) {
        if (!a) continue;
        a->m_fQuantity *= l.m_fQuantity;
        joinGroup(l, *a, true, db);
        m_desk.m_DishList.insert(k + 1, a);
    }
    m_desk.RenumberParentPos();
    return true;
}

// ---- what the menu makes a line -----------------------------------------------------------

namespace {

// A member as the menu check sees it. Quantity and price stand beside the line because they are
// the ones it would be sent with, while the line may still be counted for one portion and hold its
// menu price.
struct Member {
    const NSDishClass* line;
    MenuLine::Kind kind;
    double qty;
    QString price;
};

// The menu's words against the head and members as they would be sent.
QString menuFault(const NSCaipDBClass* db, PortionFactors factors, const NSDishClass& head, MenuLine::Kind headKind,
                  double headQty, const QList<Member>& members) {
    // An empty answer means no fault was found. A dish that no menu holds cannot be judged: a head
    // like that ends the check here, and such a member is skipped below.
    if (!db || !db->GetCaipFromAnyMenu(head.m_strCaipID())) return QString();
    const CaipMenuView menu(*db, factors.medium, factors.large);
    int addOnLines = 0;
    for (const Member& m : members)
        if (m.kind == MenuLine::Kind::AddOn && m.qty > 0) ++addOnLines;
    MenuLine::Line h = OrderRow::forRule(head, headKind);
    // The rule's line is filled from the record and then given the quantity planned for it, which
    // the record may not hold yet.
    h.qty = headQty;
    h.addOnLines = addOnLines;
    if (!MenuLine::isMember(headKind)) {
        if (const auto fault = MenuLine::check(menu, h)) return MenuLine::text(*fault, head.m_strCaipName);
    }
    const MenuLine::Head under{head.m_strCaipID(), headKind, head.m_strPrice, headQty};
    QList<MenuLine::Line> components;
    for (const Member& m : members) {
        if (!m.line || !db->GetCaipFromAnyMenu(m.line->m_strCaipID())) continue;
        MenuLine::Line l = OrderRow::forRule(*m.line, m.kind);
        l.qty = m.qty;
        l.price = m.price;
        if (const auto fault = MenuLine::check(menu, l, &under)) return MenuLine::text(*fault, m.line->m_strCaipName);
        if (m.kind == MenuLine::Kind::Component) components << l;
    }
    // The set as a whole is judged last, when each line has passed alone. Only components take
    // part; add-ons are judged one by one above.
    if (const auto fault = MenuLine::checkSet(menu, under, components)) return fault->fault.why;
    return QString();
}

// Add-ons outweigh components, as in add, where a line given both is flagged as an add-on head.
MenuLine::Kind headKindOf(const NSDishClass& line, const QList<DishPtr>& components, const QList<DishPtr>& addOns) {
    if (!addOns.isEmpty()) return MenuLine::Kind::AddOnHead;
    if (!components.isEmpty() || line.m_bisSet) return line.m_bAddOn ? MenuLine::Kind::AddOnHead : MenuLine::Kind::Set;
    return MenuLine::Kind::Plain;
}

} // namespace

// Works out the quantities and component prices that add would write, without changing a record,
// so a fault can be shown before the line joins the table. A component at 2 under a line of 3 is
// judged as 6.
QString TableOrder::notOnMenu(const NSDishClass& line, const QList<DishPtr>& components, const QList<DishPtr>& addOns,
                              const NSCaipDBClass* db, PortionFactors factors) {
    const MenuLine::Kind kind = headKindOf(line, components, addOns);
    QList<Member> members;
    for (const DishPtr& c : components)
        if (c)
            members << Member{c.get(), MenuLine::Kind::Component, double(c->m_fQuantity * line.m_fQuantity),
                              SetComponents::componentPrice(line, *c, db)};
    for (const DishPtr& a : addOns)
        if (a) members << Member{a.get(), MenuLine::Kind::AddOn, double(a->m_fQuantity * line.m_fQuantity), a->m_strPrice};
    return menuFault(db, factors, line, kind, line.m_fQuantity, members);
}

QString TableOrder::editNotOnMenu(const DishPtr& line, const NSDishClass& edited, const QList<DishPtr>& components,
                                  const QList<DishPtr>& addOns, const NSCaipDBClass* db,
                                  PortionFactors factors) const {
    if (!line) return QString();
    if (line->isGroupMember()) {
        // A member keeps its group and its group's price for it.
        const DishPtr head = m_desk.headOf(*line);
        if (!head) return QString();
        const bool addOn = line->m_bAddOn && head->m_bAddOn;
        const QString price = addOn ? edited.m_strPrice : SetComponents::componentPrice(*head, edited, db);
        QList<Member> members;
        for (const DishPtr& m : m_desk.membersOf(*head)) {
            // The whole group is judged with the edited copy standing in for the line, since a
            // change to one dish can break the rule of its set. The quantities are table
            // quantities already, so nothing is scaled; whether a member is an add-on is read from
            // the table's line, not from the copy.
            const NSDishClass& now = m == line ? edited : *m;
            members << Member{&now, m->m_bAddOn && head->m_bAddOn ? MenuLine::Kind::AddOn : MenuLine::Kind::Component,
                              double(now.m_fQuantity), m == line ? price : m->m_strPrice};
        }
        return menuFault(db, factors, *head, head->m_bAddOn ? MenuLine::Kind::AddOnHead : MenuLine::Kind::Set,
                         head->m_fQuantity, members);
    }
    // Here the edit replaces the whole group, so the components are scaled from the line's old
    // quantity to the edited one, just as modify does it.
    const MenuLine::Kind kind = headKindOf(*line, components, addOns);
    QList<Member> members;
    for (const DishPtr& c : components)
        if (c)
            members << Member{c.get(), MenuLine::Kind::Component,
                              double(c->m_fQuantity / portionsOf(line->m_fQuantity) * edited.m_fQuantity),
                              SetComponents::componentPrice(edited, *c, db)};
    for (const DishPtr& a : addOns)
        if (a)
            members << Member{a.get(), MenuLine::Kind::AddOn, double(a->m_fQuantity * edited.m_fQuantity), a->m_strPrice};
    return menuFault(db, factors, edited, kind, edited.m_fQuantity, members);
}

// ---- portions -----------------------------------------------------------------------------

void TableOrder::setQuantity(NSDishClass& line, float quantity) {
    // Members keep their ratio to the head: with 2 sets and a dish at 6, going to 3 sets makes it
    // 9. The old quantity is kept because it is the divisor; from 0 there is no ratio, and only
    // the line itself changes.
    const float was = line.m_fQuantity;
    if (was != 0.0f)
        for (const DishPtr& m : membersOf(line))
            m->m_fQuantity = m->m_fQuantity / was * quantity;
    line.m_fQuantity = quantity;
}

// `per` is the number of portions the members' quantities are counted for. With `per` 2 and a
// quantity of 3, a member at 6 is tested as 9; with `per` 0 it is tested as it stands. One member
// outside the limit refuses the whole.
bool TableOrder::holds(float quantity, const QList<DishPtr>& members, float per) {
    constexpr auto kQuantity = NumberLimits::Kind::Quantity;
    if (!NumberLimits::holds(quantity, kQuantity)) return false;
    for (const DishPtr& m : members) {
        // The product as the float the line will hold, which is what is sent.
        if (m && !NumberLimits::holds(per != 0.0f ? m->m_fQuantity / per * quantity : m->m_fQuantity, kQuantity))
            return false;
    }
    return true;
}

bool TableOrder::mayAdd(const NSDishClass& line, const QList<DishPtr>& components, const QList<DishPtr>& addOns) {
    return holds(line.m_fQuantity, components) && holds(line.m_fQuantity, addOns);
}

bool TableOrder::fits(const NSDishClass& line, float quantity) const {
    // setQuantity leaves the members of a line at 0 as they are.
    return holds(quantity, membersOf(line), line.m_fQuantity);
}

// The limit is tested for the members as well, so a set stops growing when one of its dishes
// reaches the limit first.
bool TableOrder::addPortion(const DishPtr& line) {
    // A member's portions follow its head; the server refuses what no keypad takes.
    if (!line || !line->isEditable() || line->isGroupMember() || !fits(*line, line->m_fQuantity + 1.0f))
        return false;
    setQuantity(*line, line->m_fQuantity + 1.0f);
    return true;
}

bool TableOrder::removePortion(const DishPtr& line) {
    // The last portion does not go this way: 1.5 becomes 0.5, but 1 is refused, and taking the
    // line off is left to takeOff or remove.
    if (!line || !line->isEditable() || line->isGroupMember() || line->m_fQuantity - 1.0f <= 0.0f)
        return false;
    setQuantity(*line, line->m_fQuantity - 1.0f);
    return true;
}

// Writes the weight directly and not through setQuantity, so members are not scaled by it.
// Clearing m_iVarQty ends the wait for a weight that orderAnew sets for such dishes.
void TableOrder::weighed(const DishPtr& line, float quantity) {
    if (!line || !m_desk.m_DishList.contains(line)) return;
    line->m_fQuantity = quantity;
    line->m_iVarQty = 0;
}

// ---- taking off, bringing back, deleting -----------------------------------------------------

QList<DishPtr> TableOrder::takeOff(const DishPtr& line) {
    const QList<DishPtr> taken = m_desk.RemoveDish(line);
    // The lines removed together are stored together, because bringBack looks for a head's members
    // straight behind it.
    m_deleted.append(taken);
    return taken;
}

// Brings back the first stored group of the dish that can still be ordered. A group holding a
// sold-out dish stays in m_deleted, and the search goes on to a later one of the same dish.
DishPtr TableOrder::bringBack(const QString& dishId, const SoldOutList& soldOut) {
    for (qsizetype i = 0; i < m_deleted.size(); ++i) {
        const DishPtr d = m_deleted[i];
        // A member comes back only with its head.
        if (!d || d->m_strCaipID() != dishId || d->isGroupMember()) continue;
        // `end` is one past the group: a head at 3 with two members gives 6, so mid and remove
        // both take 3 lines.
        qsizetype end = i + 1;
        if (d->isGroupHead())
            while (end < m_deleted.size() && m_deleted[end] && m_deleted[end]->isMemberOf(*d))
                ++end;
        if (soldOut.refused(m_deleted.mid(i, end - i))) continue;
        m_desk.m_DishList.append(m_deleted.mid(i, end - i));
        m_deleted.remove(i, end - i);
        // The group still carries the positions it had when it was taken off, so its links are
        // counted anew.
        m_desk.RenumberParentPos();
        return d;
    }
    return nullptr;
}

void TableOrder::bringBackAll(const SoldOutList& soldOut, QStringList* soldOutNames) {
    // takeOrderable shortens m_deleted itself: what it answers goes back to the table, and groups
    // with a sold-out dish wait there for another try.
    m_desk.m_DishList.append(soldOut.takeOrderable(m_deleted, soldOutNames));
    m_desk.RenumberParentPos();
}

bool TableOrder::remove(const DishPtr& line) {
    return !m_desk.RemoveDish(line).isEmpty();
}

// Removes the ticked new lines for good; m_deleted is emptied first, so nothing taken off earlier
// can come back afterwards.
void TableOrder::removeTicked() {
    forgetDeleted();
    QList<DishPtr>& lines = m_desk.m_DishList;
    // A removed head takes its unsent members along, ticked or not.
    int head = -1;
    for (qsizetype i = 0; i < lines.size();) {
        const DishPtr l = lines[i];
        // A member is recognised by the position its head had. A ticked head at 2 takes along the
        // new lines whose m_parentpos is 2. This works because nothing is renumbered until the
        // loop is over, even though indexes shift as lines go.
        const bool goes = l && l->m_iState == NSDishClass::kStateNew &&
                          (l->m_bisChoose || (head >= 0 && l->m_parentpos == head));
        if (!goes) {
            ++i;
            continue;
        }
        lines.removeAt(i);
        if (l->isGroupHead())
            head = l->m_parentpos;
        else if (!l->m_bisExp)
            head = -1;
    }
    m_desk.RenumberParentPos();
}

void TableOrder::removeNewAtEnd() {
    forgetDeleted();
    QList<DishPtr>& lines = m_desk.m_DishList;
    // Stops at the first line from the end that is not new, so new lines standing before a sent
    // one stay. The lines that remain keep their indexes, and no renumbering is needed.
    while (!lines.isEmpty() && lines.last() && lines.last()->m_iState == NSDishClass::kStateNew)
        lines.removeLast();
}

void TableOrder::forgetDeleted() {
    m_deleted.clear();
}

// ---- every new line at once -----------------------------------------------------------------

QStringList TableOrder::layTastes(const QStringList& common, const QStringList& marked, const QString& typed,
                                  const DishMenuLookup& menu, std::optional<QString>* freeWords) {
    // Collects the names of new lines that already have a number and so cannot take the tastes;
    // the caller can tell the waiter. `freeWords` ends up with the words of the last line changed,
    // and keeps its value when no line was.
    QStringList left;
    for (const DishPtr& l : std::as_const(m_desk.m_DishList)) {
        if (!l || l->m_iState != NSDishClass::kStateNew) continue;
        if (!l->isEditable()) {
            left << l->m_strCaipName;
            continue;
        }
        const QString words = TastesForAll::apply(*l, common, marked, typed, menu);
        if (freeWords) *freeWords = words;
    }
    return left;
}

QStringList TableOrder::setServingType(int type) {
    QStringList left;
    for (const DishPtr& l : std::as_const(m_desk.m_DishList)) {
        // Lines at 0 or below order nothing, so they are neither changed nor named among those
        // left.
        if (!l || l->m_iState != NSDishClass::kStateNew || l->m_fQuantity <= 0.0f) continue;
        if (l->isEditable())
            l->m_iType = type;
        else
            left << l->m_strCaipName;
    }
    return left;
}

bool TableOrder::cycleServingType(const DishPtr& line) {
    if (!line || !line->isEditable()) return false;
    // Goes round 0, 1, 4 and back to 0. Any other value stays as it is, and the answer is still
    // true.
    if (line->m_iType == 0)
        line->m_iType = 1;
    else if (line->m_iType == 1)
        line->m_iType = 4;
    else if (line->m_iType == 4)
        line->m_iType = 0;
    return true;
}

// ---- returns and gifts ----------------------------------------------------------------------

TableOrder::Return TableOrder::returnOf(const DishPtr& line, float quantity, const QString& reason) const {
    Return r;
    if (!line) return r;
    r.line = NSDishClass::initWithDish(*line);
    SendRoad::newReturn(*r.line);
    r.line->m_fReturnedFrom = line->m_fQuantity;
    r.line->m_fQuantity = -quantity;
    r.line->m_strRemark = reason;
    // A member goes alone; the add-ons of a dish go with it by its share.
    if (line->m_bisExp || line->m_fQuantity == 0.0f) return r;
    for (const DishPtr& a : std::as_const(m_desk.m_DishList)) {
        // Takes the add-on lines that share the dish's position and leaves out the head itself,
        // which is flagged as a set.
        if (!a || a == line || !a->m_bAddOn || a->m_bisSet || a->m_parentpos != line->m_parentpos) continue;
        const QString uid = a->m_struid;
        DishPtr copy = NSDishClass::initWithDish(*a);
        SendRoad::newReturn(*copy);
        copy->m_fReturnedFrom = a->m_fQuantity;
        // The add-on shrinks in proportion: returning 1 of 4 dishes with 8 add-ons gives 8 * (-1 /
        // 4) = -2.
        copy->m_fQuantity = a->m_fQuantity * (-quantity / line->m_fQuantity);
        copy->m_strRemark = reason;
        // The add-on's own number: the server books its return once under it.
        if (!uid.isEmpty()) copy->m_struid = uid;
        r.addOns << copy;
    }
    return r;
}

bool TableOrder::mayReturn(const NSDishClass& line, float quantity) const {
    // The return must fit both the line's own quantity and what GetDelDishQty answers for it. The
    // small tolerance lets a full return pass when float rounding leaves the difference just below
    // 0.
    return line.m_fQuantity - quantity >= 0.0f && quantity > 0.0f &&
           double(m_desk.GetDelDishQty(line)) - double(quantity) >= -0.000001;
}

bool TableOrder::isSpent(const NSDishClass& line) {
    // A pending line is not spent whatever its quantity, so a return waiting to go with -2 is not
    // taken for one.
    return !SendRoad::isPending(line) && (line.m_iState == NSDishClass::kStateVoid || line.m_fQuantity <= 0.0f);
}

QList<DishPtr> TableOrder::besideReturns() const {
    QList<DishPtr> lines;
    for (const DishPtr& l : m_desk.m_DishList)
        if (l && l->m_iState == NSDishClass::kStateNew) lines << l;
    return lines;
}

QList<DishPtr> TableOrder::toGive() const {
    QList<DishPtr> lines;
    for (const DishPtr& l : m_desk.m_DishList)
        if (l && l->m_bisChoose && !SendRoad::isPending(*l) && l->m_iState != 0 && l->m_fQuantity > 0.0f)
            lines << l;
    return lines;
}

// ---- lines from elsewhere -------------------------------------------------------------------

QList<DishPtr> TableOrder::copies() const {
    const QList<DishPtr>& lines = m_desk.m_DishList;
    // With at least one tick only ticked lines are copied, otherwise all of them. A head brings
    // its members even if they are not ticked, and the contains tests keep a member from being
    // listed again when the loop reaches it. Members stand straight behind their head, as groupsOf
    // needs them.
    const bool ticked = m_desk.GetChooseQuantity() > 0;
    QList<DishPtr> out;
    for (const DishPtr& l : lines) {
        // A return waiting to go orders nothing.
        if (!l || l->m_fQuantity <= 0.0f || (ticked && !l->m_bisChoose) || out.contains(l)) continue;
        out << l;
        if (!l->isGroupHead()) continue;
        for (const DishPtr& m : m_desk.membersOf(*l))
            if (m->m_fQuantity > 0.0f && !out.contains(m)) out << m;
    }
    return out;
}

namespace {

void noteOnce(QStringList& names, const QString& name) {
    if (!names.contains(name)) names << name;
}

// `lines` as a table lists them, cut into groups: a head with the members
// that follow it, any other line alone.
QList<QList<DishPtr>> groupsOf(const QList<DishPtr>& lines) {
    QList<QList<DishPtr>> groups;
    for (qsizetype i = 0; i < lines.size();) {
        qsizetype end = i + 1;
        if (lines[i] && lines[i]->isGroupHead())
            while (end < lines.size() && lines[end] && lines[end]->isMemberOf(*lines[i]))
                ++end;
        groups << lines.mid(i, end - i);
        i = end;
    }
    return groups;
}

// Expects a group without null lines, which paste filters out first. A second quantity of 0 means
// that there is none, so it is not tested.
bool heldByKeypads(const QList<DishPtr>& group) {
    constexpr auto kQuantity = NumberLimits::Kind::Quantity;
    return std::all_of(group.cbegin(), group.cend(), [](const DishPtr& l) {
        return NumberLimits::holds(l->m_fQuantity, kQuantity) &&
               (l->m_fQuantity2 == 0.0f || NumberLimits::holds(l->m_fQuantity2, kQuantity));
    });
}

} // namespace

// Turns a copied line into one ordered now, at today's price. Ticks, stored identifiers and held
// components from the old table are cleared. A dish that no menu holds keeps the price it was
// copied with.
void TableOrder::orderAnew(NSDishClass& line, const NSCaipDBClass* db, PortionFactors factors) {
    SendRoad::newLine(line);
    line.m_bisChoose = false;
    line.m_strXfmxID = QString("");
    line.m_strStoredUid = QString("");
    line.m_ExDishs.clear();
    line.m_iType = ServingType::forNewLine(line.m_iType);
    const CaipPtr caip = db ? db->GetCaipFromAnyMenu(line.m_strCaipID()) : nullptr;
    if (!caip || caip->m_strID.isEmpty()) return;
    // Weighed for the table it came from: this one's is weighed anew.
    line.m_iVarQty = caip->m_bVarQty != 0 ? 1 : 0;
    // A market price or a custom dish's price was typed for the line.
    if (caip->m_bCustom || caip->m_iPrice == 1) return;
    NSDishClass menu;
    menu.CopyCaip(caip, *DishMenuLookup::over(db));
    line.m_muNameArray = menu.m_muNameArray;
    line.m_muPriceArray = menu.m_muPriceArray;
    // A line in the dish's basic unit takes the menu price, and another unit is priced through
    // unitPrice. If that finds no price, the copied one stays.
    if (line.m_strUnits.isEmpty() || line.m_strUnits == caip->m_strDanw)
        line.m_strPrice = TextUtil::nonNull(caip->m_strPrice);
    else if (const auto price = line.unitPrice(line.m_strUnits, caip.get(), factors.medium, factors.large))
        line.m_strPrice = *price;
}

// Takes the copies group by group, and one obstacle leaves the whole group out, with its name
// noted in the matching list. The lines passed in are not changed.
TableOrder::LeftOut TableOrder::paste(const QList<DishPtr>& copies, const QString& waiterId,
                                      const QString& waiterName, const NSCaipDBClass* db, PortionFactors factors) {
    LeftOut out;
    const SoldOutList soldOut = SoldOutList::of(db);
    for (const QList<DishPtr>& copied : groupsOf(copies)) {
        const DishPtr first = copied.first();
        QList<DishPtr> group;
        for (const DishPtr& l : copied)
            if (l && l->m_fQuantity > 0.0f) group << l;
        // When the head was dropped for its quantity, the members that remain have nothing to
        // stand under, so the group is skipped without a note.
        if (group.isEmpty() || group.first() != first) continue;
        // A set's dish is priced inside its set, an add-on billed under its
        // dish: alone, neither is what the menu orders.
        if (first->isGroupMember()) {
            noteOnce(out.alone, first->m_strCaipName);
            continue;
        }
        // A single sold-out dish keeps its whole group out, so a set does not arrive with a dish
        // missing.
        const QStringList sold = SoldOutGroups::take(soldOut.groupLines(group)).soldOut;
        if (!sold.isEmpty()) {
            for (const QString& name : sold) noteOnce(out.soldOut, name);
            continue;
        }
        if (!heldByKeypads(group)) {
            noteOnce(out.beyondLimits, first->m_strCaipName);
            continue;
        }
        // Every dish of the set returned: the set alone orders nothing.
        const CaipPtr caip = db ? db->GetCaipFromAnyMenu(first->m_strCaipID()) : nullptr;
        // The search starts behind the head and passes over add-ons, so a set left with add-ons
        // alone counts as empty.
        if (caip && SetComponents::comesWithDishes(*caip, db) &&
            std::none_of(group.cbegin() + 1, group.cend(), [](const DishPtr& m) { return !m->m_bAddOn; })) {
            noteOnce(out.emptySets, first->m_strCaipName);
            continue;
        }
        DishPtr head;
        for (const DishPtr& source : group) {
            // A line of its own: the source table, still held when it is an
            // offline one, keeps its lines as they are.
            DishPtr line = NSDishClass::initWithDish(*source);
            // A line sent before belongs to whoever pastes it now, and its old time is cleared; a
            // line still new keeps its waiter and time.
            if (source->m_iState != NSDishClass::kStateNew) {
                line->m_strWaiterID = waiterId;
                line->m_strWaiterName = waiterName;
                line->m_strTime = QString("");
            }
            // Must come before the component's price is set, because it puts the menu price back.
            // The head goes first through the loop, so its own price is already today's when
            // componentPrice asks whether the set is charged whole.
            orderAnew(*line, db, factors);
            if (!head)
                head = line;
            else
                line->m_strPrice = SetComponents::componentPrice(*head, *line, db);
            m_desk.m_DishList.append(line);
        }
    }
    m_desk.RenumberParentPos();
    return out;
}

// Puts the reservation's own records, not copies, behind the table's lines, links them, and then
// takes the groups with a sold-out dish out again.
TableOrder::LeftOut TableOrder::importReserved(const QList<DishPtr>& lines, const NSCaipDBClass* db,
                                              const SoldOutList& soldOut) {
    // The reservation's links count from its own first line.
    const int base = int(m_desk.m_DishList.size());
    for (const DishPtr& line : lines) {
        if (!line) continue;
        // The reservation row's uid text is the dish id, not a line number of
        // this tablet: the line is numbered when it is sent.
        SendRoad::newLine(*line);
        line->m_bisChoose = false;
        line->m_iType = ReservedLines::servingType(line->m_iType);
        if (line->m_parentpos >= 0) line->m_parentpos += base;
        m_desk.m_DishList.append(line);
    }
    m_desk.RenumberParentPos();
    for (qsizetype i = base; i < m_desk.m_DishList.size(); ++i) {
        const DishPtr& line = m_desk.m_DishList[i];
        if (!line || !line->isGroupMember()) continue;
        const int head = line->m_parentpos;
        // The head must come from the same import and stand before its member; otherwise the line
        // is not joined, so it cannot end up in a group the table already had.
        if (head < base || head >= i || !m_desk.m_DishList[head]) continue;
        // A dish that takes add-ons heads add-on lines; a set heads its components.
        joinGroup(*m_desk.m_DishList[head], *line, m_desk.m_DishList[head]->m_bAddOn, db);
    }
    // A set or dish holding a dish sold out today stays out whole.
    LeftOut out;
    // The groups are judged after joining, when heads and members can be told by their flags. The
    // imported part is cut off and only the kept lines go back; the indexes count within `added`,
    // not within the table.
    const QList<DishPtr> added = m_desk.m_DishList.mid(base);
    m_desk.m_DishList.resize(base);
    const SoldOutGroups::Outcome taken = SoldOutGroups::take(soldOut.groupLines(added));
    for (const int k : taken.kept) m_desk.m_DishList << added[k];
    for (const QString& name : taken.soldOut) noteOnce(out.soldOut, name);
    m_desk.RenumberParentPos();
    return out;
}

void TableOrder::moveTo(NSDeskClass& target) {
    // Moving a table onto itself would append its lines and then clear them all.
    if (&target == &m_desk) return;
    target.m_DishList.append(m_desk.m_DishList);
    m_desk.m_DishList.clear();
    // The moved lines still carry positions from the old table, which mean other lines here.
    // m_deleted is not moved and stays with this order.
    target.RenumberParentPos();
}
