#pragma once
// The reservation search list. Stand-in until the real screen comes; it
// reaches the root through NSServer::getRootController.

#include "PlaceholderScreen.h"

class UIYuDingChooseViewController : public PlaceholderScreen {
public:
    explicit UIYuDingChooseViewController(QWidget* parent = nullptr);
};
