#include "TableClear.h"

#include "NSServer.h"
#include "PartyLines.h"
#include "RequestNumbers.h"

TableClear::Outcome TableClear::run() { return run(NSServer::getNowDesk()->m_strConsumeID); }

TableClear::Outcome TableClear::run(const QString& billSeen) {
    const DeskPtr now = NSServer::getNowDesk();
    TableJobs::Job job;
    job.kind = TableJobs::Job::Clear;
    job.deskId = now->m_strDeskID;
    job.deskName = now->m_strDeskName;
    job.bill = billSeen;
    job.request = RequestNumbers::nextText();
    const TableJobs::Asked asked =
        TableJobs::ask(job, [&](bool* refused) { return NSServer().clearDesk(job.bill, refused, job.request); });
    switch (asked.what) {
    case TableJobs::Asked::Answered:
        // The files not written: the job stays under way for the next start.
        return settle(job, QString(""), {NSDeskClass::BillFate::Closed, job.bill, QString(), QString(), QString()})
                   ? Outcome::Done
                   : Outcome::Unknown;
    case TableJobs::Asked::Refused:
        return Outcome::Refused;
    case TableJobs::Asked::Settled:
        // The answer was lost; the server tells what became of the request,
        // else the table tells whether the server closed the bill.
        if (asked.seen->request != TableJobs::Seen::Request::Untold)
            return asked.seen->request == TableJobs::Seen::Request::Done ? Outcome::Done : Outcome::Refused;
        return asked.seen->here == job.bill ? Outcome::Refused : Outcome::Done;
    case TableJobs::Asked::Unreached:
        break;
    }
    return Outcome::Unknown;
}

bool TableClear::settle(const TableJobs::Job& job, const QString& here, const NSDeskClass::BillFate& fate) {
    // The server never closed it.
    if (here == job.bill) return TableJobs::end(job);
    const DeskPtr table = PartyLines::tableNamed(job.deskId, job.deskName);
    const QList<DishPtr> lines = PartyLines::takeOut(*table, job.bill);
    table->m_strLinesBill = QString("");
    return PartyLines::place(job.deskId, job.deskName, job.bill, lines, fate, NSServer::filesOf(*table), {job});
}
