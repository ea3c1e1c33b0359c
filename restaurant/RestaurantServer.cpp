/*
 * Brings one server up in order (store, logins, listener) and takes only the listener down again
 * on stop or destruction.
 */
#include "RestaurantServer.h"

// The later members read m_config because the parameter has already been moved from.
RestaurantServer::RestaurantServer(ServerConfig config)
    : m_config(std::move(config)), m_pool(m_config.dbPath, m_config.durable, m_config.poolSize),
      m_dispatcher(m_pool, m_config) {}

RestaurantServer::~RestaurantServer() { stop(); }

bool RestaurantServer::start(QString* error) {
    if (!m_pool.init(m_config.seedDemo, error)) return false;
    try {
        m_dispatcher.loggedIn().load(m_pool, m_config.sessionIdleSeconds);
    } catch (const DbError& e) {
        *error = QString::fromStdString(e.what());
        return false;
    }
    m_listener = std::make_unique<Listener>(m_config, m_dispatcher, m_pool);
    if (!m_listener->start(error)) {
        m_listener.reset();
        return false;
    }
    return true;
}

void RestaurantServer::stop() {
    // Null after a failed start or an earlier stop, which makes a repeated call harmless.
    if (m_listener) m_listener->stop();
    m_listener.reset();
}
