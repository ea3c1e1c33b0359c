#pragma once
// Runs the real restaurant-server binary on 127.0.0.1 with a port it picks
// itself (it reports it), on a database in a folder of the test's.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ServerProcess {
public:
    ServerProcess();
    ~ServerProcess();

    // Starts the server on the folder's database (created on first start).
    bool start(const QStringList& extraArgs = {});
    // SIGTERM and wait; answers the exit status (-1 when it did not end).
    int stop();
    // SIGKILL, as a crash would.
    void kill();
    bool running() const { return m_pid > 0; }

    int port() const { return m_port; }
    int pid() const { return m_pid; }
    // Processor time the server has used so far, in seconds.
    double cpuSeconds() const;
    QString dbPath() const { return m_dir.path() + QStringLiteral("/restaurant.db"); }
    QString folder() const { return m_dir.path(); }
    // What the server logged so far.
    QString log() const;

private:
    QTemporaryDir m_dir;
    int m_pid = -1;
    int m_port = 0;
};
