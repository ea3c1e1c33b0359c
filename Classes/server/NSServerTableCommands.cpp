// Server commands on tables and reservations. Each one builds a fresh
// request, fills it, exchanges it and reads the reply; the readers change the
// table or record only after the whole reply was read, so a NO leaves them as
// they were.

#include "DeskStates.h"
#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "NSUserClass.h"
#include "NSYuDingClass.h"
#include "PartyLines.h"
#include "RequestNumbers.h"
#include "SendRoad.h"
#include "ScreenHost.h"
#include "TextUtil.h"
#include "XMLDocument.h"

#include <QStringEncoder>

#include <algorithm>

namespace {

constexpr const char* kAlertTitle = "提示";
constexpr const char* kAlertButton = "确定";
constexpr const char* kDishMissing =
    "接收的菜品在本地数据库菜品表中不存在，可能是菜品没有同步，请先同步然后选择桌台！";

// Model texts are never null.

// A named request filled with the current user, the given table and the bill
// (or reservation) it names.
NSTcpPacket custom(const char* name, const QString& param1, const QString& param2, const NSDeskClass& desk,
                   const QString& named, bool& filled) {
    NSTcpPacket packet(NSServer::link(), QString::fromLatin1(name), param1, param2);
    filled = packet.SetCustom(NSServer::nowUserId(), desk.m_strDeskID, named);
    return packet;
}

// One user-name lookup per run of equal ids, as the lines of one waiter come together.
class UserNames {
public:
    explicit UserNames(const NSCaipDBClass& db) : m_db(db) {}
    QString nameOf(const QString& id) {
        if (!m_valid || id != m_id) {
            m_id = id;
            m_name = TextUtil::nonNull(m_db.GetUserNameFromUserID(id));
            m_valid = true;
        }
        return m_name;
    }

private:
    const NSCaipDBClass& m_db;
    QString m_id, m_name;
    bool m_valid = false;
};

bool deskSetPeoples(const QString& newCount, const QString* waiter, const QString* remark) {
    const DeskPtr desk = NSServer::getNowDesk();
    bool filled = false;
    NSTcpPacket packet =
        custom("setdeskpeoples", QString::number(desk->m_iClientNum), newCount, *desk, desk->m_strLinesBill, filled);
    if (!filled) return false;
    if (waiter) packet.addElement(QStringLiteral("param3"), *waiter);
    if (remark) packet.addElement(QStringLiteral("param4"), *remark);
    return packet.sendPacketForNone(true);
}

// The reservation commands name the reservation where a bill goes, as the
// server's table reads name it (m_strConsumeID): its id, or the bill it was
// opened into.
bool reservationInfo(const char* name, const NSDeskClass& desk, NSYuDingClass& yuding) {
    bool filled = false;
    NSTcpPacket packet = custom(name, desk.m_strConsumeID, desk.m_strDeskID, desk, desk.m_strConsumeID, filled);
    const std::shared_ptr<NSCaipDBClass> db = NSServer::getCaipDB();
    const std::shared_ptr<NSATreeClass> tables = NSServer::getDesks();
    return filled && packet.sendPacketForYuDing(yuding, tables.get(), NSServer::nowUserId(), db.get());
}

bool openReservation(const char* name, const NSYuDingClass& yuding, const QString* billRead, bool* refused,
                     QStringList* soldOut = nullptr, const QString& request = QString()) {
    const DeskPtr desk = NSServer::getNowDesk();
    bool filled = false;
    NSTcpPacket packet = custom(name, desk->m_strConsumeID, desk->m_strDeskID, *desk, desk->m_strConsumeID, filled);
    if (billRead) packet.addElement(QStringLiteral("param3"), *billRead);
    // The import names the booking as read: the server refuses one edited since.
    if (billRead && !yuding.version.isEmpty()) packet.addElement(QStringLiteral("yudver"), yuding.version);
    filled = filled && packet.setRequest(request);
    const bool done = filled && packet.setYuDing(yuding, *NSServer::getMenuLookup()) && packet.sendPacketForYuding(*desk);
    if (refused) *refused = packet.refused();
    if (done && soldOut) {
        const Xml::Doc reply = XMLDocument(packet.receiveMessage().toUtf8());
        const QString names = Xml::childText(Xml::child(Xml::root(reply), "data"), "soldout");
        *soldOut = names.split(QStringLiteral("、"), Qt::SkipEmptyParts);
    }
    return done;
}

} // namespace

bool NSServer::DownloadDeskState(bool addOffline) {
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kDeskState);
    if (!packet.setAllDeskState() || !packet.sendPacketForDeskState()) return false;
    loadDesks(packet.receiveMessage(), addOffline);
    return true;
}

