#include "TableJobs.h"

#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSEncDec.h"
#include "NSServer.h"
#include "NumberingWaiters.h"
#include "OfflineOrderFile.h"
#include "PartyLines.h"
#include "SendRoad.h"
#include "TableChange.h"
#include "TableClear.h"
#include "TextUtil.h"
#include "WaiterSessions.h"
#include "XMLDocument.h"
#include "XmlText.h"

#include <QFile>
#include <QFileInfo>

namespace TableJobs {
namespace {

const char* const kKinds[] = {"change", "clear", "follow"};

QString path() { return NSServer::getDataPath() + u'/' + fileName(); }

QByteArray bytesOf(const QList<Job>& list) { return list.isEmpty() ? QByteArray() : write(list); }

bool store(const QList<Job>& list) {
    if (list.isEmpty()) return !QFileInfo(path()).isFile() || QFile::remove(path());
    return OfflineOrderFile::save(path(), write(list));
}

} // namespace

std::optional<Seen> look(const Job& job) {
    // The server tells a request's fate only under a session of this tablet:
    // without one the job waits for a waiter's login, never for the table's
    // state alone, which a request still on its way to the writer may yet change.
    if (!job.request.isEmpty() && WaiterSessions::token(NSServer::nowUserId()).isEmpty()) return std::nullopt;
    NSDeskClass table;
    table.m_strDeskID = job.deskId;
    table.m_strDeskName = job.deskName;
    QString outcome;
    if (!NSServer().readDesk(table, job.bill, job.request, &outcome)) return std::nullopt;
    Seen seen{table.m_strLinesBill, table.m_namedFate, Seen::Request::Untold};
    if (outcome == QLatin1String("done")) seen.request = Seen::Request::Done;
    else if (outcome == QLatin1String("refused")) seen.request = Seen::Request::Refused;
    else if (outcome == QLatin1String("none")) seen.request = Seen::Request::Unseen;
    if (seen.here == job.bill)
        seen.fate = {NSDeskClass::BillFate::Open, job.bill, job.bill, job.deskId, job.deskName};
    else if (seen.fate.named != job.bill)
        return std::nullopt; // a server that does not say where bills go
    if (seen.fate.deskId == job.deskId && seen.fate.deskName.isEmpty()) seen.fate.deskName = job.deskName;
    return seen;
}

bool finish(const Job& job, const Seen& seen) {
    // The server says it refused the request, or never saw it: nothing
    // changed on its side, whatever another tablet did to the table since.
    if (job.kind != Job::Follow &&
        (seen.request == Seen::Request::Refused || seen.request == Seen::Request::Unseen))
        return end(job);
    switch (job.kind) {
    case Job::Change: return TableChange::settle(job, seen.here, seen.fate);
    case Job::Clear: return TableClear::settle(job, seen.here, seen.fate);
    case Job::Follow:
        return PartyLines::place(job.deskId, job.deskName, job.bill, linesOf(job), seen.fate, {}, {job});
    }
    return false;
}

QString fileName() { return QStringLiteral("TABLE.JOBS"); }

QByteArray write(const QList<Job>& list) {
    Xml::Doc doc = Xml::newDoc("quorvin");
    for (const Job& j : list) {
        xmlNode* n = Xml::addChild(Xml::root(doc), "job");
        Xml::setAttr(n, "kind", QString::fromLatin1(kKinds[j.kind]));
        Xml::setAttr(n, "desk", XmlText::validChars(j.deskId));
        Xml::setAttr(n, "deskname", XmlText::validChars(j.deskName));
        Xml::setAttr(n, "bill", XmlText::validChars(j.bill));
        if (j.kind == Job::Change) {
            Xml::setAttr(n, "target", XmlText::validChars(j.targetId));
            Xml::setAttr(n, "targetname", XmlText::validChars(j.targetName));
        }
        if (!j.request.isEmpty()) Xml::setAttr(n, "request", j.request);
        if (j.kind == Job::Follow) {
            Xml::addChild(n, "lines", QString::fromLatin1(NSEncDec::encodeBase64(j.lines)));
            Xml::addChild(n, "waiters", QString::fromLatin1(NSEncDec::encodeBase64(j.waiters)));
        }
    }
    return Xml::dump(doc);
}

QList<Job> read(const QByteArray& bytes) {
    const Xml::Doc doc = XMLDocument(bytes);
    QList<Job> out;
    for (xmlNode* n : Xml::children(Xml::root(doc), "job")) {
        Job j;
        const QString kind = Xml::attr(n, "kind");
        if (kind == QLatin1String(kKinds[Job::Change])) j.kind = Job::Change;
        else if (kind == QLatin1String(kKinds[Job::Clear])) j.kind = Job::Clear;
        else if (kind == QLatin1String(kKinds[Job::Follow])) j.kind = Job::Follow;
        else continue;
        j.deskId = Xml::attr(n, "desk");
        j.deskName = Xml::attr(n, "deskname");
        j.bill = Xml::attr(n, "bill");
        j.request = Xml::attr(n, "request");
        // A number is plain digits; anything else asks under none.
        for (const QChar c : std::as_const(j.request))
            if (c < u'0' || c > u'9') j.request.clear();
        // A table id names files: one that cannot is no job of ours.
        if (!TextUtil::isSafeFileName(j.deskId)) continue;
        if (j.kind == Job::Change) {
            j.targetId = Xml::attr(n, "target");
            j.targetName = Xml::attr(n, "targetname");
            if (!TextUtil::isSafeFileName(j.targetId)) continue;
        }
        if (j.kind == Job::Follow) {
            bool ok = false, okWaiters = false;
            j.lines = NSEncDec::decodeBase64(Xml::childText(n, "lines").toLatin1(), &ok);
            j.waiters = NSEncDec::decodeBase64(Xml::childText(n, "waiters").toLatin1(), &okWaiters);
            if (!ok || !okWaiters) continue;
        }
        out << j;
    }
    return out;
}

QList<Job> jobs() {
    const QFileInfo info(path());
    if (!info.exists()) return {};
    QFile f(path());
    if (info.isFile() && f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        int error = 0;
        const Xml::Doc doc = XMLDocument(bytes, 0, &error);
        if (error == 0 && Xml::root(doc)) return read(bytes);
    }
    // A journal cut short, garbage or a folder: kept aside, never taken for
    // "nothing under way" without a word. Its jobs settle no more; what they
    // left stays in the order files as the last whole save wrote them.
    FilesTogether::keepAside(NSServer::getDataPath(), fileName());
    return {};
}

bool anyUnderWay() { return QFileInfo::exists(path()) && !jobs().isEmpty(); }

FilesTogether::Change changed(const QList<Job>& add, const QList<Job>& done) {
    QList<Job> list = jobs();
    list.removeIf([&](const Job& j) { return done.contains(j); });
    for (const Job& j : add)
        if (!list.contains(j)) list << j;
    const QByteArray bytes = bytesOf(list);
    return FilesTogether::Change{fileName(), bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes)};
}

