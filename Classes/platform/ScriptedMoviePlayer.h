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

    // As if the movie reached its end / could not be decoded.
    void finishPlaying() { reportEnd(); }
    void fail(const QString& message) { reportError(message); }
    // Files given to play() so far.
    QStringList played() const { return m_played; }

protected:
    QWidget* createSurface(QWidget* parent) override;
    void startPlayback(const QString& path) override { m_played << path; }
    void stopPlayback() override {}

private:
    QStringList m_played;
};
