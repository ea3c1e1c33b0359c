#pragma once
// Writes fetched files whole through a FileBatch, one after another, on a
// thread of its own, and reports each one's outcome by its place in the
// list. The threads that fetch never wait on the filesystem: creating and
// renaming a file waits its turn in the filesystem's journal, and while a
// flush commits, only this thread waits. A bounded number of bytes waits in
// memory; adding more waits for room (a file larger than the bound waits
// until nothing else does).

#include "FileBatch.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class FileWriter {
public:
    // Called on the writer's thread before each file is written, with the
    // file's place in the list: lets a test hold the writer at a gate.
    using BeforeWrite = std::function<void(qsizetype index)>;
    // For a list of `count` files; `files` must outlive the writer.
    FileWriter(FileBatch& files, qsizetype count, qint64 maxWaitingBytes, BeforeWrite beforeWrite = {});
    // Stops (see stop()) and waits for the writer's thread to end.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Hands file `index` of the list over to be written under `name`; any thread.
    void add(qsizetype index, const QString& name, QByteArray bytes);
    // Whether file `index`, once handed over, was written whole; waits for it.
    bool written(qsizetype index);
    // The memory of a file already written, emptied, for the next fetch of
    // `size` bytes to read into (none when none is kept): new memory costs a
    // page fault per page, and memory given back to the system on every free
    // costs more. Any thread.
    QByteArray spare(qint64 size);
    // Asks the writer to end after the file being written, without waiting;
    // what still waits is not written. Any thread, the writer's own too.
    void stop();

private:
    struct Waiting {
        qsizetype index;
        QString name;
        QByteArray bytes;
    };
    void run();

    FileBatch& m_files;
    const qint64 m_maxWaiting;
    const BeforeWrite m_beforeWrite;
    std::mutex m_mutex;
    // Each waits for its own news: a wake-up for nothing costs a switch of
    // threads per file.
    std::condition_variable m_work;    // the writer: a file waits, or stop
    std::condition_variable m_room;    // add(): room freed, or stop
    std::condition_variable m_outcome; // written(): an awaited outcome
    std::vector<qsizetype> m_awaited;  // the files written() waits for
    int m_roomWaiters = 0;
    std::deque<Waiting> m_waiting;
    qint64 m_waitingBytes = 0;
    QList<std::optional<bool>> m_outcomes;
    std::vector<QByteArray> m_spares;
    qint64 m_spareBytes = 0;
    bool m_stopping = false;
    std::thread m_thread; // last: it uses everything above
};