QString NSServer::billNamedFor(const NSDeskClass& desk) {
    const bool holdsLines = std::any_of(desk.m_DishList.cbegin(), desk.m_DishList.cend(),
                                        [](const DishPtr& l) { return l && SendRoad::isPending(*l); });
    const QString lines = holdsLines ? desk.m_strLinesBill : savedLinesBill(desk.m_strDeskID);
    if (!lines.isEmpty()) return lines;
    // Else the bill the table's last read or opening named; a reserved
    // table's names its reservation, which is no bill.
    return DeskState::isReserved(desk.m_strDeskState) ? QString("") : desk.m_strConsumeID;
}

bool NSServer::readDesk(NSDeskClass& desk, const QString& named) {
    bool filled = false;
    NSTcpPacket packet = custom("deskdetail", QString(""), QString(""), desk, named, filled);
    // Held while the reply is read: a sync may replace it meanwhile.
    const std::shared_ptr<NSCaipDBClass> db = getCaipDB();
    return filled && packet.sendPacketForDeskDetail(desk, db.get());
}

bool NSServer::readDesk(NSDeskClass& desk, const QString& named, const QString& request, QString* outcome) {
    if (outcome) outcome->clear();
    bool filled = false;
    NSTcpPacket packet = custom("deskdetail", QString(""), QString(""), desk, named, filled);
    const std::shared_ptr<NSCaipDBClass> db = getCaipDB();
    if (!filled || !packet.setRequest(request) || !packet.sendPacketForDeskDetail(desk, db.get())) return false;
    if (outcome && !request.isEmpty()) {
        QStringEncoder encode(getEnc());
        const Xml::Doc reply = XMLDocument(encode(packet.receiveMessage()));
        *outcome = Xml::attr(Xml::child(Xml::child(Xml::root(reply), "data"), "outcome"), "state");
    }
    return true;
}

bool NSServer::XDeskDetail(NSDeskClass& desk) {
    const QString party = desk.m_strLinesBill;
    if (!readDesk(desk, billNamedFor(desk))) return false;
    // Lines of a party that has left the table go where it went.
    PartyLines::settle(desk, party);

    const std::shared_ptr<NSCaipDBClass> db = getCaipDB();
    std::optional<UserNames> users, waiters;
    if (db) users.emplace(*db), waiters.emplace(*db);
    // Every line a menu of the tablet knows is completed (one ordered before
    // the menu was switched too), also after one none does, so the table
    // reads as far as it can; the user is told once to sync.
    bool allKnown = true;
    for (const DishPtr& line : std::as_const(desk.m_DishList)) {
        if (!line) continue;
        const CaipPtr dish = db ? db->GetCaipFromAnyMenu(line->m_strCaipID()) : nullptr;
        if (!dish) {
            allKnown = false;
            continue;
        }
        line->m_strCaipName = TextUtil::nonNull(dish->m_strName);
        if (line->m_strUnits.isEmpty()) line->m_strUnits = TextUtil::nonNull(dish->m_strDanw);
        line->m_iPrice = dish->m_iPrice;
        line->m_strZuofID = TextUtil::nonNull(dish->m_strZuofID);
        line->m_strCost = TextUtil::nonNull(dish->m_strCost);
        line->m_strMLL = TextUtil::nonNull(dish->m_strMLL);
        line->m_strUserName = users->nameOf(line->m_strUserID);
        line->m_strWaiterName = waiters->nameOf(line->m_strWaiterID);
    }
    if (!allKnown) {
        if (ScreenHost* host = getRootController())
            host->showAlert(QString::fromUtf8(kAlertTitle), QString::fromUtf8(kDishMissing),
                            QString::fromUtf8(kAlertButton));
        return false;
    }
    return true;
}

namespace {

// Lines ordered on the table read free are the party's that opened it: the
// order file says so at once, so a job stopped before the next save (a
// clear, a change) finds them as that party's.
void keepOpenedParty(const NSDeskClass& desk) {
    if (desk.m_strDeskID.isEmpty() || desk.m_strConsumeID.isEmpty() || desk.m_strLinesBill != desk.m_strConsumeID)
        return;
    const DeskPtr saved = NSServer::savedDesk(desk.m_strDeskID, desk.m_strDeskName);
    if (saved->m_DishList.isEmpty() || !saved->m_strLinesBill.isEmpty()) return;
    saved->m_strLinesBill = desk.m_strLinesBill;
    NSServer::saveTogether(NSServer::filesOf(*saved));
}

} // namespace

bool NSServer::OpenDesk(NSDeskClass& desk) {
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kOpenDesk);
    if (!packet.setOpenDesk(desk, nowUserId()) || !packet.sendPacketForOpenDesk(desk)) return false;
    keepOpenedParty(desk);
    return true;
}

