#pragma once
// The languages the screens are looked at in, switched as the settings
// switch them, and their names for screenshots.

#include "NSLangueManager.h"
#include "NSServer.h"

#include <QStringList>

namespace testlang {

inline QStringList all() { return {QStringLiteral("CHINESE.TXT"), QStringLiteral("ENGLISH.TXT")}; }

inline void use(const QString& file) {
    NSServer::getLangueManager()->setNowLanguage(file);
    NSServer::getLangueManager()->loadLangue(file);
}

// "chinese" or "english".
inline QString name(const QString& file) { return file.section(QLatin1Char('.'), 0, 0).toLower(); }

} // namespace testlang
