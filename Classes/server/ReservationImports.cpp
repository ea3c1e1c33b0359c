/*
 * Keeps the list of unfinished imports as one XML document on disk. No list is held in memory
 * between calls: each change reads the whole file, alters the list and writes it back, or removes
 * the file once the list is empty. An import passes through asked(), landing() and forget() in
 * that order. After a stop, settle() compares the count landing() stored with the lines now in the
 * table's order file to tell which imports are finished.
 */
#include "ReservationImports.h"

#include "NSDeskClass.h"
#include "NSEncDec.h"
#include "OfflineOrderFile.h"
#include "SendRoad.h"
#include "TextUtil.h"
#include "XMLDocument.h"
#include "XmlText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ReservationImports {
namespace {

void putAttr(xmlNode* n, const char* name, const QString& value) {
    Xml::setAttr(n, name, XmlText::validChars(value));
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool storeAll(const QString& dataFolder, const QList<Entry>& list) {
    const QString path = pathIn(dataFolder);
    // The file exists only while an import is kept, so an empty list with no file already counts
    // as stored.
    if (list.isEmpty()) return !QFileInfo(path).isFile() || QFile::remove(path);
    return OfflineOrderFile::save(path, write(list));
}

// The lines a table's order file holds; -1 when its id names no file.
int orderFileLines(const QString& dataFolder, const QString& deskId) {
    // The id becomes part of a path. The -1 can equal no landing count, since settle() compares
    // only counts of 0 or more, so such an entry is kept.
    if (!TextUtil::isSafeFileName(deskId)) return -1;
    int n = 0;
    const QByteArray bytes = fileBytes(dataFolder + u'/' + deskId + QStringLiteral(".ATD"));
    for (const DeskPtr& desk : OfflineOrderFile::read(bytes, OfflineOrderFile::Kind::TableOrder))
        n += int(desk->m_DishList.size());
    return n;
}

} // namespace

QString pathIn(const QString& dataFolder) {
    return dataFolder + QStringLiteral("/RESERVATION.IMPORTS");
}

QByteArray write(const QList<Entry>& entries) {
    Xml::Doc doc = Xml::newDoc("quorvin");
    for (const Entry& e : entries) {
        xmlNode* n = Xml::addChild(Xml::root(doc), "import");
        const NSDingDClass& r = e.listed;
        putAttr(n, "id", r.m_strOrderid);
        putAttr(n, "desk", e.deskId);
        putAttr(n, "deskname", e.deskName);
        putAttr(n, "room", e.roomName);
        putAttr(n, "company", r.m_strTogoName);
        putAttr(n, "booked", r.m_strOrderTime);
        putAttr(n, "dining", r.m_strSendTime);
        putAttr(n, "amount", r.m_strTotalPrice);
        putAttr(n, "guests", r.m_strEatNum);
        putAttr(n, "guest", r.m_strUserName);
        putAttr(n, "phone", r.m_strUserTel);
        // Left out while it is -1: read() then finds no attribute and keeps the default. A count
        // of 0 is written, being a real count.
        if (e.landing >= 0) putAttr(n, "landing", QString::number(e.landing));
        // Without a request number the bill, waiter and reservation are not written either, so
        // they do not survive a save.
        if (!e.request.isEmpty()) {
            putAttr(n, "request", e.request);
            putAttr(n, "billread", e.billRead);
            if (!e.waiter.isEmpty()) putAttr(n, "waiter", e.waiter);
            if (!e.reservation.isEmpty())
                Xml::addChild(n, "read", QString::fromLatin1(NSEncDec::encodeBase64(e.reservation)));
        }
    }
    return Xml::dump(doc);
}

QList<Entry> read(const QByteArray& bytes) {
    const Xml::Doc doc = XMLDocument(bytes);
    QList<Entry> out;
    for (xmlNode* n : Xml::children(Xml::root(doc), "import")) {
        Entry e;
        e.listed.m_strOrderid = Xml::attr(n, "id");
        e.deskId = Xml::attr(n, "desk");
        // An entry lacking its reservation id or table is skipped, and so is gone from the file at
        // the next write of the list.
        if (e.listed.m_strOrderid.isEmpty() || e.deskId.isEmpty()) continue;
        e.deskName = Xml::attr(n, "deskname");
        e.roomName = Xml::attr(n, "room");
        e.listed.m_strTogoName = Xml::attr(n, "company");
        e.listed.m_strOrderTime = Xml::attr(n, "booked");
        e.listed.m_strSendTime = Xml::attr(n, "dining");
        e.listed.m_strTotalPrice = Xml::attr(n, "amount");
        e.listed.m_strEatNum = Xml::attr(n, "guests");
        e.listed.m_strUserName = Xml::attr(n, "guest");
        e.listed.m_strUserTel = Xml::attr(n, "phone");
        if (Xml::hasAttr(n, "landing")) e.landing = TextUtil::intValue(Xml::attr(n, "landing"));
        e.request = Xml::attr(n, "request");
        e.billRead = Xml::attr(n, "billread");
        e.waiter = Xml::attr(n, "waiter");
        for (const QChar c : std::as_const(e.request))
            if (c < u'0' || c > u'9') e.request.clear();
        if (!e.request.isEmpty()) {
            bool ok = false;
            e.reservation = NSEncDec::decodeBase64(Xml::childText(n, "read").toLatin1(), &ok);
            // Bytes that do not decode count as no reservation kept; the entry stays, with its
            // request, bill and waiter.
            if (!ok) e.reservation.clear();
        }
        out << e;
    }
    return out;
}

QList<Entry> entries(const QString& dataFolder) {
    const QString path = pathIn(dataFolder);
    return QFileInfo(path).isFile() ? read(fileBytes(path)) : QList<Entry>();
}

std::optional<Entry> entryOf(const QString& dataFolder, const QString& reservationId) {
    for (const Entry& e : entries(dataFolder))
        if (e.listed.m_strOrderid == reservationId) return e;
    return std::nullopt;
}

bool asked(const QString& dataFolder, const Entry& entry) {
    QList<Entry> list = entries(dataFolder);
    list.removeIf([&](const Entry& e) { return e.listed.m_strOrderid == entry.listed.m_strOrderid; });
    Entry fresh = entry;
    // Asked again, the import has not landed: an old count left here could match the order file by
    // chance and make settle() drop the entry.
    fresh.landing = -1;
    list << fresh;
    return storeAll(dataFolder, list);
}

// `desk` must already hold the new dishes. Only lines the order file keeps are counted, as
// settle() compares with what is read back from it: 7 kept lines plus 3 reserved ones give 10, and
// a line that is not kept adds nothing.
bool landing(const QString& dataFolder, const QString& reservationId, const NSDeskClass& desk) {
    int lines = 0;
    for (const DishPtr& line : desk.m_DishList)
        if (line && SendRoad::keptInOrderFile(*line)) ++lines;
    QList<Entry> list = entries(dataFolder);
    for (Entry& e : list)
        if (e.listed.m_strOrderid == reservationId) e.landing = lines;
    return storeAll(dataFolder, list);
}

bool forget(const QString& dataFolder, const QString& reservationId) {
    QList<Entry> list = entries(dataFolder);
    // Nothing kept for the reservation is success, and the file is not rewritten.
    if (list.removeIf([&](const Entry& e) { return e.listed.m_strOrderid == reservationId; }) == 0)
        return true;
    return storeAll(dataFolder, list);
}

void settle(const QString& dataFolder) {
    const QList<Entry> before = entries(dataFolder);
    QList<Entry> after;
    for (Entry e : before) {
        if (e.landing >= 0) {
            if (orderFileLines(dataFolder, e.deskId) == e.landing) continue;
            // With 10 stored and 7 lines found, the dishes never landed. The count is cleared, or
            // 3 dishes ordered later would make 10 and the next start would take the import for
            // done.
            e.landing = -1;
        }
        after << e;
    }
    // A cleared count leaves the size unchanged, so the old list is also searched for landing
    // entries; with none, nothing is written.
    if (after.size() != before.size() ||
        std::any_of(before.cbegin(), before.cend(), [](const Entry& e) { return e.landing >= 0; }))
        storeAll(dataFolder, after);
}

} // namespace ReservationImports
