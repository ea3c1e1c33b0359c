#include "UISetViewController.h"

#include "SwitchViewController.h"

UISetViewController::UISetViewController(QWidget* parent) : PlaceholderScreen(QStringLiteral("设置"), parent) {
    setBackAction([this] {
        if (rootController()) rootController()->setBack();
    });
}
