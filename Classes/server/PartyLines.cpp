#include "PartyLines.h"

#include "NSDishClass.h"
#include "LanguageText.h"
#include "NSServer.h"
#include "OrderRow.h"
#include "ScreenHost.h"
#include "SendRoad.h"
#include "TextUtil.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace PartyLines {
namespace {

bool holdsUnsent(const NSDeskClass& table) {
    return std::any_of(table.m_DishList.cbegin(), table.m_DishList.cend(),
                       [](const DishPtr& l) { return l && SendRoad::isPending(*l); });
}

void tell(const QString& message) {
    if (ScreenHost* host = NSServer::getRootController())
        host->showAlert(langText("tishi"), message, langText("onok"));
}

// Tables whose party's unsent lines were sent after it, told to the waiter:
// table left -> table reached.
QHash<QString, QString>& movesTold() {
    static QHash<QString, QString> moves;
    return moves;
}

void tellMoved(const QString& fromId, const QString& fromName, const NSDeskClass& target,
               const QList<DishPtr>& lines) {
    movesTold().insert(fromId, target.m_strDeskID);
    tell(TextUtil::formatArgs(langText("partymoved"), fromName, target.m_strDeskName, namesOf(lines)));
}

bool placeUnsent(const QString& fromId, const QString& fromName, const QString& bill, const QList<DishPtr>& lines,
                 const NSDeskClass::BillFate& fate, const QList<FilesTogether::Change>& files,
                 const QList<TableJobs::Job>& done);

} // namespace

DeskPtr tableNamed(const QString& id, const QString& name) {
    const DeskPtr now = NSServer::getNowDesk();
    if (now && !id.isEmpty() && now->m_strDeskID == id) return now;
    return NSServer::savedDesk(id, name);
}

namespace {

bool sameLine(const NSDishClass& a, const NSDishClass& b) {
    // Without a menu (none synced yet) tastes compare by their ids alone.
    const std::shared_ptr<const DishMenuLookup> lookup = NSServer::getMenuLookup();
    const DishMenuLookup& menu = lookup ? *lookup : DishMenuLookup::none();
    return a.m_struid == b.m_struid && a.m_strUserID == b.m_strUserID && a.m_strRemark == b.m_strRemark &&
           LineMatch::same(OrderRow::ordered(a, menu), OrderRow::ordered(b, menu));
}

} // namespace

bool addMissing(NSDeskClass& to, const QList<DishPtr>& lines) {
    const qsizetype held = to.m_DishList.size();
    QList<const NSDishClass*> matched;
    for (const DishPtr& l : lines) {
        if (!l) continue;
        const auto end = to.m_DishList.cbegin() + held;
        const auto same = std::find_if(to.m_DishList.cbegin(), end, [&](const DishPtr& r) {
            return r && !matched.contains(r.get()) && sameLine(*r, *l);
        });
        if (same != end) matched << same->get();
        else to.m_DishList.append(l);
    }
    to.RenumberParentPos();
    return to.m_DishList.size() != held;
}

void takeSaved(NSDeskClass& desk) {
    if (desk.m_strDeskID.isEmpty()) return;
    const DeskPtr saved = NSServer::savedDesk(desk.m_strDeskID, desk.m_strDeskName);
    if (saved->m_strLinesBill != desk.m_strLinesBill) return;
    QList<DishPtr> unsent;
    for (const DishPtr& l : std::as_const(saved->m_DishList))
        if (l && SendRoad::isPending(*l)) unsent << l;
    addMissing(desk, unsent);
}

QList<DishPtr> takeOut(NSDeskClass& table, const QString& bill) {
    QList<DishPtr> lines;
    if (table.m_strLinesBill != bill) return lines;
    for (const DishPtr& l : std::as_const(table.m_DishList))
        if (l && SendRoad::isPending(*l)) lines << l;
    table.m_DishList.removeIf([&](const DishPtr& l) { return lines.contains(l); });
    table.RenumberParentPos();
    return lines;
}

QString namesOf(const QList<DishPtr>& lines) {
    QStringList names;
    for (const DishPtr& l : lines)
        if (l && !l->isGroupMember()) names << l->m_strCaipName;
    return names.join(langText("namesep"));
}

