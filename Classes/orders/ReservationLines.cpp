/*
 * Turns a reserved dish line into the texts of a table row and runs two pass-or-fail checks over a
 * list of lines. Nothing here keeps state or changes a line, so the calls need no order.
 */
#include "ReservationLines.h"

#include "NSDishClass.h"
#include "LanguageText.h"
#include "ReservedLines.h"
#include "SendRoad.h"
#include "TableOrder.h"
#include "TextUtil.h"

QString ReservationLines::typeIconName(int type) {
    switch (type) {
    case 0: return QStringLiteral("1-21.png");
    case 1: return QStringLiteral("1-22.png");
    case 3: return QStringLiteral("F2_stLev3.png");
    case 4: return QStringLiteral("1-23.png");
    case 7: return QStringLiteral("2-75.png");
    default: return QString("");
    }
}

ReservationLines::Row ReservationLines::row(const NSDishClass& line, int index) {
    Row r;
    // The index counts set members too, so the numbers skip them: with a member at index 2, the
    // rows read "2", "--", "4".
    r.number = line.isGroupMember() ? QStringLiteral("--") : TextUtil::fmtI(index + 1);
    r.icon = typeIconName(line.m_iType);
    r.name = line.m_strCaipName;
    const bool unsent = SendRoad::isPending(line);
    // A pending line's taste text is put together from the menu lookup; any other line shows the
    // text it already carries.
    r.tastes = unsent ? line.GetKouwShulString(*NSServer::getMenuLookup()) : line.m_strKouw;
    const QString qty = TextUtil::fmtNum(line.m_fQuantity) + line.m_strUnits;
    r.quantity = line.m_iVarQty != 0 ? QString::fromUtf8("约") + qty : qty;
    r.price = line.awaitsPrice() ? QString::fromUtf8("时价") : line.GetPrice().text() + langText("yuan");
    switch (line.m_iState) {
    case 1: r.state = langText("dishwait"); break;
    case 3: r.state = langText("dishcomplete"); break;
    case NSDishClass::kStateVoid: r.state = langText("dishvoid"); break;
    case NSDishClass::kStateNew:
    case NSDishClass::kStateSending: r.state = langText("dishforsend"); break;
    default: r.state = QString(""); break;
    }
    r.red = line.m_iState == NSDishClass::kStateVoid;
    return r;
}

// An empty list passes. A null line fails here, whereas withinLimits skips it, so the two checks
// do not stand in for each other.
bool ReservationLines::allOnMenu(const QList<DishPtr>& lines) {
    for (const DishPtr& line : lines)
        if (!line || line->m_strCaipID().isEmpty()) return false;
    return true;
}

bool ReservationLines::withinLimits(const QList<DishPtr>& lines) {
    for (const DishPtr& line : lines)
        if (line && !ReservedLines::quantityHeld(line->m_fQuantity)) return false;
    return true;
}
