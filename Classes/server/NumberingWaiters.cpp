/*
 * Saves, reads and reapplies the waiter of each waiting line, in step with the order file.
 * saveWithOrderFile() asks sideWrites() what to write before and after the order file, and
 * sideWrites() compares the desk's lines with the entries on disk. For lines read back, apply()
 * matches entries to them again, while highestUid() scans the side files of a whole folder. No
 * entries are kept in memory between calls: the disk is read each time.
 */
#include "NumberingWaiters.h"

#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "OfflineOrderFile.h"
#include "SendRoad.h"
#include "XMLDocument.h"
#include "XmlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace NumberingWaiters {
namespace {

bool isNumber(const QString& uid) { return SendRoad::isLineNumber(uid); }

QList<Entry> readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return read(f.readAll());
}

} // namespace

QString pathFor(const QString& orderFilePath) { return orderFilePath + QStringLiteral(".WAITERS"); }

QList<Entry> entriesOf(const NSDeskClass& desk) {
    QList<Entry> out;
    for (const DishPtr& line : desk.m_DishList)
        if (line && SendRoad::keptInWaitersFile(*line))
            out << Entry{line->m_struid, line->m_strCaipID(), line->m_strUserID};
    return out;
}

QByteArray write(const QList<Entry>& entries) {
    Xml::Doc doc = Xml::newDoc("quorvin");
    for (const Entry& e : entries) {
        xmlNode* n = Xml::addChild(Xml::root(doc), "line");
        Xml::setAttr(n, "uid", XmlText::validChars(e.uid));
        Xml::setAttr(n, "dish", XmlText::validChars(e.dishId));
        Xml::setAttr(n, "waiter", XmlText::validChars(e.waiter));
    }
    return Xml::dump(doc);
}

QList<Entry> read(const QByteArray& bytes) {
    const Xml::Doc doc = XMLDocument(bytes);
    QList<Entry> out;
    for (xmlNode* n : Xml::children(Xml::root(doc), "line")) {
        Entry e{Xml::attr(n, "uid"), Xml::attr(n, "dish"), Xml::attr(n, "waiter")};
        // An entry without a number could match no line, and one without a waiter would give it
        // nothing, so both are dropped.
        if (isNumber(e.uid) && !e.waiter.isEmpty()) out << e;
    }
    return out;
}

SideWrites sideWrites(const QString& orderFilePath, const NSDeskClass& desk) {
    const QString side = pathFor(orderFilePath);
    const QList<Entry> now = entriesOf(desk);
    const bool sideExists = QFileInfo(side).isFile();
    if (now.isEmpty() && !sideExists) return {};
    const QList<Entry> before = sideExists ? readFile(side) : QList<Entry>();
    QList<Entry> both = before;
    for (const Entry& e : now)
        if (!both.contains(e)) both << e;
    // With A and B on disk and B and C on the desk, `before` is A, B, C and `after` is B, C. With
    // B alone on the desk nothing is new, so only `after` is set.
    SideWrites w;
    if (both != before) w.before = both;
    // An empty `after` is set even when the side file held no entry, so that a leftover file is
    // removed.
    if (now != both || now.isEmpty()) w.after = now;
    return w;
}

bool saveWithOrderFile(const QString& orderFilePath, const QByteArray& orderFile, const NSDeskClass& desk) {
    const QString side = pathFor(orderFilePath);
    const SideWrites w = sideWrites(orderFilePath, desk);
    if (w.before && !OfflineOrderFile::save(side, write(*w.before))) return false;
    if (!OfflineOrderFile::save(orderFilePath, orderFile)) return false;
    if (!w.after) return true;
    // From here on false means only that the side file is behind: the order file is already
    // written.
    if (w.after->isEmpty()) return QFile::remove(side);
    return OfflineOrderFile::save(side, write(*w.after));
}

void apply(const QString& orderFilePath, NSDeskClass& desk, qsizetype from) {
    const QString side = pathFor(orderFilePath);
    if (!QFileInfo(side).isFile()) return;
    apply(readFile(side), desk, from);
}

void apply(QList<Entry> entries, NSDeskClass& desk, qsizetype from) {
    for (qsizetype i = from; i < desk.m_DishList.size() && !entries.isEmpty(); ++i) {
        const DishPtr& line = desk.m_DishList[i];
        if (!line || !isNumber(line->m_struid) || !line->m_strUserID.isEmpty()) continue;
        for (qsizetype k = 0; k < entries.size(); ++k) {
            if (entries[k].uid != line->m_struid || entries[k].dishId != line->m_strCaipID()) continue;
            line->m_strUserID = entries[k].waiter;
            // Used up, so a second line with the same uid and dish takes the next matching entry,
            // not this one again.
            entries.removeAt(k);
            break;
        }
    }
}

qint64 highestUid(const QString& dataFolder) {
    // A folder that does not exist lists no files, so the result stays -1.
    qint64 top = -1;
    const QStringList names = QDir(dataFolder).entryList({QStringLiteral("*.ATD.WAITERS")}, QDir::Files);
    for (const QString& name : names)
        for (const Entry& e : readFile(dataFolder + u'/' + name)) top = std::max(top, e.uid.toLongLong());
    return top;
}

} // namespace NumberingWaiters
