#include "UISelectBomViewController.h"

#include "NSDishClass.h"
#include "SwitchViewController.h"

UISelectBomViewController::UISelectBomViewController(QWidget* parent)
    : PlaceholderScreen(QStringLiteral("套餐"), parent) {
    setBackAction([this] {
        if (rootController()) rootController()->bomSelectCaipBack();
    });
}

void UISelectBomViewController::setM_dish(const DishPtr& line) {
    m_line = line;
    record(QStringLiteral("setM_dish:%1").arg(line ? line->m_strCaipID() : QString()));
}
