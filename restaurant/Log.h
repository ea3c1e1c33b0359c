#pragma once
// One line per event on standard error. Never given passwords or request bodies.

#include <QString>

namespace Log {
void line(const QString& text);
} // namespace Log
