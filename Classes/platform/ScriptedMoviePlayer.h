#pragma once
// A movie player for tests: it shows a black picture where the real one
// would play and finishes or fails only when told to. install() makes
// MoviePlayer::create() hand out these players; players() lists the live ones.

#include "MoviePlayer.h"

#include <QList>

class ScriptedMoviePlayer : public MoviePlayer {
    Q_OBJECT
public:
    ScriptedMoviePlayer();
    ~ScriptedMoviePlayer() override;

    static void install();
    static void uninstall();
    // Live players, oldest first; the last one made.
    static QList<ScriptedMoviePlayer*> players();
    static ScriptedMoviePlayer* last();

    // As if the movie reached its end / could not be decoded / showed its
    // first picture.
    void finishPlaying() { reportEnd(); }
    void fail(const QString& message) { reportError(message); }
    void showPicture() { reportPicture(); }
    // Files given to play() so far.
    QStringList played() const { return m_played; }
    // Whether the picture's frame was on screen as each playback started.
    QList<bool> shownAtStart() const { return m_shownAtStart; }

protected:
    QWidget* createSurface(QWidget* parent) override;
    void startPlayback(const QString& path) override {
        m_played << path;
        m_shownAtStart << (view() && view()->isVisible());
    }
    void stopPlayback() override {}

private:
    QStringList m_played;
    QList<bool> m_shownAtStart;
};
