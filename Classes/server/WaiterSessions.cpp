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
    QHash<QString, QString> endedTokens; // likewise, the last ended one
    QSet<QString> ended;
};

Held& held() {
    static Held h;
    return h;
}

} // namespace

QString WaiterSessions::secretName(const QString& waiterId) { return QStringLiteral("Session-") + waiterId; }
QString WaiterSessions::endedSecretName(const QString& waiterId) {
    return QStringLiteral("EndedSession-") + waiterId;
}

namespace {

QString endedToken(const QString& waiterId) {
    Held& h = held();
    {
        std::lock_guard<std::mutex> g(h.mutex);
        const auto it = h.endedTokens.constFind(waiterId);
        if (it != h.endedTokens.constEnd()) return *it;
    }
    QString stored = NSServer::getCredentialStore()->readSecret(WaiterSessions::endedSecretName(waiterId));
    if (stored.isNull()) stored = QString("");
    std::lock_guard<std::mutex> g(h.mutex);
    h.endedTokens.insert(waiterId, stored);
    return stored;
}

void keepEnded(const QString& waiterId, const QString& token) {
    Held& h = held();
    {
        std::lock_guard<std::mutex> g(h.mutex);
        h.endedTokens.insert(waiterId, token);
    }
    NSServer::getCredentialStore()->writeSecret(WaiterSessions::endedSecretName(waiterId), token);
}

} // namespace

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
    // The next login follows this one.
    if (!token.isEmpty() && !endedToken(waiterId).isEmpty()) keepEnded(waiterId, QString(""));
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
    if (const QString was = token(waiterId); !was.isEmpty()) keepEnded(waiterId, was);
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

QString WaiterSessions::previous(const QString& waiterId) {
    if (waiterId.isEmpty()) return QString();
    const QString held = token(waiterId);
    return held.isEmpty() ? endedToken(waiterId) : held;
}

void WaiterSessions::reset() {
    Held& h = held();
    std::lock_guard<std::mutex> g(h.mutex);
    h.tokens.clear();
    h.endedTokens.clear();
    h.ended.clear();
}
