#pragma once
// What the files of VirtualForm share.

#include <QString>
#include <optional>

class SwitchViewController;

namespace virtualform {

// The root controller, when it is the terminal's own.
SwitchViewController* rootController();
// The toast that a touch also takes away; a host without one shows the
// plain toast.
void showMessage(const QString& text);
// The text between the first "(" and the first ")" after it of a function
// text; none without both.
std::optional<QString> arguments(const QString& func);

} // namespace virtualform
