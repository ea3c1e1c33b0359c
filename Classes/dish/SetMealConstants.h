#pragma once
// Names the set-meal panel, the set component list and their tests share.

#include <QString>

namespace SetMealAnimation {
inline const QString kSelectBack = QStringLiteral("SelectBack"); // the selection dialog fades out
inline const QString kShulBack = QStringLiteral("ShulBack");     // the keypad fades out
} // namespace SetMealAnimation

namespace SetMealText {
// The title of a summary line's method dialog.
inline const QString kChooseMethod = QStringLiteral("请选择做法!");
inline const QString kMethodButton = QStringLiteral("做法");
inline const QString kTasteButton = QStringLiteral("口味");
} // namespace SetMealText

namespace SetComponentType {
constexpr int kComponents = 1; // a set line's components
constexpr int kSoldOut = 2;    // the read-only sold-out list
} // namespace SetComponentType
