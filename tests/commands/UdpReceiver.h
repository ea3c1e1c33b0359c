#pragma once
// A UDP socket of the test on 127.0.0.1 with a port the system chooses.

#include <QByteArray>
#include <optional>

class UdpReceiver {
public:
    UdpReceiver();
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    int port() const { return m_port; }
    // The next datagram, or nothing when none comes in time.
    std::optional<QByteArray> receive(int timeoutMs = 2000);

private:
    int m_fd = -1;
    int m_port = 0;
};
