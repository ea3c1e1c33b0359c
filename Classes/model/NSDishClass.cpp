/*
 * Fills, copies and prices a single order line. CopyCaip loads the line from a menu item and
 * builds its unit list, CopyDish duplicates a line with its components, and totalLine turns the
 * result into the record that NSDeskClass sums up. m_origin ties together the lines that stem from
 * one ordered dish: copying keeps it, while setting an id afresh replaces it. The Kouw methods
 * edit the id list in m_KouwArray, and the text built from it is refreshed only on request.
 */
#include "NSDishClass.h"

#include "CaipMenuView.h"
#include "DishMenuLookup.h"
#include "MenuLine.h"
#include "MenuPrice.h"
#include "NSATreeClass.h"
#include "OrderTotal.h"
#include "SendRoad.h"
#include "TextUtil.h"

#include <algorithm>

namespace {

QString joined(const QStringList& list) {
    // Joining an empty list would give a null QString, so emptyText() is answered instead.
    return list.isEmpty() ? TextUtil::emptyText() : list.join(u',');
}

// Each call allocates a new object whose address differs from that of every origin still held.
// Only this identity matters, not the character stored.
std::shared_ptr<const void> newOrigin() { return std::make_shared<const char>(0); }

} // namespace

// Sharing Release() gives a new line and a reused one the same starting values.
NSDishClass::NSDishClass() { Release(); }

DishPtr NSDishClass::initWithDish(const NSDishClass& other) {
    auto line = std::make_shared<NSDishClass>();
    line->CopyDish(other);
    return line;
}

DishPtr NSDishClass::initWithDish(const DishPtr& other) {
    auto line = std::make_shared<NSDishClass>();
    line->CopyDish(other);
    return line;
}

void NSDishClass::Release() {
    m_ExDishs.clear();
    m_KouwArray.clear();
    m_muNameArray.clear();
    m_muPriceArray.clear();
    // The setter also hands out a new origin, so a reused line is no longer tied to the dish it
    // held before.
    setM_strCaipID(TextUtil::emptyText());
    m_strCaipName = m_strKouw = m_strReason = m_strRemark = m_strPrice = m_strTime = m_strXfmxID = m_struid =
        m_strZuofID = m_strZuofShul = m_strZfjiag = m_strCost = m_strMLL = m_strUserID = m_strUserName =
            m_strWaiterID = m_strWaiterName = m_strUnits = m_strStoredUid = TextUtil::emptyText();
    m_iType = 0;
    m_iState = kStateNew;
    m_fQuantity = m_fQuantity2 = 0.0f;
    m_fReturnedFrom = -1.0f;
    m_iPrice = -1;
    m_iMultizuof = 1;
    m_iMustzuof = 0;
    m_fPrice2 = m_fPrice3 = Money();
    m_bisSet = m_bisExp = m_bAddOn = m_bFixedSet = false;
    // -1 lies outside any list, so NSDeskClass::headOf finds no head until the table numbers the
    // line.
    m_parentpos = -1;
    // A line made ready for the next dish keeps nothing of the last one:
    // stale method counts or a surcharge kind would change what is sent.
    m_iVarQty = 0;
    m_bisChoose = false;
    m_iPrice2Type = 0;
    m_Digits = false;
    pCaip.reset();
}

void NSDishClass::CopyDish(const DishPtr& other) {
    if (!other) return;
    const DishPtr keep = other; // the line copied may live only in our own component list
    CopyDish(*keep);
}

