#include "UISelectCaipViewController.h"

#include "SwitchViewController.h"

UISelectCaipViewController::UISelectCaipViewController(QWidget* parent)
    : PlaceholderScreen(QStringLiteral("点菜"), parent) {
    setBackAction([this] {
        if (!rootController()) return;
        if (m_type == 4) rootController()->bomAddCaipBack();
        else rootController()->backToWel();
    });
}

void UISelectCaipViewController::setType(int type) {
    m_type = type;
    record(QStringLiteral("setType:%1").arg(type));
}

void UISelectCaipViewController::setNowCplb(CplbTreePtr cplb) {
    m_nowCplb = std::move(cplb);
    record(QStringLiteral("setNowCplb:%1").arg(m_nowCplb ? m_nowCplb->categoryId() : QString()));
}
