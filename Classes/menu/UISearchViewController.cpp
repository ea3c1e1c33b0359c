#include "UISearchViewController.h"

#include "NSServer.h"
#include "SwitchViewController.h"

UISearchViewController::UISearchViewController(QWidget* parent)
    : PlaceholderScreen(QStringLiteral("搜索"), parent) {
    setBackAction([] {
        if (auto* root = dynamic_cast<SwitchViewController*>(NSServer::getRootController())) root->searchBack();
    });
}
