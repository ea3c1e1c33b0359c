#pragma once
// Runs the jobs of a list of file requests over a few connections of its own
// at once, so the server's and the network's waits overlap, and hands their
// outcomes back in list order. Each connection stays open for the whole batch
// (its requests ask the server to keep it, whatever the connection mode of
// the settings) and says "disconnect" at the end: a connection per file would
// cost more than the file. Jobs start in list order; once one fails no
// further job starts, so what counts, as with one connection, is the list's
// prefix before the first failure (the jobs after it that had started run
// to their end, and the caller ignores them).
//
// The pool is one exchange's work: it runs inside NSTcpPacket::runExchange
// and shows the busy indicator while it lives.

#include "NSTcpNet.h"
#include "NSTcpPacket.h"

#include <QList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class FileFetchPool {
public:
    // Called in list order under the pool's lock, just before job `index`
    // starts (the progress toast).
    using Begin = std::function<void(qsizetype index)>;
    // Job `index` through a worker's own request and connection, on that
    // worker's thread: 0 when done, a positive value tells why it failed.
    using Job = std::function<int(qsizetype index, NSTcpPacket& request, NSTcpNet& tcp)>;

    // Starts at most `connections` workers for `count` jobs; each worker's
    // request is a new packet of `requestType`.
    FileFetchPool(qsizetype count, int connections, int requestType, Begin begin, Job job);
    ~FileFetchPool(); // stop()
    FileFetchPool(const FileFetchPool&) = delete;
    FileFetchPool& operator=(const FileFetchPool&) = delete;

    // The outcome of job `index`, once it has run; kNotRun for a job that
    // stop() or an earlier failure kept from starting.
    static constexpr int kNotRun = -1;
    int outcome(qsizetype index);
    // No further job starts; returns when the running ones have ended.
    void stop();

private:
    struct Worker {
        NSTcpPacket request;
        NSTcpNet tcp;
        explicit Worker(int type);
    };
    void run(Worker& worker);

    const qsizetype m_count;
    const Begin m_begin;
    const Job m_job;
    std::mutex m_mutex;
    std::condition_variable m_done;
    qsizetype m_next = 0;       // the next job to start
    bool m_stopping = false;
    QList<std::optional<int>> m_outcomes; // per job, once it has run
    bool m_busyShown = false;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::vector<std::thread> m_threads; // last: they use everything above
};
