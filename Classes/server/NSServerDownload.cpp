// The skin, movie and picture download: each file set is mirrored from the
// server's list into its folder, fetching a file only when the tablet lacks it
// or holds a clearly older version, and recording every fetched version in
// the set's version map at once, so a stopped run resumes where it stopped.

#include "NSATreeClass.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "PropertyList.h"
#include "ScreenHost.h"
#include "TextUtil.h"

#include <QFileInfo>

#include <cstdlib>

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

void toast(const QString& text) {
    if (ScreenHost* host = NSServer::getRootController()) host->showAyncStyle(text);
}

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

bool mirror(NSServer& server, const FileSet& set) {
    toast(QString::fromUtf8(set.listText));
    NSTcpPacket list(NSTcpPacket::kTreeData);
    std::shared_ptr<NSATreeClass> tree = std::make_shared<NSATreeClass>();
    if (!list.sendPacketForTreeData(QString::fromLatin1(set.list), tree)) return false;

    NSTcpPacket get(NSTcpPacket::kGetFile);
    const QString folder = set.folder();
    const QString mapPath = folder + QStringLiteral("/") + QString::fromLatin1(set.map);
    PropertyList::Dict versions = PropertyList::readDict(mapPath);
    const int count = tree->m_length - 1;
    for (int i = 1; i < tree->m_length; ++i) {
        const QString name = tree->m_name.value(i).toUpper();
        const qint64 version = TextUtil::intValue(tree->m_state.value(i));
        const qint64 size = TextUtil::intValue(tree->m_code.value(i));
        if (size <= 0 || isExcluded(name)) continue;
        // A listed name only ever names a file of the set's folder.
        if (!TextUtil::isSafeFileName(name)) continue;
        const QString path = folder + QStringLiteral("/") + name;
        const auto stored = versions.constFind(name);
        if (stored != versions.cend() && std::llabs(version - TextUtil::intValue(*stored)) < kVersionSlack &&
            QFileInfo::exists(path))
            continue;

        toast(TextUtil::formatArgs(QString::fromUtf8(set.fileText), i, count, name));
        QByteArray bytes;
        if (!get.sendPacketForGetFile(name, size, QString::fromLatin1(set.kind), bytes)) return false;
        if (isServerReply(bytes)) {
            // Told like a file that did not arrive whole.
            toast(QString::fromUtf8(kFileNotReceived));
            return false;
        }
        if (!server.dataWriterToFile(path, bytes)) return false;
        versions.insert(name, QString::number(version));
        // A map that cannot be written would let the next run fetch all again
        // and later writes fail the same way: stop here as for the file.
        if (!PropertyList::writeDict(mapPath, versions)) return false;
    }
    return true;
}

} // namespace

bool NSServer::updateSys(const QVariant&) {
    createDir();
    return mirror(*this, kSkins) && mirror(*this, kMovies);
}

bool NSServer::ayncPic(const QVariant&) { return mirror(*this, kPictures); }

bool NSServer::downloadCSH() {
    ScreenHost* host = getRootController();
    if (host) host->setIdleTimerDisabled(true);
    const bool ok = updateSys() && ayncCaip();
    if (host) host->setIdleTimerDisabled(false);
    return ok;
}
