/*
 * Answers whether a command name is in a fixed set, built once on the first call; the match is
 * exact and case-sensitive, so "Print" or an empty name gives false.
 */
#include "ChangingRequests.h"

#include <QSet>

namespace ChangingRequests {

bool carriesIdentity(const QString& command) {
    static const QSet<QString> changing = {
        QStringLiteral("opendesk"),   QStringLiteral("setdeskpeoples"), QStringLiteral("changedesk"),
        QStringLiteral("cleardesk"),  QStringLiteral("deskunion"),      QStringLiteral("adddish"),
        QStringLiteral("deldish"),    QStringLiteral("modifyqty"),      QStringLiteral("hasten"),
        QStringLiteral("rebatedish"), QStringLiteral("rebatexiaof"),    QStringLiteral("print"),
        QStringLiteral("printalldish"), QStringLiteral("yudopen"),
        QStringLiteral("yudopen2"),
    };
    return changing.contains(command);
}

} // namespace ChangingRequests
