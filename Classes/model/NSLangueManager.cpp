#include "NSLangueManager.h"

#include <QFile>
#include <QJsonDocument>
#include <QStringDecoder>

#include <cstdio>
#include <optional>

namespace {

// The texts of a language file, or nothing when it cannot be read or is no
// JSON object.
std::optional<QJsonObject> readWords(const QString& path, QStringConverter::Encoding enc) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    // The application encoding first, UTF-8 when that fails.
    auto decoder = QStringDecoder(enc);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) text = QString::fromUtf8(bytes);
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

} // namespace

NSLangueManager::NSLangueManager(Folders folders) : m_folders(std::move(folders)) { loadLangue(m_nowLanguage); }

bool NSLangueManager::loadLangue(const QString& fileName) {
    const QString name = fileName.isEmpty() ? QStringLiteral("CHINESE.TXT") : fileName;
    const QString& skins = m_folders.skins;
    const QString skinFile = skins + QStringLiteral("/") + name;
    const bool fromSkin = !skins.isEmpty() && QFile::exists(skinFile);
    if (fromSkin) {
        if (std::optional<QJsonObject> words = readWords(skinFile, m_folders.enc)) {
            m_words = *words;
            return true;
        }
        // A skin's file that does not parse would leave every text empty:
        // the built-in texts of the language stand instead.
        std::fprintf(stderr, "the skin's language file %s cannot be read; the built-in texts stand\n",
                     qPrintable(name));
    }
    const QString resource = m_folders.resources + name;
    const QString builtIn =
        QFile::exists(resource) ? resource : m_folders.resources + QStringLiteral("CHINESE.TXT");
    const std::optional<QJsonObject> words = readWords(builtIn, m_folders.enc);
    m_words = words.value_or(QJsonObject());
    return words && !fromSkin;
}

QString NSLangueManager::word(const QString& key) const {
    const QJsonValue v = m_words.value(key);
    return v.isString() ? v.toString() : QString();
}
