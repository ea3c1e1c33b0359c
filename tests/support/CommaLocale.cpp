/*
 * Switches the process to a comma-decimal locale in the constructor and undoes it in the
 * destructor. The old locale and both variables are saved before anything changes; success is
 * judged by the decimal point actually in force, and LC_ALL is exported only after that check.
 */
#include "CommaLocale.h"

#include <QFileInfo>

#include <clocale>
#include <cstdlib>

namespace {

constexpr const char* kName = "de_DE.UTF-8";

bool commaDecimals() {
    const lconv* c = std::localeconv();
    return c && c->decimal_point && c->decimal_point[0] == ',';
}

// A variable that was unset is removed again, not left set to an empty string.
void restore(const char* name, bool had, const QByteArray& value) {
    if (had) ::setenv(name, value.constData(), 1);
    else ::unsetenv(name);
}

} // namespace

// The byte array copies the name at once, since later setlocale calls may overwrite the returned
// string.
CommaLocale::CommaLocale() : m_oldLocale(std::setlocale(LC_ALL, nullptr)) {
    m_hadLcAll = qEnvironmentVariableIsSet("LC_ALL");
    m_oldLcAll = qgetenv("LC_ALL");
    m_hadLocPath = qEnvironmentVariableIsSet("LOCPATH");
    m_oldLocPath = qgetenv("LOCPATH");

    if (!std::setlocale(LC_ALL, kName)) {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString target = m_dir->path() + QLatin1Char('/') + QLatin1String(kName);
        const QByteArray cmd = "localedef -i de_DE -f UTF-8 '" + target.toLocal8Bit() + "' >/dev/null 2>&1";
        if (m_dir->isValid() && std::system(cmd.constData()) == 0 && QFileInfo::exists(target)) {
            ::setenv("LOCPATH", m_dir->path().toLocal8Bit().constData(), 1);
            std::setlocale(LC_ALL, kName);
        }
    }
    if (!commaDecimals()) {
        m_why = QStringLiteral("no %1 locale here, and localedef could not make one (install the Debian package "
                               "\"locales\", or run tools/deps.sh as root)")
                    .arg(QLatin1String(kName));
        // LC_ALL is still untouched here, so only the locale and LOCPATH go back.
        std::setlocale(LC_ALL, m_oldLocale.constData());
        restore("LOCPATH", m_hadLocPath, m_oldLocPath);
        return;
    }
    ::setenv("LC_ALL", kName, 1);
    m_active = true;
}

CommaLocale::~CommaLocale() {
    if (m_active) std::setlocale(LC_ALL, m_oldLocale.constData());
    // Runs before m_dir deletes its folder, so LOCPATH never names a removed one.
    restore("LC_ALL", m_hadLcAll, m_oldLcAll);
    restore("LOCPATH", m_hadLocPath, m_oldLocPath);
}
