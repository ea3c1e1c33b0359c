/*
 * Worker threads draw job numbers from one shared counter, run each job unlocked on their own
 * request and connection, and store its result under the mutex. Callers collect results through
 * outcome(), which sleeps until the result is stored or can no longer come. The constructor shows
 * the wait logo before the threads start; stop() joins them and then takes the logo away.
 */
#include "FileFetchPool.h"

#include "NSServer.h"
#include "ScreenHost.h"

#include <algorithm>

FileFetchPool::Worker::Worker(int type) : request(NSServer::link(), type), tcp(NSServer::link()) {
    if (xmlNode* root = Xml::root(request.sendDocument())) Xml::setAttr(root, "dnt", QStringLiteral("0"));
    tcp.setShowsBusy(false);
    tcp.setKeepsOpen(true);
}

FileFetchPool::FileFetchPool(qsizetype count, int connections, int requestType, Begin begin, Job job)
    : m_count(count), m_begin(std::move(begin)), m_job(std::move(job)), m_outcomes(count) {
    // Three jobs over eight connections get three workers, and a connection count of 0 still gives
    // one. With no jobs the logo is not shown.
    const qsizetype workers = std::min<qsizetype>(count, std::max(1, connections));
    if (workers <= 0) return;
    if (ScreenHost* host = NSServer::getRootController()) host->showWaitLogo();
    m_busyShown = true;
    // The requests are made here: making one touches the shared state.
    for (qsizetype i = 0; i < workers; ++i) m_workers.push_back(std::make_unique<Worker>(requestType));
    for (const std::unique_ptr<Worker>& w : m_workers) m_threads.emplace_back([this, worker = w.get()] { run(*worker); });
}

FileFetchPool::~FileFetchPool() { stop(); }

void FileFetchPool::run(Worker& worker) {
    for (;;) {
        qsizetype index = 0;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            if (m_stopping || m_next >= m_count) break;
            index = m_next++;
            if (m_begin) m_begin(index);
        }
        const int outcome = m_job(index, worker.request, worker.tcp);
        std::lock_guard<std::mutex> g(m_mutex);
        m_outcomes[index] = outcome;
        // Nothing after a failure counts.
        if (outcome != 0) m_stopping = true;
        m_done.notify_all();
    }
    // The connection ends here, on its own thread, as it was used.
    worker.tcp.allclose();
}

int FileFetchPool::outcome(qsizetype index) {
    std::unique_lock<std::mutex> lk(m_mutex);
    // A job that will not start any more (after stop()) waits for nothing.
    const auto known = [&] { return m_outcomes[index] || (m_stopping && index >= m_next); };
    // If job 3 fails when m_next is 5, index 4 still waits for its running job, while 5 gets
    // kNotRun.
    m_done.wait(lk, known);
    return m_outcomes[index].value_or(kNotRun);
}

void FileFetchPool::stop() {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_stopping = true;
    }
    m_done.notify_all();
    // Joined without the mutex, which a finishing worker needs to store its outcome.
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    if (m_busyShown) {
        m_busyShown = false;
        if (ScreenHost* host = NSServer::getRootController()) host->releaseWaitLogo();
    }
}