bool begin(const Job& job) {
    // A save of the order files a stop left half done comes first.
    if (!FilesTogether::release(NSServer::getDataPath(), {fileName()})) return false;
    QList<Job> list = jobs();
    if (!list.contains(job)) list << job;
    return store(list);
}

Asked ask(const Job& job, const std::function<bool(bool* refused)>& request) {
    if (!begin(job)) return {};
    bool refused = false;
    if (request(&refused)) return {Asked::Answered, std::nullopt};
    // Asked again under its number: the server answers what it did.
    if (!refused && !job.request.isEmpty() && request(&refused)) return {Asked::Answered, std::nullopt};
    if (refused) {
        end(job);
        return {Asked::Refused, std::nullopt};
    }
    std::optional<Seen> seen = look(job);
    if (!seen || !finish(job, *seen)) return {};
    return {Asked::Settled, seen};
}

bool end(const Job& job) { return NSServer::saveTogether({changed({}, {job})}); }

Job follow(const NSDeskClass& from, const QString& bill, const QList<DishPtr>& lines) {
    NSDeskClass kept;
    kept.m_strDeskID = from.m_strDeskID;
    kept.m_strLinesBill = bill;
    kept.m_DishList = lines;
    Job j;
    j.kind = Job::Follow;
    j.deskId = from.m_strDeskID;
    j.deskName = from.m_strDeskName.isEmpty() ? from.m_strDeskID : from.m_strDeskName;
    j.bill = bill;
    j.lines = OfflineOrderFile::writeTable(kept);
    j.waiters = NumberingWaiters::write(NumberingWaiters::entriesOf(kept));
    return j;
}

QList<DishPtr> linesOf(const Job& job) {
    NSDeskClass desk;
    desk.m_strDeskID = job.deskId;
    if (!OfflineOrderFile::readInto(job.lines, desk)) return {};
    // Who numbered each unconfirmed line, as the waiters file would say.
    NumberingWaiters::apply(NumberingWaiters::read(job.waiters), desk, 0);
    return desk.m_DishList;
}

qint64 highestUid() {
    qint64 top = -1;
    for (const Job& job : jobs())
        for (const NumberingWaiters::Entry& e : NumberingWaiters::read(job.waiters))
            top = std::max(top, e.uid.toLongLong());
    return top;
}

bool settle(const Job& job) {
    const std::optional<Seen> seen = look(job);
    return seen && finish(job, *seen);
}

bool settle() {
    bool all = true;
    for (const Job& job : jobs()) {
        const std::optional<Seen> seen = look(job);
        // Out of reach: every other job would wait for the same server.
        if (!seen) return false;
        all = finish(job, *seen) && all;
    }
    return all;
}

} // namespace TableJobs
