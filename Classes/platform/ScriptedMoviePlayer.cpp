/*
 * Keeps a list of the live scripted players, which the constructor and destructor maintain, and
 * installs the factory that makes them, so a test can reach a player created elsewhere.
 */
#include "ScriptedMoviePlayer.h"

namespace {

QList<ScriptedMoviePlayer*>& live() {
    static QList<ScriptedMoviePlayer*> l;
    return l;
}

} // namespace

ScriptedMoviePlayer::ScriptedMoviePlayer() { live().append(this); }

ScriptedMoviePlayer::~ScriptedMoviePlayer() { live().removeAll(this); }

void ScriptedMoviePlayer::install() {
    MoviePlayer::setFactory([] { return std::make_unique<ScriptedMoviePlayer>(); });
}

void ScriptedMoviePlayer::uninstall() { MoviePlayer::setFactory({}); }

QList<ScriptedMoviePlayer*> ScriptedMoviePlayer::players() { return live(); }

// After players A and B are made and B is destroyed, this gives A.
ScriptedMoviePlayer* ScriptedMoviePlayer::last() { return live().isEmpty() ? nullptr : live().last(); }

QWidget* ScriptedMoviePlayer::createSurface(QWidget* parent) {
    auto* surface = new QWidget(parent);
    surface->setObjectName(QStringLiteral("scriptedMovieSurface"));
    return surface;
}
