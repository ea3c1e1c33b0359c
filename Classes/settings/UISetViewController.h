#pragma once
// The settings screen. Stand-in until the real screen comes: its back
// returns to a new welcome screen through the root.

#include "PlaceholderScreen.h"

class UISetViewController : public PlaceholderScreen {
public:
    explicit UISetViewController(QWidget* parent = nullptr);
};
