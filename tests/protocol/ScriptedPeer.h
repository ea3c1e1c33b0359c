#pragma once
// A scripted restaurant server on 127.0.0.1 with a port the system chooses:
// each connection it accepts runs the test's script on the peer's thread.

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <atomic>
#include <functional>
#include <thread>

class ScriptedPeer;

class PeerConnection {
public:
    PeerConnection(ScriptedPeer& peer, int fd) : m_peer(peer), m_fd(fd) {}
    int fd() const { return m_fd; }
    // The next request, through its final "</quorvin>\n"; empty when the
    // terminal closed first or nothing came in time. Recorded by the peer.
    QByteArray readRequest(int timeoutMs = 5000);
    void send(const QByteArray& bytes);
    // Sends in pieces of `size` bytes, pausing between them.
    void sendInPieces(const QByteArray& bytes, int size, int pauseUs);
    // Waits until the terminal closes the connection; NO on time-out.
    bool waitForClose(int timeoutMs = 5000);

private:
    bool waitReadable(int timeoutMs);

    ScriptedPeer& m_peer;
    int m_fd;
    QByteArray m_pending;
};

class ScriptedPeer {
public:
    using Script = std::function<void(PeerConnection&)>;
    // Answers every request of a connection with `answer` until the terminal closes.
    static Script answering(const QByteArray& answer) {
        return [answer](PeerConnection& c) {
            for (QByteArray r = c.readRequest(); !r.isEmpty(); r = c.readRequest())
                c.send(answer);
        };
    }
    explicit ScriptedPeer(Script script, int receiveBuffer = 0);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    int port() const { return m_port; }
    int connections() const { return m_accepted; }
    int finished() const { return m_finished; }
    QList<QByteArray> requests() const;
    bool stopping() const { return m_stop; }
    // Waits until `n` connections have been served and closed by the peer.
    bool waitFinished(int n, int timeoutMs = 60000) const;

    // A port on 127.0.0.1 where nothing listens.
    static int closedPort();

private:
    friend class PeerConnection;
    void run();
    void record(const QByteArray& request);

    Script m_script;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_finished{0};
    mutable QMutex m_mutex;
    QList<QByteArray> m_requests;
    std::thread m_thread;
};
