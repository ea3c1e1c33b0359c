#pragma once
// What an exchange with the restaurant server needs of the terminal it runs
// in: the settings it connects and writes by, the connection exchanges
// share, the screens (busy indicator, toasts, alerts, a blocking run that
// keeps them painting), the identities of changing requests and the waiters'
// sessions. The protocol defines it; the terminal's state implements it
// (NSServer::link), and every request and connection is made over one.
//
// Every operation may be called from the worker thread an exchange runs on.

#include <QString>
#include <QStringConverter>
#include <functional>
#include <memory>

class NSTcpNet;

class ServerLink {
public:
    // The settings as they stand when asked.
    struct Settings {
        QString ip, ip2; // the primary and the secondary address
        int port = 0;
        // Where an empty address goes: the built-in server host in the demo
        // configuration, "" (no server) otherwise.
        QString demoHost;
        QString terminalId;      // "" while the tablet has none
        bool longSocket = false; // the connection stays open between exchanges
        int replySeconds = 0;    // silence before a reply is given up
        QStringConverter::Encoding enc = QStringConverter::Utf8;
    };

    virtual ~ServerLink() = default;

    virtual Settings settings() const = 0;
    // Wi-Fi is up: it decides between the two addresses.
    virtual bool onWifi() const = 0;
    // The connection exchanges share; made when none is held.
    virtual std::shared_ptr<NSTcpNet> connection() = 0;

    // ---- the screens ----
    virtual void showBusy() = 0;
    virtual void releaseBusy() = 0;
    virtual void toast(const QString& text) = 0;
    // A non-modal alert with one button that only closes it.
    virtual void alert(const QString& title, const QString& message, const QString& button) = 0;
    // Runs `work` to its end while the screens keep painting and take no
    // input; inline when there are no screens.
    virtual void runBlocking(const std::function<void()>& work) = 0;

    // ---- requests and sessions ----
    // A number never given before, the identity of a changing request; ""
    // when none can be kept (the request then goes without one).
    virtual QString nextRequestNumber() = 0;
    // The session the tablet holds for the waiter; "" for none.
    virtual QString session(const QString& waiterId) = 0;
    // The server said the waiter's session has ended.
    virtual void sessionEnded(const QString& waiterId) = 0;
};
