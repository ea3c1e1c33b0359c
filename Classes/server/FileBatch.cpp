#include "FileBatch.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
bool writeAll(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        left -= n;
    }
    return true;
}
} // namespace

FileBatch::FileBatch(QString folder) : m_folder(std::move(folder)) {}

void FileBatch::removeLeftovers() const {
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.endsWith(QLatin1String(kTempSuffix), Qt::CaseSensitive)) QFile::remove(dir.filePath(name));
}

bool FileBatch::write(const QString& name, const QByteArray& bytes) {
    const QByteArray path = QFile::encodeName(m_folder + QLatin1Char('/') + name);
    const QByteArray temp = path + kTempSuffix;
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = writeAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.constData(), path.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    // Bytes first: a sync() that counts the file also subtracts its bytes.
    m_pendingBytes += bytes.size();
    ++m_pending;
    return true;
}

bool FileBatch::sync(int alsoFd) {
    // Files written while the flush runs may miss it: they stay counted.
    const int covered = m_pending.load();
    const qint64 coveredBytes = m_pendingBytes.load();
    if (covered == 0) return alsoFd < 0 || ::fdatasync(alsoFd) == 0;
    const int fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // One flush for every file and the folder's entries. Since Linux 5.8 it
    // also reports a write-back error of any of them.
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    if (ok) {
        m_pending -= covered;
        m_pendingBytes -= coveredBytes;
    }
    return ok;
}
