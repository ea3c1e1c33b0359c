#include "DishPicking.h"

#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "SoldOutList.h"

namespace {

// The first line of the dish on the deleted list that stands on its own (a
// member comes back only with its head) returns to the end of the table,
// with the members that left with it: they follow it, carrying its link,
// so none of them is orphaned on the deleted list. A group with a sold-out
// dish among its members stays there.
DishPtr takeBack(NSDeskClass& desk, QList<DishPtr>& deleted, const QString& dishId,
                 const SoldOutList& soldOut) {
    for (qsizetype i = 0; i < deleted.size(); ++i) {
        const DishPtr d = deleted[i];
        if (!d || d->m_strCaipID() != dishId || d->isGroupMember()) continue;
        qsizetype end = i + 1;
        if (d->isGroupHead())
            while (end < deleted.size() && deleted[end] && deleted[end]->isMemberOf(*d)) ++end;
        if (soldOut.refused(deleted.mid(i, end - i))) continue;
        const int link = int(desk.m_DishList.size());
        for (qsizetype k = i; k < end; ++k) {
            deleted[k]->m_parentpos = link;
            desk.m_DishList.append(deleted[k]);
        }
        deleted.remove(i, end - i);
        return d;
    }
    return nullptr;
}

} // namespace

DishPtr DishPicking::newLine(const CaipPtr& caip) {
    auto line = std::make_shared<NSDishClass>();
    line->CopyCaip(caip);
    line->m_fQuantity = 1.0f;
    line->m_iState = NSDishClass::kStateNew;
    return line;
}

bool DishPicking::needsChoice(const NSDishClass& line, const NSCaipClass& caip) {
    return line.m_iMustzuof != 0 || line.m_strUnits == QStringLiteral("位") || line.m_muNameArray.size() >= 2 ||
           caip.m_bCustom;
}

DishPicking::AddResult DishPicking::add(NSDeskClass& desk, QList<DishPtr>& deleted, const CaipPtr& caip,
                                        const NSCaipDBClass* db, const Rules& rules) {
    if (!caip || caip->m_strName.isEmpty()) return {Added::NoName, nullptr};
    const SoldOutList soldOut = SoldOutList::of(db);
    if (soldOut.isSoldOut(caip->m_strID)) return {Added::SoldOut, nullptr};
    if (rules.takeBack)
        if (const DishPtr line = takeBack(desk, deleted, caip->m_strID, soldOut))
            return {Added::TakenBack, line};

    // A portion more on a set's line alone would bill sets whose dishes the
    // kitchen never gets.
    if (caip->m_bisSet) return {Added::OpensSet, nullptr};

    DishPtr line = newLine(caip);
    line->m_struid = QStringLiteral("-1");
    line->m_fQuantity2 = 0.0f;
    line->m_parentpos = int(desk.m_DishList.size());
    if (rules.askChoices && needsChoice(*line, *caip)) return {Added::NeedsChoice, line};

    // A set component is priced inside its set: a portion added there would
    // never be charged. A line sent without a confirmation goes again as it
    // went, so the portion is a line of its own.
    for (const DishPtr& d : std::as_const(desk.m_DishList)) {
        if (d && d->isUnsentOf(caip->m_strID) && !d->isGroupMember() && d->isEditable()) {
            d->m_fQuantity += 1.0f;
            return {Added::Merged, d};
        }
    }
    desk.m_DishList.append(line);
    return {Added::Appended, line};
}

DishPicking::Removed DishPicking::remove(NSDeskClass& desk, QList<DishPtr>& deleted, const NSCaipClass& caip,
                                         const Rules& rules) {
    // The minus reaches the line the plus made: members and lines waiting
    // for a confirmation are passed over, as adding passes them over.
    DishPtr line;
    bool members = false, unconfirmed = false;
    for (const DishPtr& d : std::as_const(desk.m_DishList)) {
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
    if (!rules.wholeLine && line->m_fQuantity > 1.0f) {
        line->m_fQuantity -= 1.0f;
        return Removed::Lowered;
    }
    // The head leaves with its members, in list order; the rest is renumbered.
    const QList<DishPtr> taken = desk.RemoveDish(line);
    if (!caip.m_bCustom) deleted.append(taken);
    return Removed::TakenOff;
}
