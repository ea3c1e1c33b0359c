#pragma once
// Kinds of login a screen asks for (`SwitchViewController::login`); the
// panel hands the kind back in `NSLoginDlg::loginBack`, so the asker knows
// which action the login guards.

#include <QString>

namespace LoginKind {
// The welcome screen's two kinds stand apart from the 7650xx series of the
// other screens; a kind lives only between the asker and the panel.
constexpr int kSettings = 128799;   // open the settings
constexpr int kChooseDesk = 765002; // choose or open a table
constexpr int kSend = 765003;       // send the order
constexpr int kReturn = 765004;     // return dishes
constexpr int kPrint = 765005;      // print the bill
constexpr int kSetDesk = 831775;    // the tablet's preset table at start
constexpr int kGive = 765007;       // give dishes
constexpr int kWaiterMode = 765008; // waiter mode

// Handed to the step a login guards once that login has succeeded
// (`chooseSetDesk`, a pending send), so the step does not ask again.
inline const QString kLoggedIn = QStringLiteral("NO_LOGIN");
} // namespace LoginKind
