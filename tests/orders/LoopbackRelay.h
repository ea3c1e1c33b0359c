#pragma once
// A relay on 127.0.0.1 between the terminal and the restaurant server that
// can lose what passes: the request before the server, or the reply after
// the server has stored it; it can hold the reply back past the terminal's
// time limit or until the test releases it, or close the connection halfway
// through the reply. Each connection runs on its own thread.

#include <QByteArray>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class LoopbackRelay {
public:
    // Hold: the reply waits until release() (or the relay's end).
    enum class Mode { Pass, DropRequest, DropReply, Delay, Close, Hold };

    explicit LoopbackRelay(int serverPort);
    ~LoopbackRelay();
    LoopbackRelay(const LoopbackRelay&) = delete;
    LoopbackRelay& operator=(const LoopbackRelay&) = delete;

    int port() const { return m_port; }
    void setServerPort(int port) { m_serverPort = port; }
    void setMode(Mode m) { m_mode = m; }
    // How long Delay holds a reply back.
    void setDelayMs(int ms) { m_delayMs = ms; }
    // Called on the relay's thread with each whole request before it goes on;
    // it may set the mode that request meets.
    void setOnRequest(std::function<void(const QByteArray&)> f) {
        std::lock_guard<std::mutex> g(m_lock);
        m_onRequest = std::move(f);
    }
    // Called on the relay's thread with each request once the server's
    // reply to it has come, before the mode decides what becomes of it.
    void setOnReply(std::function<void(const QByteArray&)> f) {
        std::lock_guard<std::mutex> g(m_lock);
        m_onReply = std::move(f);
    }
    int requests() const { return m_requests; }
    int dropped() const { return m_dropped; }
    // Replies held back now; release() lets every one of them go.
    int held() const { return m_held; }
    void release();

private:
    void acceptLoop();
    void serve(int client);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<int> m_serverPort;
    std::atomic<Mode> m_mode{Mode::Pass};
    std::atomic<int> m_delayMs{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0}, m_dropped{0}, m_held{0};
    std::atomic<bool> m_released{false};
    std::mutex m_lock;
    std::function<void(const QByteArray&)> m_onRequest, m_onReply;
    std::vector<int> m_fds;
    std::vector<std::thread> m_threads;
    std::thread m_accept;
};
