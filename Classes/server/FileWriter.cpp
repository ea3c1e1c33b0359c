/*
 * Files queued by add() are written in queue order by one thread, and written() hands back each
 * result by index. The buffers of written files go into a small store, from which spare() serves
 * later fetches. One mutex guards the queue, the byte counts, the outcomes and the store; it is
 * released during each write, so other threads can queue and ask meanwhile.
 */
#include "FileWriter.h"

#include <algorithm>

FileWriter::FileWriter(FileBatch& files, qsizetype count, qint64 maxWaitingBytes, BeforeWrite beforeWrite)
    : m_files(files), m_maxWaiting(maxWaitingBytes), m_beforeWrite(std::move(beforeWrite)), m_outcomes(count),
      m_thread([this] { run(); }) {}

FileWriter::~FileWriter() {
    stop();
    // Destroying a std::thread that is still joinable ends the program.
    m_thread.join();
}

void FileWriter::stop() {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
    m_room.notify_all();
}

void FileWriter::add(qsizetype index, const QString& name, QByteArray bytes) {
    std::unique_lock<std::mutex> lk(m_mutex);
    const auto fits = [&] {
        // With a bound of 10 bytes and 8 counted, 2 more fit and 3 wait. An empty queue admits a
        // file of whatever size, which would otherwise never fit.
        return m_stopping || m_waiting.empty() || m_waitingBytes + bytes.size() <= m_maxWaiting;
    };
    if (!fits()) {
        ++m_roomWaiters;
        m_room.wait(lk, fits);
        --m_roomWaiters;
    }
    if (m_stopping) return;
    m_waitingBytes += bytes.size();
    m_waiting.push_back({index, name, std::move(bytes)});
    lk.unlock();
    m_work.notify_one();
}

bool FileWriter::written(qsizetype index) {
    std::unique_lock<std::mutex> lk(m_mutex);
    if (!m_outcomes[index]) {
        // Registered under the lock before waiting, so run() knows to signal. Two callers of one
        // index add two entries, and each erases one.
        m_awaited.push_back(index);
        m_outcome.wait(lk, [&] { return m_outcomes[index].has_value(); });
        m_awaited.erase(std::find(m_awaited.begin(), m_awaited.end(), index));
    }
    return *m_outcomes[index];
}

QByteArray FileWriter::spare(qint64 size) {
    std::lock_guard<std::mutex> g(m_mutex);
    if (m_spares.empty()) return {};
    // The smallest that holds `size`, else the largest: growing memory moves it.
    auto best = m_spares.begin();
    for (auto it = m_spares.begin(); it != m_spares.end(); ++it) {
        const bool holds = it->capacity() >= size, bestHolds = best->capacity() >= size;
        // From spares of 2, 5 and 9 MB, a request for 4 MB takes the 5 and one for 12 MB takes the
        // 9.
        if (holds != bestHolds ? holds : (holds ? it->capacity() < best->capacity() : it->capacity() > best->capacity()))
            best = it;
    }
    QByteArray bytes = std::move(*best);
    m_spares.erase(best);
    m_spareBytes -= bytes.capacity();
    bytes.resize(0); // keeps the memory
    return bytes;
}

void FileWriter::run() {
    std::unique_lock<std::mutex> lk(m_mutex);
    for (;;) {
        m_work.wait(lk, [&] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping) return;
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        lk.unlock();
        if (m_beforeWrite) m_beforeWrite(next.index);
        const bool ok = m_files.write(next.name, next.bytes);
        lk.lock();
        // Counted until written: the bound holds what is still in memory.
        m_waitingBytes -= next.bytes.size();
        m_outcomes[next.index] = ok;
        // Up to a quarter of what may wait is kept for reuse: enough for
        // the fetches under way.
        if (m_spareBytes + next.bytes.capacity() <= m_maxWaiting / 4) {
            // Capacity is counted, not size, as that is the memory held; spare() subtracts the
            // same measure.
            m_spareBytes += next.bytes.capacity();
            m_spares.push_back(std::move(next.bytes));
        }
        if (m_roomWaiters > 0) m_room.notify_all();
        if (std::find(m_awaited.begin(), m_awaited.end(), next.index) != m_awaited.end()) m_outcome.notify_all();
    }
}
