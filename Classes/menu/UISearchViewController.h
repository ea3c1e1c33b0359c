#pragma once
// The dish search overlay. Stand-in until the real screen comes; it reaches
// the root through NSServer::getRootController.

#include "PlaceholderScreen.h"

class UISearchViewController : public PlaceholderScreen {
public:
    explicit UISearchViewController(QWidget* parent = nullptr);
    void flashCaip() { record(QStringLiteral("flashCaip")); }
};
