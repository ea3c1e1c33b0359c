#pragma once
// Turns one complete request into its reply: reads the envelope, deciphers
// the command name, runs the command's handler on a pooled database
// connection, and turns refusals and failures into error replies.

#include "FilePieces.h"
#include "LoggedInAddresses.h"
#include "LoginThrottle.h"
#include "ServerConfig.h"

#include <QByteArray>
#include <QString>

#include <memory>

class StorePool;

class Dispatcher {
public:
    Dispatcher(StorePool& pool, const ServerConfig& config)
        : m_pool(pool), m_config(config), m_logins(config.login) {}

    struct Outcome {
        QByteArray bytes;   // what to send (may be empty)
        bool send = true;   // false: send nothing
        bool close = false; // close the connection afterwards
        // The rest of a file whose start is `bytes` (null for any other reply).
        std::shared_ptr<FilePieces> file;
    };
    Outcome handle(const QByteArray& request, const QString& peer);
    // The addresses waiters have logged in from.
    LoggedInAddresses& loggedIn() { return m_loggedIn; }

private:
    StorePool& m_pool;
    const ServerConfig& m_config;
    LoginThrottle m_logins;
    LoggedInAddresses m_loggedIn;
};
