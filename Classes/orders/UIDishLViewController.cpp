#include "UIDishLViewController.h"

#include "SwitchViewController.h"

UIDishLViewController::UIDishLViewController(QWidget* parent)
    : PlaceholderScreen(QStringLiteral("已点菜品"), parent) {
    setBackAction([this] {
        if (!rootController()) return;
        if (m_isBackToWel) rootController()->welDishListBack();
        else rootController()->dishlistBackToSelectCaip();
    });
}

void UIDishLViewController::setIsBackToWel(bool v) {
    m_isBackToWel = v;
    record(QStringLiteral("setIsBackToWel:%1").arg(v));
}

bool UIDishLViewController::onSendCaip(const QString& marker, int index) {
    record(QStringLiteral("onSendCaip:%1:%2").arg(marker).arg(index));
    m_sendIndex = -2;
    return true;
}
