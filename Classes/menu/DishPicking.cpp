#include "DishPicking.h"

#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"

namespace {

bool isUnsentOf(const DishPtr& d, const QString& dishId) {
    return d && d->m_strCaipID() == dishId && d->m_iState == NSDishClass::kStateNew;
}

bool isHead(const NSDishClass& d) { return d.m_bisSet && d.m_bisExp; }

} // namespace

bool DishPicking::isSetComponent(const NSDishClass& line) { return line.m_bisExp && !line.m_bisSet; }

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
                                        const NSCaipDBClass* db, bool takeBack) {
    if (!caip || caip->m_strName.isEmpty()) return {Added::NoName, nullptr};

    if (takeBack) {
        for (qsizetype i = 0; i < deleted.size(); ++i) {
            const DishPtr& d = deleted[i];
            if (!d || d->m_strCaipID() != caip->m_strID || isSetComponent(*d)) continue;
            // The line comes back with the add-on or component lines that left
            // with it, so none of them is orphaned on the deleted list.
            qsizetype end = i + 1;
            if (isHead(*d))
                while (end < deleted.size() && deleted[end] && isSetComponent(*deleted[end]) &&
                       deleted[end]->m_parentpos == d->m_parentpos)
                    ++end;
            const DishPtr line = d;
            desk.m_DishList.append(deleted.mid(i, end - i));
            deleted.remove(i, end - i);
            desk.RenumberParentPos();
            return {Added::TakenBack, line};
        }
    }

    DishPtr line = newLine(caip);
    if (db && db->IsCaipSellOut(line->m_strCaipID())) return {Added::SoldOut, nullptr};
    line->m_struid = QStringLiteral("-1");
    line->m_fQuantity2 = 0.0f;
    line->m_parentpos = int(desk.m_DishList.size());
    if (needsChoice(*line, *caip)) return {Added::NeedsChoice, line};

    // A set component is priced inside its set: a portion added there would
    // never be charged. A line sent without a confirmation goes again as it
    // went, so the portion is a line of its own.
    for (const DishPtr& d : std::as_const(desk.m_DishList)) {
        if (isUnsentOf(d, line->m_strCaipID()) && !isSetComponent(*d) && d->isEditable()) {
            d->m_fQuantity += 1.0f;
            return {Added::Merged, d};
        }
    }
    desk.m_DishList.append(line);
    return {Added::Appended, line};
}

DishPicking::Removed DishPicking::remove(NSDeskClass& desk, QList<DishPtr>& deleted, const NSCaipClass& caip) {
    DishPtr line;
    bool components = false, unconfirmed = false;
    for (const DishPtr& d : std::as_const(desk.m_DishList)) {
        if (!isUnsentOf(d, caip.m_strID)) continue;
        if (isSetComponent(*d)) {
            components = true;
            continue;
        }
        if (!d->isEditable()) {
            unconfirmed = true;
            continue;
        }
        line = d;
        break;
    }
    if (!line) return components ? Removed::SetComponent : unconfirmed ? Removed::Unconfirmed : Removed::Nothing;
    if (line->m_fQuantity > 1.0f) {
        line->m_fQuantity -= 1.0f;
        return Removed::Lowered;
    }
    // The head leaves with its members; the rest is renumbered.
    const QList<DishPtr> taken = desk.RemoveDish(line);
    if (!caip.m_bCustom) deleted.append(taken);
    return Removed::TakenOff;
}
