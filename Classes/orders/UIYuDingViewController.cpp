#include "UIYuDingViewController.h"

#include "NSDeskClass.h"
#include "NSServer.h"
#include "NSYuDingClass.h"
#include "SwitchViewController.h"

UIYuDingViewController::UIYuDingViewController(QWidget* parent)
    : PlaceholderScreen(QStringLiteral("预订"), parent) {
    setBackAction([this] {
        if (yudType == 0 && rootController()) rootController()->yudingBack();
        else deleteLater();
    });
}

void UIYuDingViewController::setM_selectDesk(const DeskPtr& desk) {
    m_desk = desk;
    record(QStringLiteral("setM_selectDesk:%1").arg(desk ? desk->m_strDeskID : QString()));
}

void UIYuDingViewController::setM_yuDing(std::shared_ptr<NSYuDingClass> yuding) {
    m_record = std::move(yuding);
    record(QStringLiteral("setM_yuDing"));
}

void UIYuDingViewController::onOk() {
    record(QStringLiteral("ok"));
    if (yudType == 0) {
        if (m_desk && m_record) m_desk->m_iClientNum = m_record->clientNum;
        if (rootController()) rootController()->yudingBackOK();
    }
}
