#pragma once
// One running restaurant server: the store, the dispatcher and the sockets.
// main() runs one; tests and the benchmark run one in their own process.

#include "Dispatcher.h"
#include "Listener.h"
#include "ServerConfig.h"
#include "Store.h"

#include <QString>
#include <memory>

class RestaurantServer {
public:
    explicit RestaurantServer(ServerConfig config);
    ~RestaurantServer();

    // Opens (and on first start creates and fills) the store, then listens.
    bool start(QString* error);
    void stop();
    int port() const { return m_listener ? m_listener->port() : 0; }
    StorePool& store() { return m_pool; }
    const ServerConfig& config() const { return m_config; }

private:
    ServerConfig m_config;
    StorePool m_pool;
    Dispatcher m_dispatcher;
    std::unique_ptr<Listener> m_listener;
};
