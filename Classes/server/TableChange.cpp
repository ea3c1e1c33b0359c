#include "TableChange.h"

#include "NSServer.h"
#include "PartyLines.h"
#include "RequestNumbers.h"

#include <utility>

TableChange::Outcome TableChange::run(const NSDeskClass& target) {
    const DeskPtr now = NSServer::getNowDesk();
    TableJobs::Job job;
    job.kind = TableJobs::Job::Change;
    job.deskId = now->m_strDeskID;
    job.deskName = now->m_strDeskName;
    // The bill read there: a reserved table's reservation is no bill.
    job.bill = now->m_strLinesBill;
    job.targetId = target.m_strDeskID;
    job.targetName = target.m_strDeskName;
    job.request = RequestNumbers::nextText();
    const TableJobs::Asked asked =
        TableJobs::ask(job, [&](bool* refused) { return NSServer().XDeskChange(target, refused, job.request, job.bill); });
    switch (asked.what) {
    case TableJobs::Asked::Answered:
        // The files not written: the job stays under way for the next start.
        return finish(job, target.m_strResName) ? Outcome::Done : Outcome::Unknown;
    case TableJobs::Asked::Refused:
        return Outcome::Refused;
    case TableJobs::Asked::Settled:
        // The answer was lost; the server tells what became of the request,
        // else its tables tell whether it moved the bill.
        if (asked.seen->request == TableJobs::Seen::Request::Refused ||
            asked.seen->request == TableJobs::Seen::Request::Unseen)
            return Outcome::Refused;
        return asked.seen->fate.state == NSDeskClass::BillFate::Open && asked.seen->fate.deskId == job.targetId
                   ? Outcome::Done
                   : Outcome::Refused;
    case TableJobs::Asked::Unreached:
        break;
    }
    return Outcome::Unknown;
}

bool TableChange::finish(const TableJobs::Job& job, const QString& targetRoom) {
    // The same move asked before, its answer lost, is made by this one: left
    // under way, it would swap the tables again once the next party sits at
    // the table left.
    QList<TableJobs::Job> done{job};
    for (const TableJobs::Job& j : TableJobs::jobs())
        if (j.kind == job.kind && j.deskId == job.deskId && j.bill == job.bill && j.targetId == job.targetId &&
            !(j == job))
            done << j;
    const DeskPtr left = PartyLines::tableNamed(job.deskId, job.deskName);
    const bool current = left == NSServer::getNowDesk();
    DeskPtr reached = PartyLines::tableNamed(job.targetId, job.targetName);
    if (reached == left) reached = NSServer::savedDesk(job.targetId, job.targetName);
    if (!targetRoom.isEmpty()) reached->m_strResName = targetRoom;
    // The target's file already holds lines of the party: a save of the
    // change's files was cut short and its note lost, or lines of the party
    // followed it there before (a table of its joined bill, left since).
    // Swapped again, the lines would be under both tables: the table left
    // gives the target those it does not hold yet.
    const bool partyAtTarget =
        reached->m_strLinesBill == job.bill && !job.bill.isEmpty() && !reached->m_DishList.isEmpty();
    if (!current && partyAtTarget) {
        const bool added = PartyLines::addMissing(*reached, PartyLines::takeOut(*left, job.bill));
        QList<FilesTogether::Change> files = NSServer::filesOf(*left);
        if (added) files << NSServer::filesOf(*reached);
        files << TableJobs::changed({}, done);
        return NSServer::saveTogether(files);
    }
    // With the party's record in hand, the lines the target kept for it go
    // with it, not to the table it left.
    if (current && partyAtTarget) PartyLines::addMissing(*left, std::exchange(reached->m_DishList, {}));
    // The two tables change places: the party's record (the current table,
    // when it is the one left) takes the target's identity, and the target's
    // saved lines take the table left.
    std::swap(left->m_strDeskID, reached->m_strDeskID);
    std::swap(left->m_strDeskName, reached->m_strDeskName);
    std::swap(left->m_strResName, reached->m_strResName);
    // What the party took off goes with it, as its bill does (the lists live
    // as long as the process that holds the party's table).
    if (current) NSServer::swapRubbishs(job.deskId, job.targetId);
    QList<FilesTogether::Change> files = NSServer::filesOf(*left);
    files << NSServer::filesOf(*reached) << TableJobs::changed({}, done);
    return NSServer::saveTogether(files);
}

bool TableChange::settle(const TableJobs::Job& job, const QString& here, const NSDeskClass::BillFate& fate) {
    // The server never moved it.
    if (here == job.bill) return TableJobs::end(job);
    if (fate.state == NSDeskClass::BillFate::Open && fate.deskId == job.targetId) return finish(job, QString());
    // The party went on elsewhere, or left: its lines follow it.
    const DeskPtr left = PartyLines::tableNamed(job.deskId, job.deskName);
    const QList<DishPtr> lines = PartyLines::takeOut(*left, job.bill);
    return PartyLines::place(job.deskId, job.deskName, job.bill, lines, fate, NSServer::filesOf(*left), {job});
}
