/*
 * Totals one table's order lines, tells unsent orders from unsent returns, and reorders, removes
 * or copies lines. Groups are recognised by adjacency while lines are moved, and only afterwards
 * does RenumberParentPos write the indexes that headOf relies on, so code that changes m_DishList
 * directly must renumber before it asks for a head. Both removal calls run through removeGroupsIf,
 * and OrderDish moves whole groups. The money and count rules live in OrderTotal; this code only
 * hands it the lines.
 */
#include "NSDeskClass.h"

#include "DeskStates.h"
#include "MenuPrice.h"
#include "NSDishClass.h"
#include "OrderTotal.h"
#include "SendRoad.h"
#include "TextUtil.h"

#include <algorithm>

NSDeskClass::NSDeskClass() {
    m_kongjmc = m_strDeskID = m_strDeskName = m_strDeskState = m_strConsumeID = m_strWaiterID = m_strResName =
        m_strBeginTime = m_strKongjID = m_strZTBZ = QStringLiteral("");
}

// The area name, m_strResName, m_bSale and m_iCaipCount keep their values too, so the count is
// that of the former list until GetAllDishPrice runs again.
void NSDeskClass::Init() {
    m_bOffLine = false;
    m_iRes = m_iClientNum = m_iDeskConfirm = 0;
    m_strBeginTime = m_strConsumeID = m_strDeskID = m_strDeskName = m_strKongjID = m_strWaiterID =
        m_strLinesBill = QStringLiteral("");
    m_bBillRead = false;
    m_namedFate = {};
    m_departed.reset();
    m_strDeskState = DeskState::kFree;
    m_DishList.clear();
}

OrderTotal::Sum NSDeskClass::sumOf(const QList<DishPtr>& lines) {
    QList<OrderTotal::Line> read;
    read.reserve(lines.size());
    for (const DishPtr& p : lines)
        if (p) read.append(p->totalLine());
    return OrderTotal::sum(read);
}

bool NSDeskClass::billLeavesOutUnpriced() const {
    return std::any_of(m_DishList.cbegin(), m_DishList.cend(), [](const DishPtr& d) {
        // Unsent lines, voided lines and returns do not count here, even without a price.
        return d && !SendRoad::isPending(*d) && d->m_iState != NSDishClass::kStateVoid && d->m_fQuantity > 0.0f &&
               d->awaitsPrice();
    });
}

Money NSDeskClass::GetAllDishPrice() {
    const OrderTotal::Sum sum = sumOf(m_DishList);
    // The count follows the lines even while a typed total stands in for the sum.
    m_iCaipCount = sum.count;
    // With lines worth 62.00, a typed total of 50.00 answers 50.00, while a typed total of 0
    // answers 62.00.
    return m_strAllDishPrice > Money() ? m_strAllDishPrice : sum.total;
}

bool NSDeskClass::HaveAddDish() const {
    return std::any_of(m_DishList.cbegin(), m_DishList.cend(), [](const DishPtr& d) {
        // A pending line with quantity 0 is neither an order here nor a return in HaveDelDish.
        return d && SendRoad::isPending(*d) &&
               d->m_fQuantity > 0.0f;
    });
}

bool NSDeskClass::HaveDelDish() const {
    return std::any_of(m_DishList.cbegin(), m_DishList.cend(), [](const DishPtr& d) {
        return d && SendRoad::isPending(*d) &&
               d->m_fQuantity < 0.0f;
    });
}

// Returns are lines with a negative quantity, so a plain sum gives the remainder: 3 ordered and -1
// returned leave 2.
float NSDeskClass::GetDelDishQty(const NSDishClass& line) const {
    float sum = 0.0f;
    for (const DishPtr& d : m_DishList)
        if (d && d->sameOrigin(line)) sum += d->m_fQuantity;
    return sum;
}

// The margin keeps a tiny float remainder, left after everything was returned, from passing as a
// dish.
bool NSDeskClass::HasDishRemain(const NSDishClass& line) const { return double(GetDelDishQty(line)) > 0.001; }

void NSDeskClass::OrderDish() {
    // A head moves with its members, by the head's state, so a set never
    // loses its components to the line that happens to precede them.
    QList<QList<DishPtr>> units;
    bool inGroup = false;
    for (const DishPtr& d : std::as_const(m_DishList)) {
        // A member with no head before it becomes a unit of its own and is sorted by its own
        // state.
        if (inGroup && d && d->isGroupMember()) {
            units.last().append(d);
            continue;
        }
        units.append({d});
        inGroup = d && d->isGroupHead();
    }
    // The partition must be stable to keep the former order on both sides. A new set A with
    // members a1 and a2 followed by a sent line B becomes B, A, a1, a2.
    std::stable_partition(units.begin(), units.end(), [](const QList<DishPtr>& u) {
        return !u.first() || u.first()->m_iState != NSDishClass::kStateNew;
    });
    m_DishList.clear();
    for (const QList<DishPtr>& u : std::as_const(units)) m_DishList.append(u);
    RenumberParentPos();
}

