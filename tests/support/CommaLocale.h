#pragma once
// Puts the test process, and the programs it starts afterwards, under a
// German locale: its printf writes "1,5" and its strtod stops at a dot.
// Debian ships locale sources only, so when de_DE.UTF-8 is not installed it
// is compiled with localedef into a temporary folder named by LOCPATH.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class CommaLocale {
public:
    CommaLocale();
    // Back to the locale and the environment as they were.
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return m_active; }
    // Why the locale could not be had (for a skip message).
    QString why() const { return m_why; }

private:
    QByteArray m_oldLocale;
    bool m_active = false;
    QString m_why;
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_oldLcAll, m_oldLocPath;
    bool m_hadLcAll = false, m_hadLocPath = false;
};
