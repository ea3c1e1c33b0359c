#include "WaiterSessions.h"

#include "CredentialStore.h"
#include "NSServer.h"

#include <QHash>
#include <QSet>

#include <mutex>

namespace {

struct Held {
    std::mutex mutex;
    QHash<QString, QString> tokens; // read or kept; "" for none
    QSet<QString> ended;
};

Held& held() {
    static Held h;
    return h;
}

} // namespace

QString WaiterSessions::secretName(const QString& waiterId) { return QStringLiteral("Session-") + waiterId; }

QString WaiterSessions::token(const QString& waiterId) {
    if (waiterId.isEmpty()) return QString();
    Held& h = held();
    {
        std::lock_guard<std::mutex> g(h.mutex);
        const auto it = h.tokens.constFind(waiterId);
        if (it != h.tokens.constEnd()) return *it;
    }
    // Asked of the store once per waiter and process.
    QString stored = NSServer::getCredentialStore()->readSecret(secretName(waiterId));
    if (stored.isNull()) stored = QString("");
    std::lock_guard<std::mutex> g(h.mutex);
    h.tokens.insert(waiterId, stored);
    return stored;
}

void WaiterSessions::keep(const QString& waiterId, const QString& token) {
    if (waiterId.isEmpty()) return;
    Held& h = held();
    {
        std::lock_guard<std::mutex> g(h.mutex);
        h.tokens.insert(waiterId, token.isNull() ? QString("") : token);
        h.ended.remove(waiterId);
    }
    NSServer::getCredentialStore()->writeSecret(secretName(waiterId), token);
}

void WaiterSessions::end(const QString& waiterId) {
    if (waiterId.isEmpty()) return;
    Held& h = held();
    {
        std::lock_guard<std::mutex> g(h.mutex);
        h.tokens.insert(waiterId, QString(""));
        h.ended.insert(waiterId);
    }
    NSServer::getCredentialStore()->writeSecret(secretName(waiterId), QString());
}

bool WaiterSessions::ended(const QString& waiterId) {
    Held& h = held();
    std::lock_guard<std::mutex> g(h.mutex);
    return h.ended.contains(waiterId);
}

void WaiterSessions::reset() {
    Held& h = held();
    std::lock_guard<std::mutex> g(h.mutex);
    h.tokens.clear();
    h.ended.clear();
}