// Components are copied recursively into new records, so editing them in the copy leaves the
// source alone; a component chain must therefore never lead back to its own line. The menu item
// and the origin are shared. m_bisChoose and m_strStoredUid are not taken over, so a line made by
// initWithDish starts unchosen and without a stored uid.
void NSDishClass::CopyDish(const NSDishClass& o) {
    if (&o == this) return;
    // Components first, while the line copied is certainly alive.
    QList<DishPtr> ex;
    ex.reserve(o.m_ExDishs.size());
    for (const DishPtr& c : o.m_ExDishs)
        if (c) ex.append(initWithDish(*c));

    m_parentpos = o.m_parentpos;
    m_strCaipName = o.m_strCaipName;
    // The id is assigned directly because setM_strCaipID would create a new origin, and the copy
    // has to keep the source's one to be counted with it in GetDelDishQty.
    m_caipID = o.m_caipID;
    m_origin = o.m_origin;
    m_strKouw = o.m_strKouw;
    m_strReason = o.m_strReason;
    m_strRemark = o.m_strRemark;
    m_strPrice = o.m_strPrice;
    m_fPrice2 = o.m_fPrice2;
    m_fPrice3 = o.m_fPrice3;
    m_iType = o.m_iType;
    m_strTime = o.m_strTime;
    m_iState = o.m_iState;
    m_strXfmxID = o.m_strXfmxID;
    m_fQuantity = o.m_fQuantity;
    m_fQuantity2 = o.m_fQuantity2;
    m_fReturnedFrom = o.m_fReturnedFrom;
    m_KouwArray = o.m_KouwArray;
    m_iPrice = o.m_iPrice;
    m_iMultizuof = o.m_iMultizuof;
    m_iMustzuof = o.m_iMustzuof;
    m_bisSet = o.m_bisSet;
    m_bisExp = o.m_bisExp;
    m_bAddOn = o.m_bAddOn;
    m_bFixedSet = o.m_bFixedSet;
    m_iVarQty = o.m_iVarQty;
    m_strZuofID = o.m_strZuofID;
    m_strZuofShul = o.m_strZuofShul;
    m_strZfjiag = o.m_strZfjiag;
    m_strUserID = o.m_strUserID;
    m_strUserName = o.m_strUserName;
    m_strWaiterID = o.m_strWaiterID;
    m_strWaiterName = o.m_strWaiterName;
    m_strUnits = o.m_strUnits;
    m_struid = o.m_struid;
    // The prices pair with the names: as many as there are names.
    m_muNameArray = o.m_muNameArray;
    m_muPriceArray.clear();
    // With three names and two prices the third price becomes an empty text, and surplus prices
    // are dropped, so one index fits both lists.
    for (qsizetype i = 0; i < o.m_muNameArray.size(); ++i)
        m_muPriceArray.append(i < o.m_muPriceArray.size() ? o.m_muPriceArray[i] : TextUtil::emptyText());
    m_ExDishs = std::move(ex);
    m_iPrice2Type = o.m_iPrice2Type;
    m_Digits = o.m_Digits;
    m_strCost = o.m_strCost;
    m_strMLL = o.m_strMLL;
    pCaip = o.pCaip;
}

// Replaces the menu data of the line but leaves its quantity, state, serve type and uid alone. A
// null item changes nothing.
void NSDishClass::CopyCaip(const CaipPtr& caip, const DishMenuLookup& menu) {
    if (!caip) return;
    const NSCaipClass& c = *caip;
    m_bFixedSet = c.m_bFixedSet != 0;
    m_bisSet = c.m_bisSet != 0;
    m_bAddOn = c.m_bAddOn != 0;
    m_iPrice = c.m_iPrice;
    m_iMultizuof = c.m_iMultizuof;
    m_iMustzuof = c.m_iMustzuof;
    m_strZuofID = TextUtil::nonNull(c.m_strZuofID);
    m_strZfjiag = TextUtil::nonNull(c.m_strZfjiag);
    m_strCost = TextUtil::nonNull(c.m_strCost);
    m_strMLL = TextUtil::nonNull(c.m_strMLL);
    m_Digits = c.m_Digits != 0;
    pCaip = caip;
    m_caipID = TextUtil::nonNull(c.m_strID);
    m_origin = caip; // every line filled from this item is the same ordered dish
    m_strCaipName = TextUtil::nonNull(c.m_strName);
    m_strPrice = TextUtil::nonNull(c.m_strPrice);
    m_strUnits = TextUtil::nonNull(c.m_strDanw);
    m_iVarQty = c.m_bVarQty != 0 ? 1 : 0;
    m_KouwArray.clear();
    // Added amounts belong to the dish the line held before and must not raise the price of the
    // new one.
    m_fPrice2 = m_fPrice3 = Money();

    // Entry 0 is the dish's own unit with its price; unitPrice relies on that position when it has
    // no menu item to read.
    m_muNameArray = QStringList{TextUtil::nonNull(c.m_strDanw)};
    m_muPriceArray = QStringList{TextUtil::nonNull(c.m_strPrice)};
    const NSATreeClass* units = menu.Units();
    // Without a unit table the line still offers the dish's own unit.
    if (!units) return;
    // The stated length and the three columns may disagree, so the shortest one limits the loop: a
    // length of 10 with 8 names reads no row past index 7.
    const qsizetype rows = std::min({qsizetype(units->m_length), units->m_code.size(), units->m_name.size(),
                                     units->m_state.size()});
    // Row 0 is never offered as a unit.
    for (qsizetype i = 1; i < rows; ++i) {
        const QString name = TextUtil::nonNull(units->m_name[i]);
        if (c.m_bCustom) {
            // A temporary dish may take any unit and keeps the price typed.
            if (!m_muNameArray.contains(name)) {
                // The empty price keeps the two lists the same length.
                m_muNameArray.append(name);
                m_muPriceArray.append(TextUtil::emptyText());
            }
        } else if (units->m_code[i] == c.m_strID) {
            // In this table m_code holds the id of the dish a unit belongs to and m_state the
            // price for that unit.
            m_muNameArray.append(name);
            m_muPriceArray.append(TextUtil::nonNull(units->m_state[i]));
        }
    }
}

