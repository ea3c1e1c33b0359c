#include "UIYuDingChooseViewController.h"

#include "NSServer.h"
#include "SwitchViewController.h"

UIYuDingChooseViewController::UIYuDingChooseViewController(QWidget* parent)
    : PlaceholderScreen(QStringLiteral("预订查询"), parent) {
    setBackAction([] {
        if (auto* root = dynamic_cast<SwitchViewController*>(NSServer::getRootController())) root->yudingChooseBack();
    });
}
