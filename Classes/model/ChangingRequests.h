#pragma once
// The commands that change the restaurant's data: each carries an identity
// (`<request>`, a number the tablet never uses twice) and the server keeps
// its answer for a repeat. One list for the tablet and the server.

#include <QString>

namespace ChangingRequests {

bool carriesIdentity(const QString& command);

} // namespace ChangingRequests
