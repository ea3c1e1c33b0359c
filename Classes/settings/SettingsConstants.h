#pragma once
// Named values of the settings screen, shared by the screen and its tests.

#include <QStringList>

namespace SettingsConstants {

// Alert tag of the wipe confirmation.
inline constexpr int kAlertWipe = 1;
// The answer of delAllData that wipes without asking.
inline constexpr int kWipeNow = 1;

// Saved orders: every data-folder file whose name holds this.
inline constexpr const char* kSavedOrderMark = ".ATD";
// Removed after a system update so the downloaded skin is read afresh.
inline constexpr const char* kSkinOverrideFile = "INTERFACEX.XML";
inline constexpr const char* kSkinFile = "INTERFACE.XML";

inline constexpr const char* kLanguageChinese = "CHINESE.TXT";
inline constexpr const char* kLanguageEnglish = "ENGLISH.TXT";

} // namespace SettingsConstants
