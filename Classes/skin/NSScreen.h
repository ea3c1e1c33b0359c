#pragma once
// The idle movie of a skinned home screen: after `time` seconds without a
// touch the welcome screen plays the movie its function names
// ("movie(file)"). Made by the skin reader for every main skin description;
// a time of 0 or less means no idle movie. Owned by its welcome screen.

#include <QString>

class UIWelcomeViewController;

class NSScreen {
public:
    float time() const { return m_time; }
    void setTime(float seconds) { m_time = seconds; }
    QString func() const { return m_func; }
    void setFunc(const QString& func) { m_func = func; }
    UIWelcomeViewController* welcomeViewController() const { return m_welcome; }
    void setWelcomeViewController(UIWelcomeViewController* w) { m_welcome = w; }

private:
    float m_time = 0;
    QString m_func;
    UIWelcomeViewController* m_welcome = nullptr; // the owner
};
