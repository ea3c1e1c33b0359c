#pragma once
// Where the terminal keeps its secrets (the preset waiter password): never in
// a settings file. The program installs the platform's keyring store before
// the settings are read:
//     NSServer::setCredentialStore(std::make_shared<CredentialStoreOver<KeychainStore>>("orvexpad"));
// Tests, and a terminal that installs none, use the in-memory store, which
// keeps a secret for the running process only.

#include <QHash>
#include <QString>
#include <utility>

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The secret kept under `name`; a null text when there is none.
    virtual QString readSecret(const QString& name) = 0;
    // Keeps `secret` under `name`; an empty secret removes the entry.
    // YES when the secret will outlive the process.
    virtual bool writeSecret(const QString& name, const QString& secret) = 0;
};

class MemoryCredentialStore : public CredentialStore {
public:
    QString readSecret(const QString& name) override { return m_secrets.value(name); }
    bool writeSecret(const QString& name, const QString& secret) override {
        if (secret.isEmpty())
            m_secrets.remove(name);
        else
            m_secrets.insert(name, secret);
        return false;
    }

private:
    QHash<QString, QString> m_secrets;
};

// Any store with readSecret/writeSecret of the same meaning (such as the
// platform's keyring store) as a CredentialStore.
template <typename Store>
class CredentialStoreOver : public CredentialStore {
public:
    template <typename... Args>
    explicit CredentialStoreOver(Args&&... args) : m_store(std::forward<Args>(args)...) {}
    QString readSecret(const QString& name) override { return m_store.readSecret(name); }
    bool writeSecret(const QString& name, const QString& secret) override { return m_store.writeSecret(name, secret); }
    Store& store() { return m_store; }

private:
    Store m_store;
};
