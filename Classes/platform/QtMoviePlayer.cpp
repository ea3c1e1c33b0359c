/*
 * Plays a movie file by wiring a fresh QMediaPlayer to the surface's video sink and an audio
 * output, and turns its signals into the base class's reports of picture, end and error.
 * createSurface has to come before startPlayback, which takes the sink from m_surface. Each
 * handler compares the player it captured with m_player, so signals of a released player are
 * dropped.
 */
#include "QtMoviePlayer.h"

#include "VideoSurface.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

QtMoviePlayer::QtMoviePlayer() = default;

QtMoviePlayer::~QtMoviePlayer() { release(); }

QWidget* QtMoviePlayer::createSurface(QWidget* parent) {
    auto* video = new VideoSurface(parent);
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
    QMediaPlayer* player = m_player;
    if (auto* video = qobject_cast<VideoSurface*>(m_surface.data())) {
        m_player->setVideoSink(video->videoSink());
        // The context here is the player, so the disconnect(this) in release() leaves this
        // connection in place; until the deferred delete, the comparison with m_player drops late
        // frames.
        connect(video->videoSink(), &QVideoSink::videoFrameChanged, player,
                [this, player](const QVideoFrame& frame) {
                    if (player == m_player && frame.isValid()) reportPicture();
                });
    }
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, player](QMediaPlayer::MediaStatus status) {
        if (player != m_player) return;
        if (status == QMediaPlayer::EndOfMedia) reportEnd();
        else if (status == QMediaPlayer::InvalidMedia) reportError(player->errorString());
        // A movie without pictures has nothing more to wait for.
        else if (status == QMediaPlayer::BufferedMedia && !player->hasVideo()) reportPicture();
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
    // Cleared before stop(), so that a handler run from here on finds its player is no longer
    // m_player and reports nothing.
    m_player = nullptr;
    player->disconnect(this);
    player->stop();
    player->setVideoSink(nullptr);
    player->deleteLater();
    if (m_audio) {
        m_audio->deleteLater();
        m_audio = nullptr;
    }
}
