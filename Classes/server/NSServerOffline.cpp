// The offline store: the offline tables and the unsent lines of each server
// table, kept in the offline order files so they survive a restart.

#include "FilesTogether.h"
#include "NSDeskClass.h"
#include "NSServer.h"
#include "NumberingWaiters.h"
#include "OfflineOrderFile.h"
#include "PartyBill.h"
#include "PartyLines.h"
#include "ReservationImports.h"
#include "SendRoad.h"
#include "TextUtil.h"

#include <QFile>
#include <QFileInfo>

using OfflineOrderFile::Kind;

QString NSServer::outDeskPath() {
    return getDataPath() + QStringLiteral("/OUTDESK.ATD");
}

QString NSServer::deskFilePath(const QString& deskId) {
    // The id comes from the server or a phone: it may only ever name a file
    // of the data folder.
    if (!TextUtil::isSafeFileName(deskId)) return QString();
    return getDataPath() + QStringLiteral("/") + deskId + QStringLiteral(".ATD");
}

void NSServer::loadOutDesk() {
    // A move of lines a stop cut short is finished before any file is read.
    FilesTogether::finish(getDataPath());
    auto list = std::make_shared<QList<DeskPtr>>();
    const QString path = outDeskPath();
    if (QFileInfo(path).isFile()) *list = OfflineOrderFile::read(dataReadFromFile(path), Kind::OfflineTables);
    setOutDesk(list);
    // A reservation import a stop cut short: its dishes reached the table's
    // order file, or the search offers it again. Decided before anything
    // writes an order file.
    ReservationImports::settle(getDataPath());
}

namespace {

// The offline tables the file keeps: those holding lines, guests or a
// remark (a deleted list lives only as long as the program).
QList<DeskPtr> keptOutDesks() {
    QList<DeskPtr> kept;
    for (const DeskPtr& d : *NSServer::getOutDesk())
        if (d && (!d->m_DishList.isEmpty() || d->m_iClientNum != 0 || !d->m_strZTBZ.isEmpty())) kept << d;
    return kept;
}

// A table's order file and its waiters file: written one by one, never to be
// overwritten by an older move's note.
bool releaseTableFiles(const QString& orderFilePath) {
    return FilesTogether::release(NSServer::getDataPath(),
                                  {QFileInfo(orderFilePath).fileName(),
                                   QFileInfo(NumberingWaiters::pathFor(orderFilePath)).fileName()});
}

// A table's order file that is there but cannot be read (cut short,
// garbage, a folder in its place) is kept aside and the waiter told, never
// overwritten by the table's next save without a word.
void keepDamagedOrderFile(const QString& path) {
    if (QFileInfo::exists(path)) FilesTogether::keepAside(NSServer::getDataPath(), QFileInfo(path).fileName());
}

} // namespace

void NSServer::saveOutDesk() {
    if (!FilesTogether::release(getDataPath(), {QFileInfo(outDeskPath()).fileName()})) return;
    OfflineOrderFile::save(outDeskPath(), OfflineOrderFile::write(keptOutDesks(), Kind::OfflineTables));
}

void NSServer::saveSelectDish(const DeskPtr& desk) {
    if (!desk) return;
    const QString path = deskFilePath(desk->m_strDeskID);
    if (path.isEmpty() || !releaseTableFiles(path)) return;
    NumberingWaiters::saveWithOrderFile(path, OfflineOrderFile::write({desk}, Kind::TableOrder), *desk);
}

void NSServer::saveNowDesk() {
    saveSelectDish(getNowDesk());
}

void NSServer::saveSelectDish() {
    const DeskPtr now = getNowDesk();
    if (!now->m_strDeskID.isEmpty()) {
        saveNowDesk();
        return;
    }
    // An offline table put back as current after its empty record left the
    // list is written with the others.
    if (!getOutDesk()->contains(now)) getOutDesk()->append(now);
    saveOutDesk();
}

QList<FilesTogether::Change> NSServer::filesOf(const NSDeskClass& desk) {
    QList<FilesTogether::Change> files;
    const QString path = deskFilePath(desk.m_strDeskID);
    if (path.isEmpty()) return files;
    const QString name = QFileInfo(path).fileName();
    const QString side = QFileInfo(NumberingWaiters::pathFor(path)).fileName();
    // As a save of the one table: should the note be lost after a stop among
    // these files, every numbered line of the order file left still has its
    // waiter beside it.
    const NumberingWaiters::SideWrites waiters = NumberingWaiters::sideWrites(path, desk);
    if (waiters.before) files << FilesTogether::Change{side, NumberingWaiters::write(*waiters.before)};
    files << FilesTogether::Change{name, OfflineOrderFile::writeTable(desk)};
    if (waiters.after)
        files << FilesTogether::Change{side, waiters.after->isEmpty()
                                                 ? std::nullopt
                                                 : std::optional<QByteArray>(NumberingWaiters::write(*waiters.after))};
    return files;
}

