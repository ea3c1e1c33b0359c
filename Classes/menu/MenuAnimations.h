#pragma once
// Names of the menu screen's animations; its one end handler acts by them.

#include <QString>

namespace MenuAnimations {
inline const QString kPage = QStringLiteral("page");
inline const QString kShowBigCaip = QStringLiteral("showBigCaip");
inline const QString kBigCaipBack = QStringLiteral("BigCaipBack");
} // namespace MenuAnimations
