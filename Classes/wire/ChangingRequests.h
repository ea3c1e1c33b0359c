#pragma once
// The commands that change the restaurant's data within a waiter's session:
// each carries an identity (`<request>`, a number the tablet never uses
// twice) and the server keeps its answer for a repeat. A guest's waiter call
// needs no session and carries none: a repeat is one more call. One list for
// the tablet and the server.

#include <QString>
#include <QtGlobal>

namespace ChangingRequests {

// The largest request number: a tablet's numbers start from its clock's
// milliseconds times 1000, which stay below 10^16 until the year 2286.
constexpr qint64 kLargestNumber = 9'999'999'999'999'999;

bool carriesIdentity(const QString& command);

} // namespace ChangingRequests