std::optional<QString> NSDishClass::unitPrice(const QString& unit, const NSCaipClass* caip, float midFactor,
                                              float bigFactor) const {
    // A temporary dish has no menu price to look up, so the caller gets no value and has to keep
    // the typed one.
    if (caip && caip->m_bCustom) return std::nullopt;
    // The unit list holds the dish's own unit first, then its extra units.
    MenuView::Dish dish;
    if (caip) dish = CaipMenuView::of(*caip);
    else {
        // value() gives a null text where the list is too short, so a line without units does not
        // read out of range.
        dish.unit = m_muNameArray.value(0);
        dish.price = m_muPriceArray.value(0);
    }
    QList<MenuView::Unit> extra;
    // Starts at 1 because entry 0 has already been passed as the dish's own unit.
    for (qsizetype i = 1; i < m_muNameArray.size(); ++i) extra << MenuView::Unit{m_muNameArray[i], m_muPriceArray.value(i)};
    return MenuLine::unitPrice(dish, extra, unit, midFactor, bigFactor);
}

// The uid takes part in the comparison, so two lines of the same dish with different uids are
// different; two that both lack a uid are equal.
bool NSDishClass::isEqual(const NSDishClass& other) const {
    return m_caipID == other.m_caipID && m_struid == other.m_struid;
}

bool NSDishClass::isUnconfirmed() const { return SendRoad::isUnconfirmed(*this); }

bool NSDishClass::isEditable() const { return SendRoad::isEditable(*this); }

// Setting the same id again still cuts the tie to lines of the former origin. Code that must keep
// the tie assigns m_caipID directly, as CopyDish does.
void NSDishClass::setM_strCaipID(const QString& id) {
    m_caipID = TextUtil::nonNull(id);
    m_origin = newOrigin();
}

Money NSDishClass::GetPrice() const {
    // The base is zero, so GetAddPrice yields the added amounts alone, and lineAmount receives
    // them apart from the unit price and quantity.
    return OrderTotal::lineAmount(Money::fromText(m_strPrice), m_fQuantity, GetAddPrice(Money()));
}

// Gives OrderTotal plain values, so the summing rules need not know this class. ownPrice looks at
// the price text only; an added amount does not make it true.
OrderTotal::Line NSDishClass::totalLine() const {
    return {.amount = GetPrice(),
            .isSet = m_bisSet,
            .membersFollow = isGroupHead(),
            .isMember = isGroupMember(),
            .isAddOn = m_bAddOn,
            .ownPrice = !MenuPrice::isZero(m_strPrice),
            .serveType = m_iType,
            .isVoid = m_iState == kStateVoid};
}

