#pragma once
// Tags, fades and portions of the dish detail's option form: its keypads are
// told apart by these numbers, its closing fades by these names.

#include <QString>

namespace CaipFormTag {
constexpr int kQuantity = 0;             // keypad: the line's quantity (the keypad's own default)
constexpr int kPrice = 760006;           // keypad: the unit price of a market-price line
constexpr int kMethodCount = 760007;     // keypad: the count of one cooking method
constexpr int kExtraCharge = 760008;     // keypad: the line's extra charge
constexpr int kSecondQuantity = 760009;  // keypad: the count of pieces
} // namespace CaipFormTag

namespace CaipFormAnimation {
inline const QString kShulBack = QStringLiteral("ShulBack");     // the keypad fades out
inline const QString kSelectBack = QStringLiteral("SelectBack"); // the taste dialog fades out
inline const QString kPortion = QStringLiteral("portion");       // the portion marker slides
} // namespace CaipFormAnimation

namespace CaipFormTab {
constexpr int kMethods = 1;
constexpr int kTastes = 2;
constexpr int kRemark = 3;
constexpr int kUnits = 4;
} // namespace CaipFormTab

namespace CaipPortion {
inline const QString kRegular = QStringLiteral("例");
inline const QString kMedium = QStringLiteral("中");
inline const QString kLarge = QStringLiteral("大");
} // namespace CaipPortion
