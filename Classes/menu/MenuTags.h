#pragma once
// Tags of the menu screen's questions; its alert answer acts by them.

namespace MenuTags {
constexpr int kOneMore = 2;  // the dish is on the order already: one more portion?
constexpr int kLanguage = 3; // the language prompt
} // namespace MenuTags

// Buttons of the language prompt, after its cancel button (0).
namespace LanguageChoice {
constexpr int kSimplified = 1;
constexpr int kTraditional = 2;
constexpr int kEnglish = 3;
} // namespace LanguageChoice