bool place(const QString& fromId, const QString& fromName, const QString& bill, const QList<DishPtr>& lines,
           const NSDeskClass::BillFate& fate, const QList<FilesTogether::Change>& files,
           const QList<TableJobs::Job>& done) {
    // A line whose send went unconfirmed and that the server stored on the
    // party's bill is sent: it neither follows the party nor goes as unsent,
    // and the waiter hears it reached the bill.
    QList<DishPtr> unsent = lines;
    SendRoad::dropStored(unsent, fate.stored, *NSServer::getMenuLookup());
    QList<DishPtr> stored;
    for (const DishPtr& l : lines)
        if (l && !unsent.contains(l)) stored << l;
    if (!placeUnsent(fromId, fromName, bill, unsent, fate, files, done)) return false;
    if (stored.isEmpty()) return true;
    if (fate.state == NSDeskClass::BillFate::Open)
        tell(TextUtil::formatArgs(langText("partystored2"), fromName, fate.deskName, namesOf(stored)));
    else
        tell(TextUtil::formatArgs(langText("partystored"), fromName, namesOf(stored)));
    return true;
}

namespace {

bool placeUnsent(const QString& fromId, const QString& fromName, const QString& bill, const QList<DishPtr>& lines,
                 const NSDeskClass::BillFate& fate, const QList<FilesTogether::Change>& files,
                 const QList<TableJobs::Job>& done) {
    QList<FilesTogether::Change> all = files;
    if (lines.isEmpty()) {
        all << TableJobs::changed({}, done);
        return NSServer::saveTogether(all);
    }
    switch (fate.state) {
    case NSDeskClass::BillFate::Unknown: {
        // Nobody said where the party went: the lines wait for the server.
        NSDeskClass from;
        from.m_strDeskID = fromId;
        from.m_strDeskName = fromName;
        all << TableJobs::changed({TableJobs::follow(from, bill, lines)}, done);
        return NSServer::saveTogether(all);
    }
    case NSDeskClass::BillFate::None:
    case NSDeskClass::BillFate::Closed: {
        all << TableJobs::changed({}, done);
        if (!NSServer::saveTogether(all)) return false;
        tell(TextUtil::formatArgs(langText("partyleft"), fromName, namesOf(lines)));
        return true;
    }
    case NSDeskClass::BillFate::Open:
        break;
    }
    DeskPtr target = tableNamed(fate.deskId, fate.deskName);
    // Back at the very table it left (its bill was joined into the one there
    // now): read again from its file, not written yet, that table holds the
    // lines still. It is what `files` writes for it.
    if (target->m_strDeskID == fromId && target != NSServer::getNowDesk()) {
        const QString path = NSServer::deskFilePath(fromId);
        const QString name = QFileInfo(path).fileName();
        const FilesTogether::Change* written = nullptr;
        for (const FilesTogether::Change& c : files)
            if (c.name == name) written = &c;
        if (written) {
            auto left = std::make_shared<NSDeskClass>();
            left->m_strDeskID = target->m_strDeskID;
            left->m_strDeskName = target->m_strDeskName;
            if (!written->bytes || NSServer::readSavedInto(path, *written->bytes, *left)) target = left;
        }
    }
    // Lines ordered there on the table read free are for the next party this
    // tablet reads there; a party that came by a change or a join, unseen,
    // must not take them along when it goes on. Its own lines wait for the
    // server to say where it is, until that table's lines have a party.
    if (target->m_strLinesBill.isEmpty() && holdsUnsent(*target)) {
        NSDeskClass left;
        left.m_strDeskID = fromId;
        left.m_strDeskName = fromName;
        // Kept under the bill the party is at now, so any table of it that
        // this tablet reads takes them (takeWaiting).
        all << TableJobs::changed({TableJobs::follow(left, fate.bill.isEmpty() ? bill : fate.bill, lines)}, done);
        return NSServer::saveTogether(all);
    }
    QList<TableJobs::Job> waiting;
    // Lines the tablet saved there for another party are not this party's:
    // they wait for the server to say where theirs is, asked at once below.
    // That party may have left the table too, or be this very party now (its
    // bill joined into this one): only the server knows which.
    if (!target->m_strLinesBill.isEmpty() && target->m_strLinesBill != fate.bill) {
        QList<DishPtr> theirs;
        for (const DishPtr& l : std::as_const(target->m_DishList))
            if (l && SendRoad::isPending(*l)) theirs << l;
        if (!theirs.isEmpty()) {
            waiting << TableJobs::follow(*target, target->m_strLinesBill, theirs);
            target->m_DishList.removeIf([&](const DishPtr& l) { return theirs.contains(l); });
        }
    }
    for (const DishPtr& l : lines)
        if (l) target->m_DishList.append(l);
    target->RenumberParentPos();
    target->m_strLinesBill = fate.bill;
    all << NSServer::filesOf(*target) << TableJobs::changed(waiting, done);
    if (!NSServer::saveTogether(all)) return false;
    // Back at the table they waited for: nothing moved that the waiter saw.
    if (target->m_strDeskID != fromId) tellMoved(fromId, fromName, *target, lines);
    // Left in the journal, a party joined into this one would miss its own
    // table's lines on any read that does not settle jobs first. Asked now;
    // one level only, so a server that keeps moving bills cannot keep this
    // going (what is left waits for the next settling).
    static int asking = 0;
    if (asking == 0) {
        ++asking;
        for (const TableJobs::Job& job : std::as_const(waiting))
            TableJobs::settle(job);
        --asking;
    }
    return true;
}

} // namespace