QList<FilesTogether::Change> NSServer::filesOf(const QList<DeskPtr>& desks, bool withOutDesk) {
    QList<FilesTogether::Change> files;
    for (const DeskPtr& desk : desks)
        if (desk) files << filesOf(*desk);
    if (withOutDesk)
        files << FilesTogether::Change{QFileInfo(outDeskPath()).fileName(),
                                       OfflineOrderFile::write(keptOutDesks(), Kind::OfflineTables)};
    return files;
}

void NSServer::saveTogether(const QList<DeskPtr>& desks, bool withOutDesk) {
    saveTogether(filesOf(desks, withOutDesk));
}

bool NSServer::saveTogether(const QList<FilesTogether::Change>& files) {
    return FilesTogether::save(getDataPath(), files);
}

DeskPtr NSServer::savedDesk(const QString& deskId, const QString& deskName) {
    auto desk = std::make_shared<NSDeskClass>();
    desk->m_strDeskID = deskId;
    desk->m_strDeskName = deskName.isEmpty() ? deskId : deskName;
    const QString path = deskFilePath(deskId);
    if (path.isEmpty()) return desk;
    FilesTogether::finish(getDataPath());
    if (!QFileInfo(path).isFile()) {
        keepDamagedOrderFile(path);
        return desk;
    }
    if (!readSavedInto(path, dataReadFromFile(path), *desk)) keepDamagedOrderFile(path);
    return desk;
}

bool NSServer::readSavedInto(const QString& path, const QByteArray& bytes, NSDeskClass& desk) {
    QString party;
    if (!OfflineOrderFile::readInto(bytes, desk, &party)) return false;
    NumberingWaiters::apply(path, desk, 0);
    desk.m_strLinesBill = party;
    return true;
}

QString NSServer::savedLinesBill(const QString& deskId) {
    const QString path = deskFilePath(deskId);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return QString("");
    const QList<DeskPtr> desks = OfflineOrderFile::read(dataReadFromFile(path), Kind::TableOrder);
    return desks.isEmpty() ? QString("") : desks.first()->m_strLinesBill;
}

void NSServer::loadSelectDish(const DeskPtr& desk) {
    if (!desk) return;
    const QString path = deskFilePath(desk->m_strDeskID);
    if (path.isEmpty()) return;
    // A move that could not write this file earlier is written first.
    FilesTogether::finish(getDataPath());
    if (!QFileInfo(path).isFile()) {
        keepDamagedOrderFile(path);
        PartyLines::takeWaiting(*desk);
        return;
    }
    const qsizetype from = desk->m_DishList.size();
    const int guests = desk->m_iClientNum;
    QString party;
    if (!OfflineOrderFile::readInto(dataReadFromFile(path), *desk, &party)) {
        keepDamagedOrderFile(path);
        PartyLines::takeWaiting(*desk);
        return;
    }
    // A table read from the server seats the guests it counts now (a join,
    // another tablet): the file's count is that of its last save.
    if (desk->m_bBillRead) desk->m_iClientNum = guests;
    NumberingWaiters::apply(path, *desk, from);
    if (!desk->m_bBillRead) {
        if (desk->m_strLinesBill.isEmpty()) desk->m_strLinesBill = party;
    } else if (PartyBill::hasLeft(party, desk->m_strLinesBill, desk->m_namedFate)) {
        // Saved for a party that has left the table since: they go with it.
        desk->m_departed = NSDeskClass::Departed{party, desk->m_DishList.mid(from),
                                                 PartyBill::fateOf(party, desk->m_namedFate)};
        desk->m_DishList.resize(from);
        PartyLines::settle(desk);
    }
    // Lines kept under the bill the table holds now (they were ordered on it
    // read free, or their bill was joined into it) say so in the file too: a
    // job stopped before the next save finds them as this party's.
    const bool partyChanged =
        desk->m_bBillRead && party != desk->m_strLinesBill && desk->m_DishList.size() > from;
    // Lines waiting in the journal for the party read here are this table's too.
    PartyLines::takeWaiting(*desk);
    // A saved line whose reply was lost is the row the table shows stored,
    // and a saved return whose line the table no longer offers can never go:
    // they leave the files at once.
    if (SendRoad::settleByRows(desk->m_DishList, desk->m_DishList, *getMenuLookup())) {
        desk->RenumberParentPos();
        saveSelectDish(desk);
    } else if (partyChanged) {
        saveSelectDish(desk);
    }
}

void NSServer::loadNowDesk() {
    loadSelectDish(getNowDesk());
}

void NSServer::delSaveDish(const QString& deskId) {
    const QString path = deskFilePath(deskId);
    if (path.isEmpty() || !releaseTableFiles(path)) return;
    if (QFileInfo(path).isFile()) QFile::remove(path);
    const QString side = NumberingWaiters::pathFor(path);
    if (QFileInfo(side).isFile()) QFile::remove(side);
}
