#include "DurableVersionMap.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The map's new name is durable with its folder.
bool flushFolderOf(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

DurableVersionMap::DurableVersionMap(FileBatch& files, QString path, PropertyList::Dict versions)
    : m_files(files), m_path(std::move(path)), m_versions(std::move(versions)) {}

DurableVersionMap::~DurableVersionMap() {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_flusher.joinable()) m_flusher.join();
}

PropertyList::Dict DurableVersionMap::versions() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_versions;
}

void DurableVersionMap::name(const QString& file, const QString& version) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // The flusher needs to hear of the first name after a round (it waits
        // for one without a time limit) and of the bytes that start a round;
        // a name in between would only wake it to wait again.
        wake = m_revision == m_onDisk || m_files.pendingBytes() >= kRoundBytes;
        m_versions.insert(file, version);
        ++m_revision;
    }
    if (wake) m_wake.notify_all();
}

void DurableVersionMap::remove(const QString& file) {
    std::lock_guard<std::mutex> g(m_mutex);
    if (m_versions.remove(file)) ++m_revision;
}

bool DurableVersionMap::failed() const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_failed;
}

void DurableVersionMap::startFlushing() {
    if (!m_flusher.joinable()) m_flusher = std::thread([this] { flushLoop(); });
}

bool DurableVersionMap::writeRound(std::unique_lock<std::mutex>& lk, bool flushFolder) {
    // Every file the snapshot names was written before it was taken, so the
    // flush that follows holds it.
    m_writing = true;
    const PropertyList::Dict snapshot = m_versions;
    const quint64 revision = m_revision;
    lk.unlock();
    const bool ok = writeMap(snapshot) && (!flushFolder || flushFolderOf(m_path));
    lk.lock();
    m_writing = false;
    if (ok)
        m_onDisk = revision;
    else
        m_failed = true;
    m_wake.notify_all();
    return ok;
}

bool DurableVersionMap::writeMap(const PropertyList::Dict& snapshot) {
    // The new map is written under a temporary name before the flush, so the
    // one flush that holds the files it names holds the map too; it takes the
    // map's name only after that flush, so whatever the disk keeps, the name
    // leads to the old map or to the whole new one. A stopped round's
    // leftover goes with the files' own.
    QFile temp(m_path + QLatin1String(FileBatch::kTempSuffix));
    if (!temp.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray bytes = PropertyList::dictDocument(snapshot);
    bool ok = temp.write(bytes) == bytes.size() && temp.flush() && m_files.sync(temp.handle());
    temp.close();
    ok = ok && temp.error() == QFileDevice::NoError &&
         std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(m_path).constData()) == 0;
    if (!ok) temp.remove();
    return ok;
}

void DurableVersionMap::flushLoop() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> lk(m_mutex);
    Clock::time_point lastRound = Clock::now();
    while (!m_stopping && !m_failed) {
        // Woken by the first name after a round, by the bytes that start
        // one, by the end of a round and by the stop.
        if (m_writing || m_revision == m_onDisk) {
            m_wake.wait(lk);
            continue;
        }
        const auto left = std::chrono::milliseconds(kRoundMs) - (Clock::now() - lastRound);
        if (m_files.pendingBytes() < kRoundBytes && left > Clock::duration::zero()) {
            m_wake.wait_for(lk, left);
            continue;
        }
        // The next round's flush holds this map's new name.
        writeRound(lk, false);
        lastRound = Clock::now();
    }
}

bool DurableVersionMap::checkpoint() {
    std::unique_lock<std::mutex> lk(m_mutex);
    m_wake.wait(lk, [&] { return !m_writing; });
    if (m_failed) return false;
    if (m_revision == m_onDisk) return true;
    // Before files replace those the map stopped naming, and when a step
    // ends: the map on disk is this one.
    return writeRound(lk, true);
}
