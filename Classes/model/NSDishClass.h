#pragma once
// One order line of a table: the dish, quantity and unit, price with the
// surcharges, the tastes and cooking methods chosen for it, its serving type,
// its state towards the server and its place in a set meal.
//
// Texts are never null: an unset text is "". The unit price is a text and
// the surcharges are Money, so every amount a keypad lets through stays
// exact to the cent; quantities are 32-bit floats, priced at the hundredth
// they are written as (OrderTotal), as the server and the other terminals
// price them.
//
// Besides its text, the dish id carries an origin: lines filled from one menu
// item share it, a copy of a line shares the origin of the line copied, and
// any other assignment of the id starts a new one. The table sums a dish's
// returns by origin, so a line read back from the server or a file never
// counts as the same ordered dish as a line of equal id text.

#include "ModelTypes.h"
#include "Money.h"
#include "NSCaipClass.h"
#include "OrderTotal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class DishMenuLookup;

class NSDishClass {
public:
    // Line states (SendRoad tells the stages apart).
    static constexpr int kStateNew = 101;     // pending, off the road: new, or sent without a confirmation
    static constexpr int kStateSending = 102; // pending, on the road: in the request under way
    static constexpr int kStateVoid = 4;      // void on the server
    // The serving type left out of the table's price total.
    static constexpr int kTypeNotCharged = OrderTotal::kNotChargedType;

    NSDishClass();
    // Copies go through CopyDish/initWithDish, which copy deeply and leave
    // the selection mark behind.
    NSDishClass(const NSDishClass&) = delete;
    NSDishClass& operator=(const NSDishClass&) = delete;

    // A new line that is a copy of the given one (a fresh line for none).
    static DishPtr initWithDish(const NSDishClass& other);
    static DishPtr initWithDish(const DishPtr& other);

    // Back to the defaults of a new line, every field and list included.
    void Release();
    // Makes this line a deep copy of the other (components copied as new
    // lines), sharing its origin; the selection mark stays. None: no change.
    void CopyDish(const NSDishClass& other);
    void CopyDish(const DishPtr& other);
    // Fills the line from a menu item (taking the item's origin) and rebuilds
    // the unit lists from the menu's extra units. None: no change.
    void CopyCaip(const CaipPtr& caip, const DishMenuLookup& menu);
    // Same dish-id text and same uid text.
    bool isEqual(const NSDishClass& other) const;
    // The unit price the menu gives the line's dish (`caip`) in `unit`, by
    // the rule of a line (MenuLine::unitPrice) over the line's unit lists:
    // the last entry of that name when the dish has extra units, else its
    // own unit or a portion ("例", "中", "大") of a dish sold in "例" at the
    // login's factors. Null for a unit the dish is not sold in, and for a
    // dish typed in when ordering, whose price is the one typed.
    std::optional<QString> unitPrice(const QString& unit, const NSCaipClass* caip, float midFactor,
                                     float bigFactor) const;

    // Where the line stands on its way to the server: SendRoad::isUnconfirmed
    // and SendRoad::isEditable, asked of this line.
    bool isUnconfirmed() const;
    bool isEditable() const;

    // Groups of lines (NSDeskClass): a head is a set meal's line or a dish
    // line with add-on lines; its members follow it and carry its index.
    bool isGroupHead() const { return m_bisSet && m_bisExp; }
    // A set component or an add-on line: it belongs to the head before it.
    bool isGroupMember() const { return m_bisExp && !m_bisSet; }
    // A member of the group the given head leads.
    bool isMemberOf(const NSDishClass& head) const { return isGroupMember() && m_parentpos == head.m_parentpos; }
    // A cooking method that is itself a menu dish becomes an add-on line of
    // this line and is priced as that dish: so outside a set meal, whose own
    // line and components take methods at the method's price.
    bool takesAddOns() const { return m_bAddOn || !m_bisExp; }
    // A line of the dish in the new state (one sent without a confirmation
    // too: see isEditable).
    bool isUnsentOf(const QString& dishId) const { return m_iState == kStateNew && m_caipID == dishId; }

    // The dish id. Setting it from any text starts an origin of its own.
    const QString& m_strCaipID() const { return m_caipID; }
    void setM_strCaipID(const QString& id);
    bool sameOrigin(const NSDishClass& other) const { return m_origin == other.m_origin; }

