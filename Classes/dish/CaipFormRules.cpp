/*
 * Works on the options of a dish line: lists its cooking methods, ticks them, sums what they cost,
 * words the summary and changes unit and price. methodList turns the line's texts into tree rows;
 * chooseMethod changes their marks in m_uint, and surcharge, methodText and tasteText read those
 * marks from row 1 on. A method that is also a dish of the menu is priced by that dish when the
 * line takes add-ons. No state is kept between calls: what changes is the tree or the line passed
 * in.
 */
#include "CaipFormRules.h"

#include "CaipFormConstants.h"
#include "MenuLine.h"
#include "MenuPrice.h"
#include "NumberLimits.h"
#include "NSATreeClass.h"
#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSDishClass.h"
#include "SetComponents.h"
#include "TextUtil.h"

#include <algorithm>

Money CaipFormRules::methodPrice(const QString& priceText) {
    return MenuPrice::methodPrice(priceText);
}

QString CaipFormRules::methodFlag(const QString& priceText) {
    return MenuPrice::methodFlag(priceText);
}

QString CaipFormRules::methodCost(const NSDishClass& line, const Method& m, const NSCaipDBClass* menu,
                                  const QString& currency) {
    // The dish is looked up by the method's name, not its id. Without a menu, or on a line that
    // takes no add-ons, the price text decides.
    const CaipPtr dish = line.takesAddOns() && menu ? menu->GetCaipFromName(m.name) : CaipPtr();
    const Money price = dish ? Money::fromText(dish->m_strPrice) : methodPrice(m.priceText);
    return price.isZero() ? QString() : price.text() + currency;
}

QString CaipFormRules::methodTitle(const QString& name, const QString& cost, QChar between) {
    return cost.isEmpty() ? name : name + between + cost;
}

QString CaipFormRules::tasteTitle(const QString& name, const QString& stateText) {
    return name + MenuPrice::methodPriceText(stateText);
}

std::shared_ptr<NSATreeClass> CaipFormRules::methodList(const NSDishClass& line, const NSCaipDBClass* menu) {
    auto tree = std::make_shared<NSATreeClass>();
    const QStringList ids = (line.m_strZuofID + u',').split(u',');
    const QStringList prices = (line.m_strZfjiag + u',').split(u',');
    // The added comma gives each split one extra empty entry, which the -1 takes off again. Ids
    // "12,15" with prices "5;1" split into 3 and 2 entries, so n is 1 and 15 is left out. An empty
    // id text still gives n = 1, and the empty id is skipped below.
    const qsizetype n = std::min(ids.size(), prices.size()) - 1;
    for (qsizetype k = 0; k < n; ++k) {
        const QString& id = ids[k];
        if (id.isEmpty()) continue;
        // Without a menu the id itself serves as the name.
        const int row = tree->AddItem(id, menu ? menu->GetKouwNameByID(id) : id, prices[k]);
        // Only 1 means chosen. An unticked row holds -1 here and 0 once chooseMethod has cleared
        // it, so test for 1 and not for a nonzero value.
        tree->m_uint[row] = line.FindKouwID(id) ? 1 : -1;
    }
    return tree;
}

// value() gives defaults for an index a column does not hold, so such a row reads as an empty
// method that is not chosen.
CaipFormRules::Method CaipFormRules::method(const NSATreeClass& methods, int i) {
    return {methods.m_code.value(i), methods.m_name.value(i), methods.m_state.value(i),
            methods.m_str1.value(i), methods.m_uint.value(i) == 1};
}

Money CaipFormRules::surcharge(const NSDishClass& line, const NSATreeClass& methods,
                               const NSCaipDBClass* menu, bool addOnDishes) {
    Money sum;
    const bool dishPriced = line.takesAddOns();
    for (int i = 1; i < methods.m_length; ++i) {
        const Method m = method(methods, i);
        if (!m.chosen) continue;
        const double count = TextUtil::doubleValue(m.count);
        // A dish priced 6 with count 2 on a line of 3 portions adds 36. Without addOnDishes it
        // adds nothing, rather than falling back to its price text. A method that is no dish is
        // costed from price text and count, with no line quantity passed.
        const CaipPtr dish = dishPriced && menu ? menu->GetCaipFromName(m.name) : CaipPtr();
        // An add-on dish's portions are the count times the line's quantity,
        // as its own line will carry them.
        if (dish && addOnDishes)
            sum += Money::times(Money::fromText(dish->m_strPrice), count * line.m_fQuantity);
        else if (!dish)
            sum += MenuLine::methodCost(m.priceText, m.count);
    }
    return sum;
}

QString CaipFormRules::methodText(const NSATreeClass& methods) {
    QStringList parts;
    for (int i = 1; i < methods.m_length; ++i) {
        const Method m = method(methods, i);
        // A count of "1" is written out as "A*1"; only an empty count leaves the bare name. An
        // unticked method may still hold an old count, so the mark is tested first.
        if (m.chosen) parts << (m.count.isEmpty() ? m.name : m.name + u'*' + m.count);
    }
    return parts.join(u',');
}

