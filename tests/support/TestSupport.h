#pragma once
// Shared test helpers: a fresh application state per test, a temporary
// documents folder and a screen host that records what it was asked.

#include "NSServer.h"
#include "ScreenHost.h"
#include "TestOutput.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class FakeScreenHost : public ScreenHost {
public:
    void showAyncStyle(const QString& text) override;
    void showWaitLogo() override;
    void releaseWaitLogo() override;
    void showAlert(const QString& title, const QString& message, const QString& button) override;
    bool playSoundFile(const QString& path) override;
    void setIdleTimerDisabled(bool disabled) override;

    QStringList toasts() const;
    QStringList alerts() const; // "title|message|button"
    QStringList sounds() const;
    int waitLogoShown() const;
    int waitLogoReleased() const;
    bool idleTimerDisabled() const;
    void clear();

private:
    mutable QMutex m_mutex;
    QStringList m_toasts, m_alerts, m_sounds;
    int m_waitShown = 0, m_waitReleased = 0;
    bool m_idleDisabled = false;
};

// Resets NSServer, points its folders at a fresh temporary documents folder
// (with data, caippic, skins and media made), installs a FakeScreenHost and
// sets the terminal identifier to "null".
class StateTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString docPath() const { return m_dir.path(); }
    QString dataPath() const { return m_dir.path() + QStringLiteral("/data"); }
    FakeScreenHost host;

private:
    QTemporaryDir m_dir;
};

namespace testutil {
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);
QString fixturePath(const QString& relative);
QByteArray fixture(const QString& relative);
} // namespace testutil
