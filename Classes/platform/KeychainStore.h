#pragma once
// Secrets in the desktop's keyring (Secret Service, through QtKeychain).
// Where no keyring answers, a secret is kept for the running process only:
// it is never written to a file in the clear.

#include <QHash>
#include <QString>

class KeychainStore {
public:
    // `service` names the application's entries in the keyring; each call
    // waits for the keyring at most `timeoutMs`, in a local event loop.
    explicit KeychainStore(QString service, int timeoutMs = 5000);

    // The secret kept under `name`; a null text when there is none.
    QString readSecret(const QString& name);
    // Keeps the secret (an empty one removes the entry); YES when the keyring
    // took it, NO when it is kept for this process only.
    bool writeSecret(const QString& name, const QString& secret);

    // NO once the keyring failed to answer; secrets then stay in this process.
    bool keyringReachable() const { return m_reachable; }

private:
    QString m_service;
    int m_timeoutMs;
    bool m_reachable = true;
    QHash<QString, QString> m_processOnly;
};