Money NSDishClass::GetAddPrice(Money base) const {
    Money price = base;
    // m_fPrice2 counts for kinds 0 and 1 only, m_fPrice3 for every kind. From base 0 with 2.00 and
    // 1.50, kind 0 gives 3.50 and kind 2 gives 1.50.
    if (m_iPrice2Type == 0 || m_iPrice2Type == 1) price += m_fPrice2;
    price += m_fPrice3;
    return price;
}

// Adds to the ids already held, skipping empty entries and repeats: a line holding 3 that is given
// "3,,5" ends with 3 and 5. The answer is true even when nothing was added.
bool NSDishClass::AddKouwID(const QString& list) {
    for (const QString& e : list.split(u','))
        if (!e.isEmpty() && !m_KouwArray.contains(e)) m_KouwArray.append(e);
    return true;
}

bool NSDishClass::DelKouwID(const QString& list) {
    if (list.isEmpty()) return true;
    const QStringList gone = list.split(u',', Qt::SkipEmptyParts);
    // Every occurrence of a listed id goes, and ids the line does not hold are ignored.
    m_KouwArray.removeIf([&](const QString& e) { return gone.contains(e); });
    return true;
}

bool NSDishClass::FindKouwID(const QString& id) const { return m_KouwArray.contains(id); }

// Replaces the list and keeps repeats, unlike GetKouwIDFromString: "3,3" gives two entries here
// and one there.
bool NSDishClass::GetKouwIDFromstrID(const QString& list) {
    m_KouwArray = list.split(u',', Qt::SkipEmptyParts);
    return true;
}

bool NSDishClass::GetKouwIDFromString(const QString& list) {
    m_KouwArray.clear();
    return AddKouwID(list);
}

bool NSDishClass::AddKouwIDFromString(const QString& names, const DishMenuLookup& menu) {
    m_KouwArray.clear();
    // Appends whatever the menu answers for each name, one entry per name and without a check for
    // repeats.
    for (const QString& e : names.split(u',', Qt::SkipEmptyParts)) m_KouwArray.append(menu.GetKouwIDByName(e));
    return true;
}

QString NSDishClass::GetKouwIDString() const { return joined(m_KouwArray); }

// Stores the names in m_strKouw as well as returning them. Changing the ids does not update that
// text, so this has to run again after an edit.
QString NSDishClass::CreateKouwString(const DishMenuLookup& menu) {
    QStringList names;
    names.reserve(m_KouwArray.size());
    for (const QString& e : m_KouwArray) names.append(menu.GetKouwNameByID(e));
    m_strKouw = joined(names);
    return m_strKouw;
}

// Lists the names in m_KouwArray order, each followed by its count. Counts pair with m_strZuofID
// by position: with methods "7,9", counts "2,3" and held ids 9 and 4, the 7 moves k to 1, so 9
// gets ×3, and 4, which matches no method, shows its name alone.
QString NSDishClass::GetKouwShulString(const DishMenuLookup& menu) const {
    const QStringList counts = m_strZuofShul.split(u',');
    const QStringList methods = m_strZuofID.split(u',');
    QString out = TextUtil::emptyText();
    for (qsizetype i = 0; i < m_KouwArray.size(); ++i) {
        const QString& e = m_KouwArray[i];
        if (i > 0) out += u',';
        out += menu.GetKouwNameByID(e);
        // k runs over the counts; a match without a count left does not move it.
        qsizetype k = 0;
        for (const QString& m : methods) {
            if (m != e) {
                ++k;
            } else if (counts.size() > k) {
                // An empty count adds nothing after the name but still uses up its position, so
                // later counts stay paired.
                if (!counts[k].isEmpty()) out += QStringLiteral("\u00d7") + counts[k];
                ++k;
            }
        }
    }
    return out;
}

// Collects the held entries that the menu does not know as ids, in their order, and answers an
// empty text when it knows them all.
QString NSDishClass::GetKouwDefine(const DishMenuLookup& menu) const {
    QStringList free;
    for (const QString& e : m_KouwArray)
        if (!menu.FindKouwid(e)) free.append(e);
    return joined(free);
}
