#pragma once
// Names of the screens' animations. An animation's end is handled by its
// name, so a misspelt name would leave a screen alive: every name is here.

#include <QString>

namespace AnimationName {
// The root controller's transitions.
inline const QString kBegin = QStringLiteral("begin");             // into menu browsing
inline const QString kViewFlip = QStringLiteral("View Flip");      // back to the welcome screen
inline const QString kShowSet = QStringLiteral("showSet");         // into the settings
inline const QString kShowSetBack = QStringLiteral("showSetBack"); // out of the settings
inline const QString kSearchBack = QStringLiteral("searchBack");   // the dish search closes
inline const QString kBomCai = QStringLiteral("bomcai");           // a set line's components slide in
inline const QString kBomCaiBack = QStringLiteral("bomcaiback");   // ... and out
inline const QString kBomAddCaip = QStringLiteral("bomaddcaip");   // the extra-dish picker opens
inline const QString kBomAddCaipBack = QStringLiteral("bomaddcaipback");
inline const QString kBomSb = QStringLiteral("bomsb");             // the component choice panel fades out
inline const QString kDishList = QStringLiteral("dishlist");       // the ordered-dish list slides in
inline const QString kDishListBack = QStringLiteral("dishlistb");  // ... and out
inline const QString kSelectBack = QStringLiteral("selectback");   // the root's selection dialog fades out
inline const QString kNumBack = QStringLiteral("numback");         // the root's keypad fades out
inline const QString kYudingBack = QStringLiteral("yudingback");   // the reservation view closes
inline const QString kYudingBack2 = QStringLiteral("yudingback2"); // ... after an import
// The toast.
inline const QString kShowM = QStringLiteral("showM");   // fades in
inline const QString kShowM2 = QStringLiteral("showM2"); // fades out
// The login panel (its opening reuses kBegin).
inline const QString kResignFirstResponder = QStringLiteral("resignFirstResponder");
inline const QString kLoginBack = QStringLiteral("loginback");
} // namespace AnimationName
