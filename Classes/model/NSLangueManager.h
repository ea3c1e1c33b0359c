#pragma once
// The language table: key to user-visible text, from "CHINESE.TXT",
// "CHINESE2.TXT" or "ENGLISH.TXT" in the skin folder or the resources. It
// reads the folders it is given; the terminal's state holds the table the
// program speaks (NSServer::getLangueManager, langText).

#include <QJsonObject>
#include <QString>
#include <QStringConverter>

class NSLangueManager {
public:
    // Where the language files are looked up, and how they are decoded.
    struct Folders {
        QString skins;     // the skin folder; empty: none
        QString resources; // the application's resources (":/", or a folder in tests)
        QStringConverter::Encoding enc = QStringConverter::Utf8;
    };

    // Loads nowLanguage (none yet, so "CHINESE.TXT") from `folders`.
    explicit NSLangueManager(Folders folders);

    // The skin folder's copy of the file, else the built-in one (else the
    // built-in "CHINESE.TXT"). A skin's copy that cannot be read or parsed
    // leaves the built-in texts of the language in place and answers NO.
    bool loadLangue(const QString& fileName);
    void setNowLanguage(const QString& fileName) { m_nowLanguage = fileName; }
    QString nowLanguage() const { return m_nowLanguage; }
    // The folders the next load reads.
    void setFolders(Folders folders) { m_folders = std::move(folders); }

    const QJsonObject& words() const { return m_words; }
    void setWords(const QJsonObject& w) { m_words = w; }
    // The text of a key; a null text when the file lacks it.
    QString word(const QString& key) const;

private:
    Folders m_folders;
    QJsonObject m_words;
    QString m_nowLanguage;
};
