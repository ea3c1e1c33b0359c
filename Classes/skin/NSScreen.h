#pragma once
// The idle movie of a skinned home screen: after `time` seconds without a
// touch the welcome screen plays the movie its function names
// ("movie(file)"). Made by the skin reader for every main skin description;
// a time of 0 or less means no idle movie. Owned by its welcome screen,
// which stops the timer before it lets go of this object.

#include <QString>

#include <memory>

class QTimer;
class UIWelcomeViewController;

class NSScreen {
public:
    NSScreen();
    ~NSScreen();

    float time() const { return m_time; }
    void setTime(float seconds) { m_time = seconds; }
    QString func() const { return m_func; }
    void setFunc(const QString& func) { m_func = func; }
    UIWelcomeViewController* welcomeViewController() const { return m_welcome; }
    void setWelcomeViewController(UIWelcomeViewController* w) { m_welcome = w; }
    // The running idle timer; none when no wait runs.
    QTimer* timer() const { return m_timer.get(); }

    // Starts the wait unless one runs already; no timer for a time of 0 or less.
    void screenBegin();
    void screenOver();
    // The timer's tick.
    void doScreen();

private:
    float m_time = 0;
    QString m_func;
    std::unique_ptr<QTimer> m_timer;
    UIWelcomeViewController* m_welcome = nullptr; // the owner
};