bool NSServer::OpenDesk(NSDeskClass& desk, const QString& waiter, const QString& remark) {
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kOpenDesk);
    if (!packet.setOpenDesk(desk, nowUserId())) return false;
    packet.addElement(QStringLiteral("param3"), waiter);
    packet.addElement(QStringLiteral("param4"), remark);
    if (!packet.sendPacketForOpenDesk(desk)) return false;
    keepOpenedParty(desk);
    return true;
}

bool NSServer::changeDesk(const QString& guests, const QString& waiter, const QString& remark) {
    return deskSetPeoples(guests, &waiter, &remark);
}

bool NSServer::changeDesk(const TableInfoChange& change, bool* refused) {
    if (refused) *refused = false;
    const DeskPtr desk = getNowDesk();
    bool filled = false;
    NSTcpPacket packet = custom("setdeskpeoples", QString::number(desk->m_iClientNum),
                                change.guests ? change.guests->value : QString(""), *desk, desk->m_strLinesBill, filled);
    if (!filled) return false;
    const auto add = [&](const char* name, const QString& text) {
        filled = filled && packet.addElement(QString::fromLatin1(name), text);
    };
    if (change.guests) add("expectrens", change.guests->shown);
    if (change.waiter) {
        add("param3", change.waiter->value);
        add("expectwaiter", change.waiter->shown);
    }
    if (change.remark) {
        add("param4", change.remark->value);
        add("expectremark", change.remark->shown);
    }
    if (!filled) return false;
    const bool done = packet.sendPacketForNone(true);
    if (refused) *refused = packet.refused();
    return done;
}

bool NSServer::setDeskPeoples(int guests) {
    const DeskPtr desk = getNowDesk();
    const QString number = RequestNumbers::nextText();
    const auto ask = [&](bool* refused) {
        bool filled = false;
        NSTcpPacket packet = custom("setdeskpeoples", QString::number(desk->m_iClientNum), QString::number(guests),
                                    *desk, desk->m_strLinesBill, filled);
        if (!filled || !packet.setRequest(number)) return false;
        const bool done = packet.sendPacketForNone(true);
        *refused = packet.refused();
        return done;
    };
    bool refused = false;
    if (ask(&refused)) return true;
    if (refused || number.isEmpty()) return false;
    // Asked again under its number: the server answers what it did.
    if (ask(&refused)) return true;
    if (refused) return false;
    // Still unanswered: the server's word on the request, final from this
    // read on (one arriving later under its number is refused).
    NSDeskClass table;
    table.m_strDeskID = desk->m_strDeskID;
    table.m_strDeskName = desk->m_strDeskName;
    QString outcome;
    return readDesk(table, desk->m_strLinesBill, number, &outcome) && outcome == QLatin1String("done");
}

bool NSServer::XDeskChange(const NSDeskClass& target, bool* refused, const QString& request,
                           const std::optional<QString>& billRead) {
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kChangeDesk);
    const bool done = packet.setChangeDesk(*getNowDesk(), target, nowUserId()) &&
                      (!billRead || packet.setElement("consumeid", *billRead)) && packet.setRequest(request) &&
                      packet.sendPacketForNone(true);
    if (refused) *refused = packet.refused();
    return done;
}

bool NSServer::clearDesk(bool* refused, const QString& request, const std::optional<QString>& billRead) {
    NSTcpPacket packet(NSServer::link(), NSTcpPacket::kClearDesk);
    const bool done = packet.setClearDesk(*getNowDesk(), nowUserId()) &&
                      (!billRead || packet.setElement("consumeid", *billRead)) && packet.setRequest(request) &&
                      packet.sendPacketForNone(true);
    if (refused) *refused = packet.refused();
    return done;
}

bool NSServer::XYuDingInfo(const NSDeskClass& desk, NSYuDingClass& yuding) {
    return reservationInfo("yudinfo", desk, yuding);
}

bool NSServer::XYuDingInfo2(const NSDeskClass& desk, NSYuDingClass& yuding) {
    return reservationInfo("yudinfo2", desk, yuding);
}

bool NSServer::OpenYudingDesk(const NSYuDingClass& yuding, QStringList* soldOut) {
    return openReservation("yudopen", yuding, nullptr, nullptr, soldOut);
}

bool NSServer::OpenYudingDesk2(const NSYuDingClass& yuding, bool* refused) {
    return openReservation("yudopen2", yuding, nullptr, refused);
}

bool NSServer::OpenYudingDesk2(const NSYuDingClass& yuding, const QString& billRead, bool* refused,
                               const QString& request) {
    return openReservation("yudopen2", yuding, &billRead, refused, nullptr, request);
}
