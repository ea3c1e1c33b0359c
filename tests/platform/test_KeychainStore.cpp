/*
 * Cuts the process off from any session keyring, then checks what the store returns and searches
 * the temporary home for leaked secrets.
 */
#include "KeychainStore.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Without a reachable keyring the secret stays in the process: readable
// while it runs, written to no file.
TEST(KeychainStore, WithoutAKeyringSecretsStayInTheProcess) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The socket path does not exist in the fresh directory, so connecting fails. The variables
    // are set before the store is created, so it cannot start with the real ones.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(home.path()) + "/no-bus");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));

    KeychainStore store(QStringLiteral("orvexpad-test"), 2000);
    const QString secret = QStringLiteral("pw-7f3a9c");
    // False means that the keyring did not take the secret; it can still be read back below.
    EXPECT_FALSE(store.writeSecret(QStringLiteral("SetUserPassword"), secret));
    EXPECT_FALSE(store.keyringReachable());
    EXPECT_EQ(store.readSecret(QStringLiteral("SetUserPassword")), secret);
    EXPECT_TRUE(store.readSecret(QStringLiteral("other")).isNull());

    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(secret.toUtf8())) << f.fileName().toStdString();
    }

    // Writing a null string removes the entry: the next read gives null, as for an unknown key.
    EXPECT_FALSE(store.writeSecret(QStringLiteral("SetUserPassword"), QString()));
    EXPECT_TRUE(store.readSecret(QStringLiteral("SetUserPassword")).isNull());
}
