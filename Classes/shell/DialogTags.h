#pragma once
// Tags of the terminal's dialogs and alerts. An owner tells its selection
// lists, keypads and alerts apart by these numbers, so each has one name.

namespace SelectTag {
constexpr int kMethods = 980001;      // a line's cooking methods
constexpr int kTastes = 980002;       // tastes, with a typed taste
constexpr int kOpenDesk = 980003;     // table to open or choose, or a typed table code
constexpr int kHasten = 980004;       // hasten reasons
constexpr int kReturn = 980005;       // return reasons
constexpr int kGift = 980006;         // gift reasons
constexpr int kDiscount = 980007;     // discount templates
constexpr int kChangeDesk = 980008;   // table to change to
constexpr int kTastesForAll = 980010; // tastes for every line
constexpr int kWaiter = 980011;       // waiter, or a typed name
constexpr int kOutDesk = 980012;      // offline tables
constexpr int kImportDesk = 980013;   // table for a reservation import
constexpr int kJoinDesk = 760010;     // table to join
constexpr int kBomMethods = 0;       // a set component's cooking methods
} // namespace SelectTag

namespace NumTag {
constexpr int kGuests = 760002;     // guest count of a table being opened by a screen
constexpr int kOpenGuests = 760004; // guest count of the table the root opens
} // namespace NumTag

// Alerts raised with the root controller as their delegate.
namespace AlertTag {
constexpr int kChangeDesk = 4;  // confirm a table change
constexpr int kMoveOutDesk = 5; // move the offline lines onto the opened table
constexpr int kDemoData = 6;    // download (or resume) the demo data
} // namespace AlertTag