void NSDeskClass::RenumberParentPos() {
    int head = -1;
    for (qsizetype i = 0; i < m_DishList.size(); ++i) {
        NSDishClass* d = m_DishList[i].get();
        if (!d) continue;
        if (d->isGroupHead()) {
            d->m_parentpos = head = int(i);
        } else if (d->isGroupMember()) {
            // A member that follows no head keeps the link it had. A plain line, a head, two
            // members and a plain line get 0, 1, 1, 1, 4.
            if (head != -1) d->m_parentpos = head;
        } else {
            d->m_parentpos = int(i);
            head = -1;
        }
    }
}

template <typename Pred>
QList<DishPtr> NSDeskClass::removeGroupsIf(Pred drop) {
    QList<DishPtr> kept, removed;
    bool droppingGroup = false;
    for (qsizetype i = 0; i < m_DishList.size(); ++i) {
        const DishPtr& d = m_DishList[i];
        // Members go with their head.
        if (droppingGroup && d && d->isGroupMember()) {
            removed.append(d);
            continue;
        }
        droppingGroup = false;
        // The index given to drop is the position before any removal, because kept lines are
        // gathered in a separate list. Dropping a member alone leaves its head and the other
        // members in place.
        if (drop(i, d)) {
            removed.append(d);
            droppingGroup = d && d->isGroupHead();
        } else {
            kept.append(d);
        }
    }
    if (!removed.isEmpty()) {
        m_DishList = std::move(kept);
        RenumberParentPos();
    }
    return removed;
}

DishPtr NSDeskClass::headOf(const NSDishClass& line) const {
    if (!line.m_bisExp) return {};
    const int p = line.m_parentpos;
    return p >= 0 && p < m_DishList.size() ? m_DishList[p] : DishPtr();
}

QList<DishPtr> NSDeskClass::membersOf(const NSDishClass& head) const {
    QList<DishPtr> members;
    for (const DishPtr& d : m_DishList)
        if (d && d->isMemberOf(head)) members << d;
    return members;
}

QList<DishPtr> NSDeskClass::RemoveDish(const DishPtr& line) {
    if (!line) return {};
    // The search compares pointers, so another record of the same dish is not found; the -1 it
    // then gives is turned away by RemoveDishAt.
    return RemoveDishAt(m_DishList.indexOf(line));
}

QList<DishPtr> NSDeskClass::RemoveDishAt(qsizetype index) {
    if (index < 0 || index >= m_DishList.size()) return {};
    return removeGroupsIf([index](qsizetype i, const DishPtr&) { return i == index; });
}

void NSDeskClass::clearAllChoose() {
    for (const DishPtr& d : std::as_const(m_DishList))
        if (d) d->m_bisChoose = false;
}

int NSDeskClass::GetChooseQuantity() const {
    return int(std::count_if(m_DishList.cbegin(), m_DishList.cend(),
                             [](const DishPtr& d) { return d && d->m_bisChoose; }));
}

// The line records become shared, so an edit to a line shows in both tables, while adding or
// removing lines affects one list only. The area name, typed total, remark, dish count,
// m_namedFate and m_departed stay this table's own.
void NSDeskClass::CopyDesk(const NSDeskClass& o) {
    if (&o == this) return;
    m_strDeskID = o.m_strDeskID;
    m_strDeskName = o.m_strDeskName;
    m_strDeskState = o.m_strDeskState;
    m_strConsumeID = o.m_strConsumeID;
    m_strLinesBill = o.m_strLinesBill;
    m_bBillRead = o.m_bBillRead;
    m_strKongjID = o.m_strKongjID;
    m_strWaiterID = o.m_strWaiterID;
    m_iClientNum = o.m_iClientNum;
    m_strBeginTime = o.m_strBeginTime;
    m_strResName = o.m_strResName;
    m_bSale = o.m_bSale;
    m_bOffLine = o.m_bOffLine;
    m_iRes = o.m_iRes;
    m_iDeskConfirm = o.m_iDeskConfirm;
    m_DishList = o.m_DishList;
}
