#include "UICaipViewController.h"

#include "NSDishClass.h"
#include "SwitchViewController.h"

UICaipViewController::UICaipViewController(QWidget* parent)
    : PlaceholderScreen(QStringLiteral("菜品"), parent), m_line(std::make_shared<NSDishClass>()) {
    setBackAction([this] {
        SwitchViewController* root = rootController();
        if (!root) return;
        switch (m_type) {
        case 1: root->caipBackToDishlist(); break;
        case 3: root->welBigCaipBack(); break;
        case 4: root->bom_backToSelectCaip(false); break;
        case 5: root->BigCaipExBack(); break;
        default: root->backToSelectCaip(false); break;
        }
    });
}

bool UICaipViewController::getSelectCaip(const CaipPtr& caip) {
    auto line = std::make_shared<NSDishClass>();
    line->CopyCaip(caip);
    line->m_fQuantity = 1.0f;
    line->m_fQuantity2 = 0.0f;
    m_line = line;
    record(QStringLiteral("getSelectCaip:%1").arg(caip ? caip->m_strID : QString()));
    return true;
}

bool UICaipViewController::getSelectDish(const DishPtr& line) {
    if (line) m_line = line;
    record(QStringLiteral("getSelectDish:%1").arg(line ? line->m_strCaipID() : QString()));
    return true;
}

void UICaipViewController::setType(int type) {
    m_type = type;
    record(QStringLiteral("setType:%1").arg(type));
}
