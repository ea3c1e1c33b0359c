#pragma once
// A movie played aspect-fit in a rectangle of a view or over the whole
// window, like the tablet platform's movie player. The owner listens for
// `finished` (the movie ended by itself or could not be played) and
// `leftFullScreen`; each comes at most once per play, from the main loop,
// never from inside a call of the owner. `stop` reports nothing.
//
// The player is made through create(), which tests point at a scripted
// player (ScriptedMoviePlayer) that finishes on command.
//
// In a rectangle the picture lets touches through to the view beneath (the
// screen decides what a touch does while a movie plays); full screen, a
// double tap, Escape or the close mark in the corner leave full screen.
//
// The black frame is on screen, with a turning wheel, before the media
// backend is started (its first start can take seconds), and the wheel
// stays until the first picture shows.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class MoviePlayer : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<MoviePlayer>()>;
    // The real player, or what the installed factory makes.
    static std::unique_ptr<MoviePlayer> create();
    // {} brings back the real player.
    static void setFactory(Factory factory);

    ~MoviePlayer() override;

    // Plays the file in `frame` of `parent` (parent coordinates).
    void play(const QString& path, QWidget* parent, const QRect& frame);
    // Plays the file over the whole window of `parent`. Leaving full screen
    // keeps the movie playing, hidden: the owner usually stops it then.
    void playFullScreen(const QString& path, QWidget* parent);
    void setFullScreen(bool on);
    bool isFullScreen() const { return m_fullScreen; }
    // Stops playing and takes the picture off the screen. Reports nothing.
    void stop();

    bool isPlaying() const { return m_playing; }
    // The wheel shows: playing, and no picture yet.
    bool isLoading() const;
    QString path() const { return m_path; }
    // Why the last play failed; "" when it did not.
    QString errorString() const { return m_error; }
    // The picture on screen (a child of the parent or of its window); null
    // when nothing plays.
    QWidget* view() const;
    // The rectangle given to play(); empty for a movie played full screen.
    QRect frame() const { return m_frame; }

Q_SIGNALS:
    void finished();
    void leftFullScreen();
    // The file is missing or cannot be played; `finished` follows.
    void failed(const QString& message);

protected:
    MoviePlayer();
    // The surface that shows the picture, made once per play; the player
    // places it in its view.
    virtual QWidget* createSurface(QWidget* parent) = 0;
    // Starts playing the file (it exists and is readable) on the surface.
    virtual void startPlayback(const QString& path) = 0;
    // Stops the playback; the surface goes away after this.
    virtual void stopPlayback() = 0;

    // For subclasses, from the main loop: the movie reached its end or failed.
    void reportEnd();
    void reportError(const QString& message);
    // For subclasses, from the main loop: the first picture is on the surface.
    void reportPicture();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class View;
    void start(const QString& path, QWidget* parent, const QRect& frame, bool fullScreen);
    void placeView();
    void userLeftFullScreen();
    void post(std::function<void()> fn);

    QString m_path;
    QString m_error;
    QPointer<QWidget> m_parent;
    QRect m_frame;
    QPointer<View> m_view;
    bool m_fullScreen = false;
    bool m_playing = false;
    bool m_endReported = false;
    bool m_leaveReported = false;
    quint64 m_play = 0; // one number per play: reports of an earlier play are dropped
};