QString CaipFormRules::tasteText(const NSATreeClass& tastes) {
    QStringList parts;
    for (int i = 1; i < tastes.m_length; ++i)
        if (tastes.m_uint.value(i) == 1) parts << tastes.m_name.value(i);
    return parts.join(u',');
}

QString CaipFormRules::joined(const QString& a, const QString& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return a + u',' + b;
}

QString CaipFormRules::summary(const NSDishClass& line, const QString& combined, bool showPrices,
                               const QString& currency, float componentsFor) {
    const bool second = line.m_fQuantity2 != 0.0f;
    // A set that is itself an add-on, or has no components yet, is priced like an ordinary line.
    const bool set = line.m_bisSet && !line.m_bAddOn && !line.m_ExDishs.isEmpty();
    const double price =
        (set ? SetComponents::amountOrdered(line, line.m_ExDishs, componentsFor) : line.GetPrice()).toDouble();
    // The arguments must stay in the order of their placeholders: %@ takes a text, %g a number
    // without trailing zeros, so a quantity of 2 reads "2".
    if (!showPrices) {
        return second ? TextUtil::formatArgs(QStringLiteral("%@ %g%@ %g条/只 %@"), line.m_strCaipName, line.m_fQuantity,
                                             line.m_strUnits, line.m_fQuantity2, combined)
                      : TextUtil::formatArgs(QStringLiteral("%@ %g%@ %@"), line.m_strCaipName, line.m_fQuantity,
                                             line.m_strUnits, combined);
    }
    return second ? TextUtil::formatArgs(QStringLiteral("%@ %g%@ %g条/只 %g%@ %@"), line.m_strCaipName,
                                         line.m_fQuantity, line.m_strUnits, line.m_fQuantity2, price, currency,
                                         combined)
                  : TextUtil::formatArgs(QStringLiteral("%@ %g%@ %g%@ %@"), line.m_strCaipName, line.m_fQuantity,
                                         line.m_strUnits, price, currency, combined);
}

bool CaipFormRules::isPortionDish(const NSCaipClass* caip) {
    // The menu gives such a dish the regular portion as its unit; one listed under the medium or
    // large portion does not count.
    return caip && caip->m_strDanw == CaipPortion::kRegular && !caip->m_strID.isEmpty();
}

bool CaipFormRules::changePrice(NSDishClass& line, const NSCaipClass* caip, const QString& unit, float midFactor,
                                float bigFactor) {
    if (caip && caip->m_bCustom) {
        // The price stays as it is, and no unit is refused.
        line.m_strUnits = unit;
        return true;
    }
    const std::optional<QString> price = line.unitPrice(unit, caip, midFactor, bigFactor);
    // Leaves before anything is written, so a unit without a price keeps the line's old unit and
    // price together.
    if (!price) return false;
    line.m_strPrice = *price;
    line.m_strUnits = unit;
    return true;
}

int CaipFormRules::markerSlideMs(const QString& fromUnit, const QString& toUnit) {
    // Only regular to large or back takes 600; a step to or from medium, or no change of unit,
    // takes 300.
    const bool across = (fromUnit == CaipPortion::kLarge && toUnit == CaipPortion::kRegular) ||
                        (fromUnit == CaipPortion::kRegular && toUnit == CaipPortion::kLarge);
    return across ? 600 : 300;
}

CaipFormRules::MethodChoice CaipFormRules::chooseMethod(NSATreeClass& methods, int i, bool several) {
    // Row 0 is not a method, so it is turned away like an index past the end; the tree stays
    // untouched though the answer is Changed.
    if (i < 1 || i >= methods.m_length) return MethodChoice::Changed;
    // The other marks are cleared before the flag is read, so a method that asks for its count
    // leaves none ticked until the caller sets both count and mark.
    if (!several)
        for (int k = 0; k < methods.m_length; ++k)
            if (k != i) methods.m_uint[k] = 0;
    if (methods.m_uint[i] == 1) {
        methods.m_uint[i] = 0;
        return MethodChoice::Changed;
    }
    const QString flag = methodFlag(methods.m_state[i]);
    if (flag == u"0") return MethodChoice::AskCount;
    // Replaces a count left from an earlier choice; with any flag but "0" and "1" the old count
    // stays in use.
    if (flag == u"1") methods.m_str1[i] = QStringLiteral("1");
    methods.m_uint[i] = 1;
    return MethodChoice::Changed;
}

CaipFormRules::Refusal CaipFormRules::refusal(int tag, const QString& entry, bool signKey) {
    // Used for the count and the extra charge: count "0" is refused, charge "0" passes, and "-3"
    // passes only with signKey. A price is judged by its text instead.
    const float value = TextUtil::floatValue(entry);
    switch (tag) {
    case CaipFormTag::kMethodCount: return value > 0.0f ? Refusal::None : Refusal::Count;
    case CaipFormTag::kExtraCharge: return signKey || value >= 0.0f ? Refusal::None : Refusal::ExtraCharge;
    case CaipFormTag::kPrice: return isPriceText(entry) ? Refusal::None : Refusal::Price;
    default: return Refusal::None;
    }
}

bool CaipFormRules::isPriceText(const QString& text) {
    return NumberLimits::check(text, NumberLimits::Kind::Money) == NumberLimits::Verdict::Ok;
}
