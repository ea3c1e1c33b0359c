#pragma once
// The report queries. Stand-in until the real screen comes: its back is
// the cancel that closes it through the root.

#include "PlaceholderScreen.h"

class UIWebSearchViewController : public PlaceholderScreen {
public:
    explicit UIWebSearchViewController(QWidget* parent = nullptr);
};
