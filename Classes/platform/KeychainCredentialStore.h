#pragma once
// Secrets in the desktop's keyring (Secret Service, through QtKeychain).
// Where no keyring answers, a secret is kept for the running process only:
// it is never written to a file in the clear.

#include "CredentialStore.h"

#include <QHash>
#include <QString>

class KeychainCredentialStore : public CredentialStore {
public:
    // `service` names the application's entries in the keyring; each call
    // waits for the keyring at most `timeoutMs`.
    explicit KeychainCredentialStore(QString service, int timeoutMs = 5000);

    QString readSecret(const QString& name) override;
    bool writeSecret(const QString& name, const QString& secret) override;

    // NO once the keyring failed to answer; secrets then stay in this process.
    bool keyringReachable() const { return m_reachable; }

private:
    QString m_service;
    int m_timeoutMs;
    bool m_reachable = true;
    QHash<QString, QString> m_processOnly;
};
