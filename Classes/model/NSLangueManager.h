#pragma once
// The language table: key to user-visible text, from "CHINESE.TXT",
// "CHINESE2.TXT" or "ENGLISH.TXT" in the skin folder or the resources.

#include <QJsonObject>
#include <QString>

class NSLangueManager {
public:
    NSLangueManager(); // loads nowLanguage (none yet, so "CHINESE.TXT")

    // The skin folder's copy of the file, else the built-in one (else the
    // built-in "CHINESE.TXT"). A skin's copy that cannot be read or parsed
    // leaves the built-in texts of the language in place and answers NO.
    bool loadLangue(const QString& fileName);
    void setNowLanguage(const QString& fileName) { m_nowLanguage = fileName; }
    QString nowLanguage() const { return m_nowLanguage; }

    const QJsonObject& words() const { return m_words; }
    void setWords(const QJsonObject& w) { m_words = w; }
    // The text of a key; a null text when the file lacks it.
    QString word(const QString& key) const;

private:
    QJsonObject m_words;
    QString m_nowLanguage;
};

// The text of a language key from the application's language table; a null
// text when the file lacks it. Every lookup of the program goes through here
// so the key list can be checked against the language files.
QString langText(const char* key);
