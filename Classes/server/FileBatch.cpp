#include "FileBatch.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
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

// A file without a name in `folder`, to be linked in once whole; -1 where the
// filesystem cannot make one.
int openUnnamed(const QByteArray& folder) {
#ifdef O_TMPFILE
    return ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    (void)folder;
    return -1;
#endif
}

// Gives the unnamed file `fd` the name `path`; fails when the name is taken.
bool linkAs(int fd, const QByteArray& path) {
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// The unnamed file `fd` takes the place of the file at `path` through the
// temporary name `temp`, so the old file stays until the new one replaces it.
bool replaceWith(int fd, const QByteArray& temp, const QByteArray& path) {
    if (!linkAs(fd, temp)) return false;
    if (::rename(temp.constData(), path.constData()) == 0) return true;
    ::unlink(temp.constData());
    return false;
}
} // namespace

FileBatch::FileBatch(QString folder) : m_folder(std::move(folder)) {}

void FileBatch::removeLeftovers() const {
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (name.endsWith(QLatin1String(kTempSuffix), Qt::CaseSensitive)) QFile::remove(dir.filePath(name));
}

bool FileBatch::write(const QString& name, const QByteArray& bytes) {
    const QByteArray folder = QFile::encodeName(m_folder);
    const QByteArray path = folder + '/' + QFile::encodeName(name);
    const QByteArray temp = path + kTempSuffix;
    bool written = false;
    // Written without a name and named once whole: a new file costs one entry
    // in the folder instead of a temporary one, its rename and its removal,
    // which on a folder of hundreds of pictures cost more than the bytes.
    const int unnamed = openUnnamed(folder);
    if (unnamed >= 0) {
        bool whole = writeAll(unnamed, bytes);
        written = whole && (linkAs(unnamed, path) || (errno == EEXIST && replaceWith(unnamed, temp, path)));
        whole = ::close(unnamed) == 0 && whole;
        // A write that failed would fail again; a file that could not be
        // named (no /proc) is written the plain way.
        if (!whole) return false;
    }
    if (!written) {
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        const bool whole = writeAll(fd, bytes);
        const bool closed = ::close(fd) == 0;
        if (!whole || !closed || ::rename(temp.constData(), path.constData()) != 0) {
            ::unlink(temp.constData());
            return false;
        }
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
