#pragma once
// Fire-and-forget UDP datagrams (IPv4). The caller never waits: a dotted
// address is sent at once from a non-blocking socket; a host name is resolved,
// and a send the socket cannot take at once is retried, on a short-lived
// worker thread that gives up after the time-out. Results are not reported.

#include <QByteArray>
#include <QString>

class UdpSender {
public:
    static constexpr int kSendTimeoutMs = 500;

    // Sends one datagram to host:port. Nothing happens for an empty host, a
    // port outside 1..65535 or no bytes.
    static void sendDatagram(const QString& host, int port, const QByteArray& bytes,
                             int timeoutMs = kSendTimeoutMs);
};
