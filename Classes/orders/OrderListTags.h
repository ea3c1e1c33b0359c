#pragma once
// Dialog tags of the order list. Alerts, selection lists and keypads are
// three separate number spaces: the same number may name one thing in each
// (760010 is a table to join as a list and its guests as a keypad).

namespace OrderListTags {

// Alerts (and hand-made panels).
constexpr int kAlertNotice = 0;        // a single "onok": nothing further
constexpr int kAlertDeleteAll = 1;     // delete every unsent line
constexpr int kAlertHoldAll = 2;       // hold every new line
constexpr int kAlertServeAll = 3;      // serve every new line now
constexpr int kAlertDeleteOne = 4;     // delete the line at lineRow
constexpr int kAlertDeleteTicked = 5;  // delete the ticked unsent lines
constexpr int kAlertSendConfirm = 6;   // the send confirmation
constexpr int kAlertPrintPanel = 7;    // the bill print panel
constexpr int kAlertOtherFunctions = 8;
constexpr int kAlertWeighConfirm = 9;
constexpr int kAlertPaste = 10;        // paste the copied lines
constexpr int kAlertJoinConfirm = 11;
constexpr int kAlertOpenPanel = 12;    // the table opening panel
constexpr int kAlertPriceWarning = 13; // unpriced market-price lines
constexpr int kAlertStatementUnpriced = 14; // the statement would leave out an unpriced dish
constexpr int kAlertGuestBillUnpriced = 15; // the guest bill would
// Refusals with a single "onok": the dispatcher never sees a button of
// theirs, so they keep the numbers they always had, shared with an alert above.
constexpr int kAlertGuestsRefused = 2;   // a guest count of 0 (kAlertHoldAll's number)
constexpr int kAlertOfflineRefused = 10; // the opening panel on an offline table (kAlertPaste's number)

// Entries of the other-functions menu, by button index.
enum OtherFunction {
    kMenuRestoreDeleted = 1,
    kMenuCopy = 2,
    kMenuPaste = 3,
    kMenuOfflineTables = 4,
    kMenuClearTable = 5,
    kMenuPrint = 6,
    kMenuJoinTable = 7,
    kMenuSoldOut = 8,
    kMenuChangeTable = 9,
    kMenuTableDetails = 10,
    kMenuReports = 11,
    kMenuReservations = 12,
};

// Selection lists.
constexpr int kSelectTastesForAll = 980002;
constexpr int kSelectHastenNotice = 980004;
constexpr int kSelectReturnReason = 980005;
constexpr int kSelectGiftReason = 980006;
constexpr int kSelectDiscount = 980007;
constexpr int kSelectJoinTable = 760010;
constexpr int kSelectWaiter = 980011;

// Keypads. Row x 10000 + 86 weighs that row.
constexpr int kNumGuests = 760002;
constexpr int kNumReturnQuantity = 760005;
constexpr int kNumBillTotal = 760006;
constexpr int kNumJoinGuests = 760010;
constexpr int kWeighSuffix = 86;
constexpr int kWeighRowFactor = 10000;
constexpr int weighTag(int row) { return row * kWeighRowFactor + kWeighSuffix; }

// Login kinds this screen asks for.
constexpr int kLoginSend = 765003;
constexpr int kLoginReturn = 765004;
constexpr int kLoginGift = 765007;

// Markers of the gift's steps: after its login, after its reason.
constexpr const char* kGiftLogined = "NO_LOGIN";
constexpr const char* kGiftReasoned = "NO_YUANY";

// Reason types of the reasons table ("" serves every purpose).
constexpr const char* kReasonReturn = "01";
constexpr const char* kReasonGift = "02";
constexpr const char* kReasonHasten = "03";
// The hasten kind the server books as served.
constexpr const char* kHastenServed = "2";
// The hasten kind that asks the kitchen to hurry (its own confirmation).
constexpr const char* kHastenHurry = "3";
constexpr int kLoginChooseDesk = 765002;
constexpr int kLoginPrint = 765005;
constexpr int kLoginWaiterMode = 765008;

// Marker that runs a deletion without asking.
constexpr const char* kNoAlert = "NO_ALERT";

// Animation names.
constexpr const char* kAnimSelectBack = "selectback";
constexpr const char* kAnimKeypadBack = "ShulBack";
constexpr const char* kAnimShowX = "showX";
constexpr const char* kAnimShowXBack = "showXB";

} // namespace OrderListTags
