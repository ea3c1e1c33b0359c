#pragma once
// Tags and animation names of the quick-order dialog. Its keypads and alerts
// are told apart by these numbers, its fades ended by these names.

#include <QString>

namespace QuickCaipTag {
constexpr int kMethodCount = 760007; // keypad: the count of one cooking method
constexpr int kExtraCharge = 760008; // keypad: the line's extra charge
constexpr int kCustomName = 1;       // alert: a custom dish still carries the menu's name
constexpr int kNotice = 0;           // alerts that only inform
} // namespace QuickCaipTag

namespace QuickCaipAnimation {
inline const QString kSelectBack = QStringLiteral("SelectBack"); // the taste dialog fades out
inline const QString kShulBack = QStringLiteral("ShulBack");     // the keypad fades out
} // namespace QuickCaipAnimation

namespace QuickCaipKey {
// The panel's own number keys, by tag: 0..9 the digits, then these two.
constexpr int kPoint = 10;
constexpr int kDelete = 11;
} // namespace QuickCaipKey
