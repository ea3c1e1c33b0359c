#include "KeychainStore.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>

#include <qt6keychain/keychain.h>

namespace {

struct Outcome {
    bool done = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Runs a keychain job to its end (or the time-out) in a local event loop. The
// job deletes itself when it finishes, also after a time-out, so a keyring
// that answers late finds its job alive.
std::shared_ptr<Outcome> run(QKeychain::Job* job, int timeoutMs) {
    auto outcome = std::make_shared<Outcome>();
    job->setAutoDelete(true);
    // Never the plain-text settings file that QtKeychain can fall back to.
    job->setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop](QKeychain::Job* j) {
        outcome->done = true;
        outcome->error = j->error();
        if (auto* r = qobject_cast<QKeychain::ReadPasswordJob*>(j)) outcome->text = r->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome->done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop is the connection's context: leaving this scope ends it, so a
    // late answer touches nothing of ours.
    return outcome;
}

} // namespace

KeychainStore::KeychainStore(QString service, int timeoutMs) : m_service(std::move(service)), m_timeoutMs(timeoutMs) {}

QString KeychainStore::readSecret(const QString& name) {
    if (m_processOnly.contains(name)) return m_processOnly.value(name);
    if (!m_reachable) return QString();
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(name);
    const auto out = run(job, m_timeoutMs);
    if (out->done && out->error == QKeychain::NoError) return out->text;
    if (!out->done || out->error != QKeychain::EntryNotFound) m_reachable = false;
    return QString();
}

bool KeychainStore::writeSecret(const QString& name, const QString& secret) {
    if (m_reachable) {
        QKeychain::Job* job = nullptr;
        if (secret.isEmpty()) {
            job = new QKeychain::DeletePasswordJob(m_service);
        } else {
            auto* w = new QKeychain::WritePasswordJob(m_service);
            w->setTextData(secret);
            job = w;
        }
        job->setKey(name);
        const auto out = run(job, m_timeoutMs);
        const bool ok = out->done && (out->error == QKeychain::NoError ||
                                      (secret.isEmpty() && out->error == QKeychain::EntryNotFound));
        if (ok) {
            m_processOnly.remove(name);
            return true;
        }
        m_reachable = false;
    }
    if (secret.isEmpty())
        m_processOnly.remove(name);
    else
        m_processOnly.insert(name, secret);
    return false;
}
