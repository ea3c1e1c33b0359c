#pragma once
// Runs the real restaurant-server binary on 127.0.0.1 with a port it picks
// itself (it reports it), on a database in a folder of the test's.
//
// Seeding the demo restaurant costs seconds of processor time, so the first
// start of a test copies a database the same binary seeded once on its first
// start today (made under a lock file, in the temporary folder) instead; the
// data is the same. A start with --no-demo, or after setFreshSeed(true), lets the
// server create the database itself.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ServerProcess {
public:
    ServerProcess();
    ~ServerProcess();

    // Starts the server on the folder's database (the demo restaurant's copy,
    // or created by the server, on first start).
    bool start(const QStringList& extraArgs = {});
    // The first start seeds the database in the server, as a new install does.
    void setFreshSeed(bool fresh) { m_freshSeed = fresh; }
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
    // The demo restaurant as this server binary seeds it today, made once
    // for all test processes; empty when it cannot be made.
    static QString demoTemplate();

    QTemporaryDir m_dir;
    bool m_freshSeed = false;
    int m_pid = -1;
    int m_port = 0;
};
