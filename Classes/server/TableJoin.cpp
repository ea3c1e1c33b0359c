#include "TableJoin.h"

#include "NSATreeClass.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "RequestNumbers.h"

DeskPtr TableJoin::readOther(const NSATreeClass& map, int p) {
    // A room or an empty entry is no table.
    if (p < 0 || p >= map.m_length || map.m_code.value(p).isEmpty()) return nullptr;
    auto other = std::make_shared<NSDeskClass>();
    other->m_strDeskID = map.m_code.value(p);
    other->m_strDeskName = map.m_name.value(p);
    other->m_strResName = map.m_name.value(map.m_pid.value(p));
    other->m_strWaiterID = NSServer::nowUserId();
    if (!NSServer().XDeskDetail(*other)) return nullptr;
    return other;
}

TableJoin::Outcome TableJoin::run(const NSDeskClass& other, const std::optional<QString>& guests) {
    const DeskPtr desk = NSServer::getNowDesk();
    // Each table names the bill read there (never a reservation's id); the
    // other table, read free, brings its guests instead.
    NSTcpPacket packet(NSServer::link(), QStringLiteral("deskunion"), other.m_strDeskID, desk->m_strLinesBill);
    const bool filled = guests ? packet.SetCustom(NSServer::nowUserId(), QString(""), *guests)
                               : packet.SetCustom(NSServer::nowUserId(), other.m_strLinesBill, QString(""));
    if (!filled || !packet.setRequest(RequestNumbers::nextText())) return Outcome::Failed;
    if (packet.sendPacketForNone(true)) return Outcome::Done;
    if (packet.refused()) return Outcome::Refused;
    // The answer was lost: asked again under the same number, the server
    // answers what it did the first time, whatever the tables hold now.
    if (packet.sendPacketForNone(true)) return Outcome::Done;
    return packet.refused() ? Outcome::Refused : Outcome::Failed;
}
