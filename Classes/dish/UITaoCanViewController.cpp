#include "UITaoCanViewController.h"

#include "NSDishClass.h"
#include "SwitchViewController.h"

UITaoCanViewController::UITaoCanViewController(QWidget* parent)
    : PlaceholderScreen(QStringLiteral("套餐明细"), parent) {
    setBackAction([this] {
        if (rootController()) rootController()->BomCaiBackToSelect();
    });
}

bool UITaoCanViewController::getSelectDish(const DishPtr& line) {
    m_line = line;
    record(QStringLiteral("getSelectDish:%1").arg(line ? line->m_strCaipName : QString()));
    return true;
}

void UITaoCanViewController::loadExDishs() {
    record(QStringLiteral("loadExDishs:%1").arg(m_line ? m_line->m_ExDishs.size() : 0));
}

void UITaoCanViewController::setType(int type) {
    m_type = type;
    record(QStringLiteral("setType:%1").arg(type));
}
