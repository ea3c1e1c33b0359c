#include "UIQuickCaipViewController.h"

#include "SwitchViewController.h"

UIQuickCaipViewController::UIQuickCaipViewController(QWidget* parent)
    : PlaceholderScreen(QStringLiteral("快速点菜"), parent) {
    setBackAction([this] {
        if (rootController()) rootController()->quickCaipBack();
    });
}

void UIQuickCaipViewController::setM_caip(const CaipPtr& caip) {
    m_item = caip;
    record(QStringLiteral("setM_caip:%1").arg(caip ? caip->m_strID : QString()));
}

void UIQuickCaipViewController::setM_dish(const DishPtr& line) {
    m_line = line;
    record(QStringLiteral("setM_dish"));
}
