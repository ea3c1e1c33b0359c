#include "NSLangueManager.h"

#include "NSServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QStringDecoder>

NSLangueManager::NSLangueManager() { loadLangue(m_nowLanguage); }

bool NSLangueManager::loadLangue(const QString& fileName) {
    const QString name = fileName.isEmpty() ? QStringLiteral("CHINESE.TXT") : fileName;
    QString path;
    const QString skins = NSServer::getSkinsPath();
    if (!skins.isEmpty() && QFile::exists(skins + QStringLiteral("/") + name))
        path = skins + QStringLiteral("/") + name;
    else if (QFile::exists(NSServer::resourcePath(name)))
        path = NSServer::resourcePath(name);
    else
        path = NSServer::resourcePath(QStringLiteral("CHINESE.TXT"));

    m_words = QJsonObject();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QByteArray bytes = f.readAll();
    // The application encoding first, UTF-8 when that fails.
    auto decoder = QStringDecoder(NSServer::getEnc());
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) text = QString::fromUtf8(bytes);
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error == QJsonParseError::NoError && doc.isObject()) m_words = doc.object();
    return true;
}

QString NSLangueManager::word(const QString& key) const {
    const QJsonValue v = m_words.value(key);
    return v.isString() ? v.toString() : QString();
}

QString langText(const char* key) { return NSServer::getLangueManager()->word(QString::fromLatin1(key)); }
