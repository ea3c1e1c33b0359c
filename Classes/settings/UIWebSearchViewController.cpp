#include "UIWebSearchViewController.h"

#include "SwitchViewController.h"

UIWebSearchViewController::UIWebSearchViewController(QWidget* parent)
    : PlaceholderScreen(QStringLiteral("报表查询"), parent) {
    setBackAction([this] {
        if (rootController()) rootController()->WebSearchBack();
    });
}
