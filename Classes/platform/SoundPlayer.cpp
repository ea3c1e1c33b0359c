/*
 * Plays WAV files through one QSoundEffect per path, kept in a cache that the static calls share.
 * A named sound is first turned into a path by locate; play then checks the file's header and
 * either notes the path for the recorder or reuses, loads or reloads the effect. The mutex guards
 * the recorder's flag and list but not the cache, so calls that reach the cache must stay on one
 * thread. The status queries read the cache and load nothing.
 */
#include "SoundPlayer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

QMutex g_mutex;
bool g_recording = false;
QStringList g_recorded;

struct Cached {
    // The application object owns the effect; if it is deleted, this reads as null and play loads
    // the file again.
    QPointer<QSoundEffect> effect;
    QDateTime modified;
};

// One effect per file, reused: loading is the slow part. A skin download may
// replace a file, so a changed modification time reloads it.
QHash<QString, Cached>& cache() {
    static QHash<QString, Cached> c;
    return c;
}

QUrl urlOf(const QString& path) {
    // A resource path such as ":/a.WAV" opens as a file but is no URL; it becomes "qrc:/a.WAV".
    if (path.startsWith(QLatin1String(":/"))) return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool SoundPlayer::isWav(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The format has "RIFF" in bytes 0 to 3, a length in 4 to 7 and "WAVE" in 8 to 11. A file
    // shorter than 12 bytes fails.
    const QByteArray head = f.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

bool SoundPlayer::play(const QString& path) {
    if (path.isEmpty() || !isWav(path)) return false;
    {
        // The lock ends with this block, before any loading. The header check came first, so a
        // missing or wrong file is refused while recording too.
        QMutexLocker lock(&g_mutex);
        if (g_recording) {
            g_recorded << path;
            return true;
        }
    }
    if (!QCoreApplication::instance()) return false;

    const QDateTime modified = QFileInfo(path).lastModified();
    // A path not seen before gets an empty entry here, whose null effect leads to loading below.
    Cached& c = cache()[path];
    if (!c.effect || c.modified != modified) {
        if (c.effect) c.effect->deleteLater();
        c.effect = new QSoundEffect(QCoreApplication::instance());
        c.effect->setSource(urlOf(path));
        c.modified = modified;
    }
    if (c.effect->status() == QSoundEffect::Error) return false;
    // Before loading has finished this plays as soon as it has.
    c.effect->play();
    return true;
}

QString SoundPlayer::locate(const QString& name, const QStringList& folders) {
    if (name.isEmpty()) return {};
    // The order of the folders decides. The ending is upper case, which matters where file names
    // are case-sensitive.
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        const QString path = folder + QStringLiteral("/") + name + QStringLiteral(".WAV");
        if (QFile::exists(path)) return path;
    }
    return {};
}

bool SoundPlayer::playNamed(const QString& name, const QStringList& folders) {
    const QString path = locate(name, folders);
    return !path.isEmpty() && play(path);
}

int SoundPlayer::loadingCount() {
    int n = 0;
    for (const Cached& c : cache())
        if (c.effect && c.effect->status() == QSoundEffect::Loading) ++n;
    return n;
}

SoundPlayer::Status SoundPlayer::status(const QString& path) {
    const auto c = cache().constFind(path);
    if (c == cache().cend() || !c->effect) return Status::None;
    switch (c->effect->status()) {
    case QSoundEffect::Loading: return Status::Loading;
    case QSoundEffect::Ready: return Status::Ready;
    case QSoundEffect::Error: return Status::Error;
    case QSoundEffect::Null: break;
    }
    return Status::None;
}

bool SoundPlayer::isPlaying(const QString& path) {
    const auto c = cache().constFind(path);
    return c != cache().cend() && c->effect && c->effect->isPlaying();
}

void SoundPlayer::setRecording(bool on) {
    QMutexLocker lock(&g_mutex);
    // Switching off keeps the recorded paths; clearRecorded empties them.
    g_recording = on;
}

bool SoundPlayer::isRecording() {
    QMutexLocker lock(&g_mutex);
    return g_recording;
}

QStringList SoundPlayer::recorded() {
    QMutexLocker lock(&g_mutex);
    return g_recorded;
}

void SoundPlayer::clearRecorded() {
    QMutexLocker lock(&g_mutex);
    g_recorded.clear();
}
