#pragma once
// Names the dish detail screen and its tests share: its alert tag, its
// animations, its screen notice, its timers and its entry types.

#include <QString>

namespace CaipDetail {

// Entry types: who opened the screen, which decides the commit and the way back.
enum Type : int {
    kFromMenu = 0,      // menu browsing: a new line
    kOrderedLine = 1,   // the order list: the table's own line
    kFromHome = 3,      // the home screen: a new line
    kAddToSet = 4,      // menu browsing for a set being composed: a new component
    kSetComponent = 5,  // a set's component list: the component line itself
};

// The question "the table has this dish already" (its OK commits).
constexpr int kSameDishAlertTag = 2;
// The question before a page turn drops choices not yet ordered (its second
// button turns the page).
constexpr int kPageAlertTag = 3;

inline const QString kShowBigPig = QStringLiteral("showBigPig"); // the picture grows to the whole screen
inline const QString kBigPigBack = QStringLiteral("bigPigBack"); // ... and back
inline const QString kPage = QStringLiteral("page");             // the page curl to another dish

// The screen notice sent when the screen pages to another dish.
inline const QString kNotice = QStringLiteral("caipdlg");

constexpr int kBomShowDelayMs = 500;  // a set meal opens its component list by itself
constexpr int kPlayLockMs = 5000;     // no movie again so soon after one ended
constexpr int kResizeMs = 300;        // the enlarged picture grows and shrinks
constexpr int kPageMs = 400;          // the page curl

} // namespace CaipDetail
