// The skin, movie and picture download: each file set is mirrored from the
// server's list into its folder, fetching a file only when the tablet lacks it
// or holds a clearly older version. A few files are fetched at once over
// connections of their own; they are taken in list order and counted in list
// order, so a download that fails stops after the same prefix as one file at
// a time would. One writer thread writes the fetched files whole, without a
// flush each; every few megabytes or couple of seconds, on a thread of its
// own, and when the step ends or fails, one flush makes them durable
// together, and only then does the set's version map name them. So the map
// never names a file that is not complete on disk, and a stopped run resumes
// at most a few seconds' worth of files before where it stopped. The last
// flush, after the last file came, runs while the caller goes on (the sync
// rebuilds its menu meanwhile): the step's answer waits for it.

#include "DurableVersionMap.h"
#include "FileBatch.h"
#include "FileFetchPool.h"
#include "FileWriter.h"
#include "NSATreeClass.h"
#include "NSServer.h"
#include "NSTcpNet.h"
#include "NSTcpPacket.h"
#include "PropertyList.h"
#include "ScreenHost.h"
#include "TextUtil.h"

#include <QFileInfo>
#include <QSet>

#include <cstdlib>
#include <future>
#include <memory>

namespace {

struct FileSet {
    const char* list;     // list name of the tree request
    QString (*folder)();
    const char* map;      // version map in the folder
    const char* kind;     // file kind of the file request
    const char* listText; // toast before the list
    const char* fileText; // toast before each fetched file
};

const FileSet kSkins{"skindir", &NSServer::getSkinsPath, "skins.dat", "png", "正在获取皮肤数据...",
                     "正在更新文件(%i/%i)\r\n%@"};
const FileSet kMovies{"mediadir", &NSServer::getMediaPath, "media.dat", "mpg", "正在获取视频数据...",
                      "正在更新文件(%i/%i)\r\n%@"};
const FileSet kPictures{"picdir", &NSServer::getCaippicPath, "caippic.dat", "bmp", "正在获取图片信息...",
                        "正在更新图片(%i/%i)\r\n%@"};

constexpr const char* kFileNotReceived = "接收图片数据异常,请检查网络";

// A listed version this close to the stored one is the same file.
constexpr qint64 kVersionSlack = 10;
// Files fetched at once: while one connection waits for its reply the other
// carries a file, which hides each request's round trip; more only crowd a
// tablet's few cores with threads that take turns, and the server's
// connections.
constexpr int kConnections = 2;
// Fetched bytes that may wait for the writer: a few megabytes keep the
// network busy while the disk takes its turn.
constexpr qint64 kWaitingBytes = 8 * 1024 * 1024;

bool isExcluded(const QString& upperName) {
    for (const char* part : {".DB", ".EXE", ".BAK"})
        if (upperName.contains(QLatin1String(part))) return true;
    return false;
}

// A file the server cannot deliver comes back as its error reply, and a small
// file's count of bytes is soon reached: that must not be stored as the file.
// No file of these sets begins like a reply of the protocol.
bool isServerReply(const QByteArray& bytes) {
    if (!bytes.startsWith("<?xml")) return false;
    const qsizetype declEnd = bytes.indexOf("?>");
    if (declEnd < 0) return true; // cut off inside the declaration
    return bytes.mid(declEnd + 2, 32).trimmed().startsWith("<quorvin");
}

// A fetched file's job: fetched, checked, handed to the writer.
enum FileOutcome { kFetched = 0, kNotFetched, kNotAFile, kNotWritten };

struct Wanted {
    QString name;
    qint64 version;
    qint64 size;
    int position; // in the server's list, for the toast
};

// The toast before each file ("...(%i/%i)\r\n%@": its place, the list's
// length, its name), put together from the format's pieces, found once: the
// formatter costs more per file than the file's request.
class FileToast {
public:
    explicit FileToast(const char* format) : m_format(QString::fromUtf8(format)) {
        qsizetype at = 0;
        for (const char* mark : {"%i", "%i", "%@"}) {
            const qsizetype found = m_format.indexOf(QLatin1String(mark), at);
            if (found < 0) {
                m_pieces.clear();
                return;
            }
            m_pieces << m_format.mid(at, found - at);
            at = found + 2;
        }
        m_pieces << m_format.mid(at);
    }
    QString operator()(int position, int count, const QString& name) const {
        if (m_pieces.size() != 4) return TextUtil::formatArgs(m_format, position, count, name);
        QString text;
        text.reserve(m_format.size() + name.size() + 16);
        text += m_pieces[0];
        text += QString::number(position);
        text += m_pieces[1];
        text += QString::number(count);
        text += m_pieces[2];
        text += name;
        text += m_pieces[3];
        return text;
    }

private:
    QString m_format;
    QStringList m_pieces;
};

std::future<bool> answered(bool ok) {
    std::promise<bool> p;
    p.set_value(ok);
    return p.get_future();
}

// A step's files and version map, kept until its last flush is done.
struct DownloadStep {
    FileBatch files;
    DurableVersionMap map;
    DownloadStep(const QString& folder, const QString& mapPath, const PropertyList::Dict& versions)
        : files(folder), map(files, mapPath, versions) {}
};

// The set mirrored; the answer comes once the step's last flush is done,
// which runs on a thread of its own from when the last file came.
std::future<bool> mirror(const FileSet& set) {
    NSServer::showToast(QString::fromUtf8(set.listText));
    NSTcpPacket list(NSServer::link(), NSTcpPacket::kTreeData);
    std::shared_ptr<NSATreeClass> tree = std::make_shared<NSATreeClass>();
    if (!list.sendPacketForTreeData(QString::fromLatin1(set.list), tree)) return answered(false);

    const QString folder = set.folder();
    const QString mapPath = folder + QStringLiteral("/") + QString::fromLatin1(set.map);
    const PropertyList::Dict versions = PropertyList::readDict(mapPath);
    const int count = tree->m_length - 1;
    QList<Wanted> wanted;
    // A name listed twice is asked for once: the server answers both alike,
    // and two fetches at once must not write one file.
    QSet<QString> seen;
    for (int i = 1; i < tree->m_length; ++i) {
        const QString name = tree->m_name.value(i).toUpper();
        const qint64 version = TextUtil::intValue(tree->m_state.value(i));
        const qint64 size = TextUtil::intValue(tree->m_code.value(i));
        if (size <= 0 || isExcluded(name)) continue;
        // A listed name only ever names a file of the set's folder.
        if (!TextUtil::isSafeFileName(name)) continue;
        const auto stored = versions.constFind(name);
        if (stored != versions.cend() && std::llabs(version - TextUtil::intValue(*stored)) < kVersionSlack &&
            QFileInfo::exists(folder + QStringLiteral("/") + name))
            continue;
        if (seen.contains(name)) continue;
        seen.insert(name);
        wanted.append({name, version, size, i});
    }

    const auto step = std::make_shared<DownloadStep>(folder, mapPath, versions);
    FileBatch& files = step->files;
    DurableVersionMap& map = step->map;
    files.removeLeftovers();
    // The map stops naming every file about to be replaced before any new
    // one, not yet on disk, takes its place: those are fetched again anyway.
    for (const Wanted& w : wanted) map.remove(w.name);
    // A map that cannot be written would let the next run fetch all again
    // and later writes fail the same way: the step stops as for a file.
    if (!map.checkpoint()) return answered(false);

    const QString kind = QString::fromLatin1(set.kind);
    const FileToast toast(set.fileText);
    bool fetched = false;
    {
        // Before the pool: the pool's jobs hand their files over until it stops.
        FileWriter writer(files, wanted.size(), kWaitingBytes);
        // One exchange for the whole set, however many connections serve it.
        fetched = NSTcpPacket::runExchange(NSServer::link(), [&] {
            FileFetchPool pool(
                wanted.size(), kConnections, NSTcpPacket::kGetFile,
                [&](qsizetype k) { NSServer::showToast(toast(wanted[k].position, count, wanted[k].name)); },
                [&](qsizetype k, NSTcpPacket& get, NSTcpNet& tcp) {
                    const Wanted& w = wanted[k];
                    QByteArray bytes;
                    if (!get.fetchFile(tcp, w.name, w.size, kind, bytes, writer.spare(w.size))) return kNotFetched;
                    if (isServerReply(bytes)) return kNotAFile;
                    writer.add(k, w.name, std::move(bytes));
                    return kFetched;
                });
            map.startFlushing();
            for (qsizetype k = 0; k < wanted.size(); ++k) {
                int outcome = pool.outcome(k);
                if (outcome == kFetched && !writer.written(k)) outcome = kNotWritten;
                if (outcome != kFetched || map.failed()) {
                    pool.stop();
                    // Told like a file that did not arrive whole.
                    if (outcome == kNotAFile) NSServer::showToast(QString::fromUtf8(kFileNotReceived));
                    return false;
                }
                map.name(wanted[k].name, QString::number(wanted[k].version));
            }
            pool.stop();
            return true;
        });
    }
    // What was named so far is named on disk, also after a failure.
    return std::async(std::launch::async, [step, fetched] { return step->map.checkpoint() && fetched; });
}

} // namespace

bool NSServer::updateSys(const QVariant&) {
    createDir();
    return mirror(kSkins).get() && mirror(kMovies).get();
}

bool NSServer::ayncPic(const QVariant&) { return mirror(kPictures).get(); }

std::future<bool> NSServer::fetchPictures() { return mirror(kPictures); }

bool NSServer::downloadCSH() {
    ScreenHost* host = getRootController();
    if (host) host->setIdleTimerDisabled(true);
    const bool ok = updateSys() && ayncCaip();
    if (host) host->setIdleTimerDisabled(false);
    return ok;
}
