#include "TableClear.h"

#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "PartyLines.h"
#include "RequestNumbers.h"
#include "ScreenHost.h"
#include "TextUtil.h"

#include <algorithm>

namespace {

// Whether the server carried out a clear whose answer was lost: as it says
// of the request, else as the table shows (the bill gone from it).
bool doneBy(const TableJobs::Job& job, const TableJobs::Seen& seen) {
    using Request = TableJobs::Seen::Request;
    return seen.request != Request::Untold ? seen.request == Request::Done : seen.here != job.bill;
}

} // namespace

TableClear::Outcome TableClear::run(OrderSender::Reread* read) {
    const DeskPtr now = NSServer::getNowDesk();
    if (now->m_strDeskID.isEmpty()) return Outcome::Refused;
    // The clear names the bill the waiter saw: a read below that finds one
    // another tablet joined or moved there meanwhile must not close that one.
    const QString seen = now->m_strLinesBill;
    const bool unconfirmed = std::any_of(now->m_DishList.cbegin(), now->m_DishList.cend(),
                                         [](const DishPtr& l) { return l && l->isUnconfirmed(); });
    if (unconfirmed) {
        const OrderSender::Reread before = OrderSender::updateMenu(now);
        if (read) *read = before;
        if (before != OrderSender::Reread::Done) return Outcome::Unread;
    }
    // A table read free holds no bill to clear; the server would find
    // nothing and the waiter would be told the party left.
    if (seen.isEmpty()) {
        if (ScreenHost* host = NSServer::getRootController())
            host->showAlert(langText("tishi"), TextUtil::formatArgs(langText("clearfree"), now->m_strDeskName),
                            langText("onok"));
        if (read) *read = OrderSender::updateMenu(now);
        return Outcome::Refused;
    }
    // A clear of this bill whose answer never came is finished first, from
    // what the server holds: done, the waiter hears it done, not refused for
    // the bill it closed itself.
    std::optional<Outcome> finished;
    for (const TableJobs::Job& j : TableJobs::jobs()) {
        if (j.kind != TableJobs::Job::Clear || j.deskId != now->m_strDeskID || j.bill != seen) continue;
        // Unread (no session, no answer), the new clear asks and says why.
        const std::optional<TableJobs::Seen> s = TableJobs::look(j);
        if (!s) break;
        if (!TableJobs::finish(j, *s)) return Outcome::Unknown;
        if (doneBy(j, *s)) finished = Outcome::Done;
        break;
    }
    const Outcome outcome = finished ? *finished : ask(*now, seen);
    switch (outcome) {
    case Outcome::Done:
        // The party has left: what it took off goes with it.
        NSServer::endRubbishs(NSServer::getNowDesk());
        NSServer::startOutDesk();
        break;
    case Outcome::Refused: {
        // The server holds another bill on the table than this tablet knew
        // (its alert said so): the table as it is.
        const OrderSender::Reread after = OrderSender::updateMenu(NSServer::getNowDesk());
        if (read) *read = after;
        break;
    }
    case Outcome::Unknown:
    case Outcome::Unread:
        break;
    }
    return outcome;
}

TableClear::Outcome TableClear::ask(const NSDeskClass& now, const QString& billSeen) {
    TableJobs::Job job;
    job.kind = TableJobs::Job::Clear;
    job.deskId = now.m_strDeskID;
    job.deskName = now.m_strDeskName;
    // The bill read there: a reserved table's reservation is no bill.
    job.bill = billSeen;
    job.request = RequestNumbers::nextText();
    const TableJobs::Asked asked =
        TableJobs::ask(job, [&](bool* refused) { return NSServer().clearDesk(refused, job.request, job.bill); });
    switch (asked.what) {
    case TableJobs::Asked::Answered: {
        // The answer says the table is cleared, not what became of the bill:
        // one spread over several tables stays open at the others, and its
        // party's lines go there. The server is read; without the read, or
        // with the files not written, the job stays under way for the next
        // start or table choice.
        const std::optional<TableJobs::Seen> seen = TableJobs::look(job);
        if (!seen || !settle(job, seen->here, seen->fate)) return Outcome::Unknown;
        return seen->here == job.bill ? Outcome::Refused : Outcome::Done;
    }
    case TableJobs::Asked::Refused:
        return Outcome::Refused;
    case TableJobs::Asked::Settled:
        // The answer was lost.
        return doneBy(job, *asked.seen) ? Outcome::Done : Outcome::Refused;
    case TableJobs::Asked::Unreached:
        break;
    }
    return Outcome::Unknown;
}

bool TableClear::settle(const TableJobs::Job& job, const QString& here, const NSDeskClass::BillFate& fate) {
    // The server never closed it.
    if (here == job.bill) return TableJobs::end(job);
    const DeskPtr table = PartyLines::tableNamed(job.deskId, job.deskName);
    // A file that names a party seated since keeps it: its lines, named
    // nobody's, would go to whoever sits down next.
    const bool ours = table->m_strLinesBill == job.bill;
    const QList<DishPtr> lines = PartyLines::takeOut(*table, job.bill);
    if (ours) table->m_strLinesBill = QString("");
    return PartyLines::place(job.deskId, job.deskName, job.bill, lines, fate, NSServer::filesOf(*table), {job});
}
