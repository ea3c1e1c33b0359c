#pragma once
// Dialog tags of the order list: alert tags and keypad tags are separate
// number spaces.

namespace OrderListTags {

// Alerts.
constexpr int kAlertNotice = 0;      // a single "onok": nothing further
constexpr int kAlertSendConfirm = 6; // the send confirmation
constexpr int kAlertWeighConfirm = 9;
constexpr int kAlertPriceWarning = 13; // unpriced market-price lines

// Keypad: row x 10000 + 86 weighs that row.
constexpr int kWeighSuffix = 86;
constexpr int kWeighRowFactor = 10000;
constexpr int weighTag(int row) { return row * kWeighRowFactor + kWeighSuffix; }

// Login kinds this screen asks for.
constexpr int kLoginSend = 765003;

// Animation names.
constexpr const char* kAnimKeypadBack = "ShulBack";
constexpr const char* kAnimShowX = "showX";
constexpr const char* kAnimShowXBack = "showXB";

} // namespace OrderListTags
