/*
 * Keeps each waiter's live token and last ended token in memory, in front of the credential store.
 * Reads go through readToken, which asks the store on a miss; writes go through writeToken, which
 * updates both. One mutex guards the maps and is released around store calls, so a slow store does
 * not block lookups of other waiters.
 */
#include "WaiterSessions.h"

#include "CredentialStore.h"
#include "NSServer.h"

#include <QHash>
#include <QSet>

#include <mutex>

namespace {

// `ended` has no counterpart in the store, so these marks last no longer than the process.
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

using Tokens = QHash<QString, QString> Held::*;

// The waiter's token of that kind, asked of the store once per waiter and
// process; "" for none.
QString readToken(Tokens tokens, const QString& name, const QString& waiterId) {
    Held& h = held();
    {
        std::lock_guard<std::mutex> g(h.mutex);
        // A hit is decided by the key's presence, not by the text, so "no token" is remembered too
        // and the store is not asked again.
        const auto it = (h.*tokens).constFind(waiterId);
        if (it != (h.*tokens).constEnd()) return *it;
    }
    QString stored = NSServer::getCredentialStore()->readSecret(name);
    if (stored.isNull()) stored = QString("");
    std::lock_guard<std::mutex> g(h.mutex);
    (h.*tokens).insert(waiterId, stored);
    return stored;
}

void writeToken(Tokens tokens, const QString& name, const QString& waiterId, const QString& token) {
    Held& h = held();
    {
        std::lock_guard<std::mutex> g(h.mutex);
        (h.*tokens).insert(waiterId, token.isNull() ? QString("") : token);
    }
    NSServer::getCredentialStore()->writeSecret(name, token);
}

QString endedToken(const QString& waiterId) {
    return readToken(&Held::endedTokens, WaiterSessions::endedSecretName(waiterId), waiterId);
}

} // namespace

QString WaiterSessions::token(const QString& waiterId) {
    if (waiterId.isEmpty()) return QString();
    return readToken(&Held::tokens, secretName(waiterId), waiterId);
}

// An empty token leaves the ended one in place, yet still clears the ended mark.
void WaiterSessions::keep(const QString& waiterId, const QString& token) {
    if (waiterId.isEmpty()) return;
    // The next login follows this one.
    if (!token.isEmpty() && !endedToken(waiterId).isEmpty())
        writeToken(&Held::endedTokens, endedSecretName(waiterId), waiterId, QString(""));
    writeToken(&Held::tokens, secretName(waiterId), waiterId, token);
    Held& h = held();
    std::lock_guard<std::mutex> g(h.mutex);
    h.ended.remove(waiterId);
}

void WaiterSessions::end(const QString& waiterId) {
    if (waiterId.isEmpty()) return;
    // Only a real token moves to the ended slot. Ending a waiter who holds "A" stores "A" there; a
    // second end finds no token and leaves "A" alone.
    if (const QString was = token(waiterId); !was.isEmpty())
        writeToken(&Held::endedTokens, endedSecretName(waiterId), waiterId, was);
    writeToken(&Held::tokens, secretName(waiterId), waiterId, QString());
    Held& h = held();
    std::lock_guard<std::mutex> g(h.mutex);
    h.ended.insert(waiterId);
}

bool WaiterSessions::ended(const QString& waiterId) {
    Held& h = held();
    std::lock_guard<std::mutex> g(h.mutex);
    return h.ended.contains(waiterId);
}

QString WaiterSessions::previous(const QString& waiterId) {
    if (waiterId.isEmpty()) return QString();
    // After end() this is empty and the ended token answers; after the next keep() the new token
    // does.
    const QString held = token(waiterId);
    return held.isEmpty() ? endedToken(waiterId) : held;
}

void WaiterSessions::reset() {
    Held& h = held();
    std::lock_guard<std::mutex> g(h.mutex);
    // Later reads go to the store again, but ended() answers false until the next end().
    h.tokens.clear();
    h.endedTokens.clear();
    h.ended.clear();
}
