/*
 * Asks the server for reservations matching a text and merges the answer with this tablet's
 * unfinished imports into one list. The imports are also kept apart, so that a chosen row can be
 * traced back to its import by order id. The choice is an index into the merged list, which is why
 * each search resets it.
 */
#include "ReservationSearch.h"

#include "NSDeskClass.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "NSUserClass.h"
#include "TextUtil.h"

namespace {

QString nonNull(const QString& s) { return s.isNull() ? QString("") : s; }

// A value with its unit ("688元"); none without a value, not the unit alone.
QString withUnit(const char* format, const QString& value) {
    // A value of blanks alone counts as missing; "4" with the guest format gives "4人".
    return value.trimmed().isEmpty() ? QString("") : TextUtil::formatArgs(QString::fromUtf8(format), value);
}

} // namespace

bool ReservationSearch::search(const QString& text) {
    m_dings.clear();
    m_unfinished.clear();
    m_selectrow = -1;
    const DeskPtr desk = NSServer::getNowDesk();
    NSTcpPacket packet(NSServer::link(), QStringLiteral("yudquery"), nonNull(text), QString(""));
    // The current table with the bill read there, as every request names it.
    if (!packet.SetCustom(nonNull(NSServer::getNowUser()->m_strUserID), desk->m_strDeskID, desk->m_strLinesBill))
        return false;
    // Received into a local list, so a failed exchange cannot leave part of an answer in m_dings.
    QList<NSDingDClass> found;
    if (!packet.sendPacketForYuDingList(found)) return false;
    // Found as the server finds a reservation: by id, guest, telephone or company.
    const QString wanted = text.trimmed();
    // The local imports never passed the server's filter, so they are matched here. An empty text
    // matches every import.
    const auto matches = [&](const NSDingDClass& r) {
        return wanted.isEmpty() || r.m_strOrderid.contains(wanted) || r.m_strUserName.contains(wanted) ||
               r.m_strUserTel.contains(wanted) || r.m_strTogoName.contains(wanted);
    };
    for (const ReservationImports::Entry& e : ReservationImports::entries(NSServer::getDataPath())) {
        if (!matches(e.listed)) continue;
        m_unfinished << e;
        // Still booked: the import never reached the server; one row of it.
        found.removeIf([&](const NSDingDClass& r) { return r.m_strOrderid == e.listed.m_strOrderid; });
    }
    // Imports go in before the server's rows: with R1 unfinished and R1, R2 found, the list is the
    // local R1, then R2.
    for (const ReservationImports::Entry& e : std::as_const(m_unfinished))
        m_dings << e.listed;
    m_dings << found;
    return true;
}

const ReservationImports::Entry* ReservationSearch::unfinished() const {
    const NSDingDClass* row = chosen();
    if (!row) return nullptr;
    // Search removed the server's rows sharing an import's id, so a row that came from the server
    // finds nothing here.
    for (const ReservationImports::Entry& e : m_unfinished)
        if (e.listed.m_strOrderid == row->m_strOrderid) return &e;
    return nullptr;
}

void ReservationSearch::choose(int row) { m_selectrow = row >= 0 && row < m_dings.size() ? row : -1; }

// The pointer leads into m_dings, so it must not be kept across another search.
const NSDingDClass* ReservationSearch::chosen() const {
    return m_selectrow >= 0 && m_selectrow < m_dings.size() ? &m_dings[m_selectrow] : nullptr;
}

QList<ReservationSearch::Label> ReservationSearch::rowLabels(const NSDingDClass& e) {
    // Each value starts where its caption ends, as 278 + 85 = 363; three lines of 25 fill
    // kRowHeight.
    const auto caption = [](int x, int y, int w, const char* text) {
        return Label{QRect(x, y, w, 25), QString::fromUtf8(text), true};
    };
    const auto value = [](int x, int y, int w, const QString& text) { return Label{QRect(x, y, w, 25), nonNull(text), false}; };
    return {
        caption(0, 0, 68, "订单号:"),
        value(68, 0, 200, e.m_strOrderid),
        caption(278, 0, 85, "就餐类型:"),
        value(363, 0, 250, e.m_strTogoName),
        caption(0, 25, 85, "下单时间:"),
        value(85, 25, 183, e.m_strOrderTime),
        caption(278, 25, 85, "就餐时间:"),
        value(363, 25, 183, e.m_strSendTime),
        caption(546, 25, 51, "总价:"),
        value(597, 25, 150, withUnit("%@元", e.m_strTotalPrice)),
        caption(0, 50, 68, "联系人:"),
        value(68, 50, 102, e.m_strUserName),
        caption(278, 50, 85, "联系电话:"),
        value(363, 50, 183, e.m_strUserTel),
        caption(546, 50, 51, "人数:"),
        value(597, 50, 150, withUnit("%@人", e.m_strEatNum)),
    };
}
