/*
 * Keeps what the code under test asked of the screen, and prepares and resets the state a test
 * runs in. The recording calls and the getters of the fake host share one mutex, so a worker
 * thread may report while the test reads. The fixture resets NSServer first and then fills in
 * folders, terminal identifier and host, since a later reset could undo them. The file helpers
 * stand apart from both and keep no state.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void FakeScreenHost::showAyncStyle(const QString& text) {
    QMutexLocker l(&m_mutex);
    m_toasts << text;
}
void FakeScreenHost::showWaitLogo() {
    QMutexLocker l(&m_mutex);
    ++m_waitShown;
}
void FakeScreenHost::releaseWaitLogo() {
    QMutexLocker l(&m_mutex);
    ++m_waitReleased;
}
void FakeScreenHost::showAlert(const QString& title, const QString& message, const QString& button) {
    QMutexLocker l(&m_mutex);
    // Joined to one string so that a test compares a whole alert at once: title "A", message "B"
    // and button "C" are kept as "A|B|C".
    m_alerts << title + QStringLiteral("|") + message + QStringLiteral("|") + button;
}
bool FakeScreenHost::playSoundFile(const QString& path) {
    QMutexLocker l(&m_mutex);
    m_sounds << path;
    return true;
}
void FakeScreenHost::setIdleTimerDisabled(bool disabled) {
    QMutexLocker l(&m_mutex);
    m_idleDisabled = disabled;
}
QStringList FakeScreenHost::toasts() const {
    // The lock covers the making of the copy; the caller then walks its own list while other
    // threads go on adding.
    QMutexLocker l(&m_mutex);
    return m_toasts;
}
QStringList FakeScreenHost::alerts() const {
    QMutexLocker l(&m_mutex);
    return m_alerts;
}
QStringList FakeScreenHost::sounds() const {
    QMutexLocker l(&m_mutex);
    return m_sounds;
}
int FakeScreenHost::waitLogoShown() const {
    QMutexLocker l(&m_mutex);
    return m_waitShown;
}
int FakeScreenHost::waitLogoReleased() const {
    QMutexLocker l(&m_mutex);
    return m_waitReleased;
}
bool FakeScreenHost::idleTimerDisabled() const {
    QMutexLocker l(&m_mutex);
    return m_idleDisabled;
}
void FakeScreenHost::clear() {
    QMutexLocker l(&m_mutex);
    m_toasts.clear();
    m_alerts.clear();
    m_sounds.clear();
    // The idle flag stays as it was last set: it is a present state, not a count of past calls.
    m_waitShown = m_waitReleased = 0;
}

void StateTest::SetUp() {
    // Without a temporary folder the paths below would point nowhere useful, so the set-up ends
    // here.
    ASSERT_TRUE(m_dir.isValid());
    NSServer::resetState();
    const QString doc = m_dir.path();
    NSServer::setDocPath(doc);
    NSServer::setTemPath(QDir::tempPath());
    NSServer::setDataPath(doc + QStringLiteral("/data"));
    NSServer::setCaippicPath(doc + QStringLiteral("/caippic"));
    NSServer::setSkinsPath(doc + QStringLiteral("/skins"));
    NSServer::setMediaPath(doc + QStringLiteral("/media"));
    for (const char* sub : {"data", "caippic", "skins", "media"}) QDir(doc).mkpath(QString::fromLatin1(sub));
    NSServer::setMacAdr(QStringLiteral("null"));
    NSServer::setPort(NSServer::kServerPort);
    // No demo server on this machine's product port: a test names its server.
    NSServer::setDefaultHost(QString(""));
    NSServer::setOutTime(30);
    NSServer::setRootController(&host);
}

void StateTest::TearDown() { NSServer::resetState(); }

namespace testutil {
// A file that cannot be opened reads as empty, just like an empty one; check QFileInfo::exists
// where the difference matters.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Truncating drops the rest of a longer old file, and a short write counts as a failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
// The folder macro must be a string literal, because it is joined to "/" at compile time.
QString fixturePath(const QString& relative) { return QStringLiteral(ORVEX_FIXTURES_DIR "/") + relative; }
QByteArray fixture(const QString& relative) {
    return readFile(fixturePath(relative));
}
} // namespace testutil