void takeWaiting(NSDeskClass& desk) {
    const QString bill = desk.m_strLinesBill;
    if (desk.m_strDeskID.isEmpty() || bill.isEmpty() || !desk.m_bBillRead || !TableJobs::anyUnderWay()) return;
    QList<TableJobs::Job> theirs;
    for (const TableJobs::Job& job : TableJobs::jobs())
        if (job.kind == TableJobs::Job::Follow && job.bill == bill) theirs << job;
    if (theirs.isEmpty()) return;
    struct Came {
        const TableJobs::Job* job;
        QList<DishPtr> lines;
    };
    QList<Came> came;
    QList<DishPtr> all;
    for (const TableJobs::Job& job : std::as_const(theirs)) {
        QList<DishPtr> lines = TableJobs::linesOf(job);
        // What the table's rows show stored, or can never go, is no longer to send.
        SendRoad::settleByRows(lines, desk.m_DishList, *NSServer::getMenuLookup());
        all << lines;
        came << Came{&job, lines};
    }
    desk.m_DishList << all;
    desk.RenumberParentPos();
    QList<FilesTogether::Change> files = NSServer::filesOf(desk);
    files << TableJobs::changed({}, theirs);
    if (!NSServer::saveTogether(files)) {
        // Not written: they wait in the journal.
        desk.m_DishList.removeIf([&](const DishPtr& l) { return all.contains(l); });
        desk.RenumberParentPos();
        return;
    }
    for (const Came& c : std::as_const(came))
        if (!c.lines.isEmpty() && c.job->deskId != desk.m_strDeskID)
            tellMoved(c.job->deskId, c.job->deskName, desk, c.lines);
}

QString movedFrom(const QString& fromId) { return movesTold().value(fromId); }

void forgetMoves() { movesTold().clear(); }

void settle(NSDeskClass& from) {
    if (!from.m_departed) return;
    const NSDeskClass::Departed gone = *from.m_departed;
    from.m_departed.reset();
    from.RenumberParentPos();
    const QString name = from.m_strDeskName.isEmpty() ? from.m_strDeskID : from.m_strDeskName;
    place(from.m_strDeskID, name, gone.bill, gone.lines, gone.fate, NSServer::filesOf(from));
}

void settle(const DeskPtr& from) {
    if (from) settle(*from);
}

void settle(NSDeskClass& from, const QString& partyBefore) {
    settle(from);
    const DeskPtr now = NSServer::getNowDesk();
    // The current table's lines, read again: those waiting for its party are among them.
    if (now.get() == &from) takeWaiting(from);
    if (!partyBefore.isEmpty() || from.m_strLinesBill.isEmpty() || from.m_strDeskID.isEmpty() || now.get() != &from)
        return;
    if (holdsUnsent(from)) NSServer::saveTogether(NSServer::filesOf(from));
}

} // namespace PartyLines
