#include "QtMoviePlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

QtMoviePlayer::QtMoviePlayer() = default;

QtMoviePlayer::~QtMoviePlayer() { release(); }

QWidget* QtMoviePlayer::createSurface(QWidget* parent) {
    auto* video = new QVideoWidget(parent);
    video->setAspectRatioMode(Qt::KeepAspectRatio);
    m_surface = video;
    return video;
}

void QtMoviePlayer::startPlayback(const QString& path) {
    release();
    // A new media object per play: a stopped one may still deliver the
    // last movie's end.
    m_player = new QMediaPlayer(this);
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        m_audio = new QAudioOutput(this);
        m_player->setAudioOutput(m_audio);
    }
    if (auto* video = qobject_cast<QVideoWidget*>(m_surface.data())) m_player->setVideoOutput(video);
    QMediaPlayer* player = m_player;
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, player](QMediaPlayer::MediaStatus status) {
        if (player != m_player) return;
        if (status == QMediaPlayer::EndOfMedia) reportEnd();
        else if (status == QMediaPlayer::InvalidMedia) reportError(player->errorString());
    });
    connect(player, &QMediaPlayer::errorOccurred, this, [this, player](QMediaPlayer::Error, const QString& message) {
        if (player == m_player) reportError(message);
    });
    player->setSource(QUrl::fromLocalFile(path));
    player->play();
}

void QtMoviePlayer::stopPlayback() { release(); }

void QtMoviePlayer::release() {
    if (!m_player) return;
    QMediaPlayer* player = m_player;
    m_player = nullptr;
    player->disconnect(this);
    player->stop();
    player->setVideoOutput(nullptr);
    player->deleteLater();
    if (m_audio) {
        m_audio->deleteLater();
        m_audio = nullptr;
    }
}
