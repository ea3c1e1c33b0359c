// The administrator code: a setting kept with the other secrets.

#include "CredentialStore.h"
#include "NSServer.h"
#include "NSUserClass.h"

namespace {

bool isFourDigits(const QString& code) {
    if (code.size() != 4) return false;
    for (QChar c : code)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

QString NSServer::getAdminCode() {
    const QString stored = getCredentialStore()->readSecret(QString::fromLatin1(kAdminCodeSecret));
    // A damaged entry must not lock the administrator out, nor let an empty
    // password in.
    return isFourDigits(stored) ? stored : QString::fromLatin1(kDefaultAdminCode);
}

bool NSServer::setAdminCode(const QString& code) {
    if (!isFourDigits(code)) return false;
    getCredentialStore()->writeSecret(QString::fromLatin1(kAdminCodeSecret), code);
    return true;
}

QString NSServer::adminUserDesc() { return QStringLiteral("*系统管理员"); }

bool NSServer::isAdminUser(const NSUserClass& user) {
    return user.m_strUserDesc == adminUserDesc() && user.m_strUserName == getAdminCode();
}
