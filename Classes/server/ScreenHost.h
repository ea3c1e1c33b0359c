#pragma once
// What the core needs of the screens. The root controller implements it over
// the widgets; tests fake it. Every operation may be called from any thread:
// the implementation marshals to the main thread.

#include <QString>
#include <functional>

class ScreenHost {
public:
    virtual ~ScreenHost() = default;

    // A short notice (toast); a further text while one is shown replaces it.
    virtual void showAyncStyle(const QString& text) = 0;
    // The busy indicator while an exchange runs.
    virtual void showWaitLogo() = 0;
    virtual void releaseWaitLogo() = 0;
    // A non-modal alert with one button that only closes it.
    virtual void showAlert(const QString& title, const QString& message, const QString& button) = 0;
    // Runs `work` to its end while the screens keep painting and take no
    // input; returns when it has run. A fake runs it inline.
    virtual void runExchange(const std::function<void()>& work) { work(); }
    // Plays a WAV file (a path or a Qt resource path); YES when it could be created.
    virtual bool playSoundFile(const QString& path) = 0;
    // The platform idle timer: YES keeps the screen from dimming.
    virtual void setIdleTimerDisabled(bool disabled) = 0;
    // The sold-out list changed: the screens shown redraw their marks.
    // Called on the main thread.
    virtual void soldOutChanged() {}
};
