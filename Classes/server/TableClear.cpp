#include "TableClear.h"

#include "NSServer.h"
#include "PartyLines.h"

TableClear::Outcome TableClear::run() {
    const DeskPtr now = NSServer::getNowDesk();
    TableJobs::Job job;
    job.kind = TableJobs::Job::Clear;
    job.deskId = now->m_strDeskID;
    job.deskName = now->m_strDeskName;
    job.bill = now->m_strConsumeID;
    const TableJobs::Asked asked = TableJobs::ask(job, [](bool* refused) { return NSServer().clearDesk(refused); });
    switch (asked.what) {
    case TableJobs::Asked::Answered:
        settle(job, QString(""), {NSDeskClass::BillFate::Closed, job.bill, QString(), QString(), QString()});
        return Outcome::Done;
    case TableJobs::Asked::Refused:
        return Outcome::Refused;
    case TableJobs::Asked::Settled:
        // The answer was lost; the table tells whether the server closed the bill.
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
