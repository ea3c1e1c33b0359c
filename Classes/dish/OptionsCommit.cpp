/*
 * Lays the chosen tastes and cooking methods over a dish line, then answers whether that line may
 * join a table. apply() changes the line and returns separate add-on lines, which have the form
 * check() takes beside the line. The number of chosen methods it returns fits lacksMethod() in the
 * same way. Both tests take the line as const and change nothing in it.
 */
#include "OptionsCommit.h"

#include "CaipFormRules.h"
#include "CaipMenuView.h"
#include "DishMenuLookup.h"
#include "MenuLine.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDishClass.h"
#include "SoldOutList.h"
#include "TableOrder.h"
#include "TextUtil.h"

OptionsCommit::Result OptionsCommit::apply(NSDishClass& line, const QStringList& tastes,
                                           const NSATreeClass& methods, const NSCaipDBClass* db) {
    Result r;
    for (const QString& code : tastes)
        line.AddKouwID(code + u',');
    // Every method adds its count, chosen or not, so node i keeps position i - 1 in the joined
    // text: counts "1", "" and "2" give "1,,2".
    QStringList counts;
    for (int i = 1; i < methods.m_length; ++i) {
        const CaipFormRules::Method m = CaipFormRules::method(methods, i);
        counts << m.count;
        if (!m.chosen) continue;
        ++r.chosen;
        // Without a menu, or on a line that takes no add-ons, the dish stays null and the method
        // is recorded as an ordinary one.
        const CaipPtr dish = line.takesAddOns() && db ? db->GetCaipFromName(m.name) : CaipPtr();
        if (!dish) {
            line.AddKouwID(m.id + u',');
            continue;
        }
        auto addOn = std::make_shared<NSDishClass>();
        addOn->CopyCaip(dish, *DishMenuLookup::over(db));
        addOn->m_fQuantity = TextUtil::floatValue(m.count);
        r.addOns << addOn;
    }
    line.m_strZuofShul = counts.join(u',');
    // The add-on dishes are on lines of their own, charged there
    // (OrderTotal): this surcharge leaves them out.
    line.m_fPrice2 = CaipFormRules::surcharge(line, methods, db, false);
    return r;
}

bool OptionsCommit::lacksMethod(const NSDishClass& line, int chosen, const NSCaipDBClass* db) {
    if (chosen > 0 || !db) return false;
    const CaipPtr dish = db->GetCaipFromID(line.m_strCaipID());
    // The dish form asks for the method whatever the line is in its group.
    return dish && MenuLine::lacksMethod(CaipMenuView(*db), CaipMenuView::of(*dish), MenuLine::Kind::Plain,
                                         line.m_KouwArray, 0);
}

OptionsCommit::Refusal OptionsCommit::check(const NSDishClass& line, const QList<DishPtr>& addOns,
                                            const NSCaipDBClass* db, PortionFactors factors, QString* detail) {
    if (line.m_strCaipName.isEmpty()) return Refusal::NoName;
    // Written as a negated comparison so that a NaN quantity is refused too.
    if (!(line.m_fQuantity > 0.0f)) return Refusal::NoQuantity;
    if (!TableOrder::mayAdd(line, line.m_ExDishs, addOns)) return Refusal::TooLarge;
    if (const NSDishClass* out = SoldOutList::of(db).refused(line, addOns)) {
        if (detail) *detail = out->m_strCaipName;
        // The returned pointer's address tells the line itself from another dish that would join
        // with it.
        return out == &line ? Refusal::SoldOut : Refusal::SoldOutDish;
    }
    const QString why = TableOrder::notOnMenu(line, line.m_ExDishs, addOns, db, factors);
    if (why.isEmpty()) return Refusal::None;
    if (detail) *detail = why;
    return Refusal::NotOnMenu;
}
