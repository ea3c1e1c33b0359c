#pragma once
// The movie player over Qt Multimedia: QMediaPlayer drawing into a
// VideoSurface, aspect-fit. The program picks the FFmpeg media backend before
// the first media object (QT_MEDIA_BACKEND=ffmpeg): the GStreamer one crashes
// where its plugins are missing. Sound goes to the default output when there
// is one; a movie without an output still plays to its end.

#include "MoviePlayer.h"

class QAudioOutput;
class QMediaPlayer;

class QtMoviePlayer : public MoviePlayer {
    Q_OBJECT
public:
    QtMoviePlayer();
    ~QtMoviePlayer() override;

protected:
    QWidget* createSurface(QWidget* parent) override;
    void startPlayback(const QString& path) override;
    void stopPlayback() override;

private:
    void release();

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QPointer<QWidget> m_surface;
};