    // A dish priced at the market whose price was never typed: every screen
    // shows it as 时价, and no bill or paper counts it until it has one.
    bool awaitsPrice() const { return m_strPrice == QLatin1String("0") && m_iPrice != 0; }
    // Unit price x quantity + surcharges, to the cent (OrderTotal::lineAmount).
    Money GetPrice() const;
    // `base` plus the line's surcharges: the methods' (unless the surcharge
    // kind leaves them out) and the extra charge.
    Money GetAddPrice(Money base) const;
    // The line as the bill's sum (OrderTotal) reads it.
    OrderTotal::Line totalLine() const;

    // Taste-id list: taste ids, cooking-method ids and free-text entries.
    // Adds each non-empty entry of the comma list not yet held, once.
    bool AddKouwID(const QString& list);
    // Removes every entry equal to one of the entries of the comma list.
    bool DelKouwID(const QString& list);
    bool FindKouwID(const QString& id) const;
    // Replaces the list by the non-empty entries of the comma list.
    bool GetKouwIDFromstrID(const QString& list);
    // Empties the list, then AddKouwID.
    bool GetKouwIDFromString(const QString& list);
    // Replaces the list by the ids of the comma list of taste or method texts
    // (an unknown text stays as it is).
    bool AddKouwIDFromString(const QString& names, const DishMenuLookup& menu);
    // The entries joined with ",": how the list is sent and stored.
    QString GetKouwIDString() const;
    // The display text (entry texts joined with ","); stored in m_strKouw.
    QString CreateKouwString(const DishMenuLookup& menu);
    // The display text with the cooking-method counts ("A×2,B,F").
    QString GetKouwShulString(const DishMenuLookup& menu) const;
    // The free-text entries: those known neither as taste nor as method.
    QString GetKouwDefine(const DishMenuLookup& menu) const;
    QString GetKouwString() const { return m_strKouw; }

    // Index of the head of this line's group in the table's list (-1 none).
    int m_parentpos = -1;
    QString m_strCaipName;
    QString m_strKouw;
    QString m_strReason;
    QString m_strRemark;
    QString m_strPrice;
    Money m_fPrice2;        // method surcharge of the whole line (a float's name, kept)
    Money m_fPrice3;        // extra charge of the whole line (a float's name, kept)
    int m_iType = 0;        // serving type: 0 at once, 1 hold, 4; 3 and 7 from the server
    QString m_strTime;
    int m_iState = kStateNew;
    QString m_strXfmxID;
    float m_fQuantity = 0.0f; // negative on a return line
    float m_fQuantity2 = 0.0f;
    // On a return line: the quantity the returned line showed when the
    // waiter returned from it; the server refuses the return once the line
    // holds another. Below 0 when not known.
    float m_fReturnedFrom = -1.0f;
    QStringList m_KouwArray;
    int m_iPrice = -1; // 1 market price, 0 menu price, -1 not set
    int m_iMultizuof = 1;
    int m_iMustzuof = 0;
    bool m_bisSet = false;
    bool m_bisExp = false;
    bool m_bAddOn = false;
    bool m_bFixedSet = false;
    int m_iVarQty = 0;
    QString m_strZuofID;
    QString m_strZuofShul;
    QString m_strZfjiag;
    QString m_strUserID; // on a pending line: the waiter that numbered it (SendRoad::number)
    QString m_strUserName;
    QString m_strWaiterID;
    QString m_strWaiterName;
    QString m_strUnits;
    QString m_struid;
    // On a row of the server: the uid this tablet stored it under (the
    // server names it for its rows from the tablet that asks), else empty.
    QString m_strStoredUid;
    // On a row of the server: the returns of it this tablet stored, each
    // "uid/waiter".
    QStringList m_storedReturns;
    QStringList m_muNameArray;
    QStringList m_muPriceArray;
    bool m_bisChoose = false;
    QList<DishPtr> m_ExDishs; // components while a set is composed or shown
    int m_iPrice2Type = 0;    // m_fPrice2 counts only while 0 or 1
    bool m_Digits = false;
    QString m_strCost;
    QString m_strMLL;
    std::weak_ptr<NSCaipClass> pCaip; // the item last filled from; not owned

private:
    QString m_caipID;
    std::shared_ptr<const void> m_origin;
};
