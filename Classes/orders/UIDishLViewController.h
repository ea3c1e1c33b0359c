#pragma once
// The ordered-dish list of the current table. Stand-in until the real screen
// comes: it answers what the root and the table workflow ask of it and
// records it; its back returns where it was opened from.

#include "NSLoginDlg.h"
#include "PlaceholderScreen.h"

class UIDishLViewController : public PlaceholderScreen, public NSLoginDlg {
public:
    explicit UIDishLViewController(QWidget* parent = nullptr);

    void setIsBackToWel(bool v);
    bool isBackToWel() const { return m_isBackToWel; }
    // -2 no send pending, -1 all or the chosen unsent lines, 0.. one row.
    int sendIndex() const { return m_sendIndex; }
    void setSendIndex(int v) { m_sendIndex = v; }
    // Reload of the list's table (m_dishTable).
    void reloadData() { record(QStringLiteral("reloadData")); }
    bool onSendCaip(const QString& marker, int index);
    void changeDeskTitle(bool fromChoice) { record(QStringLiteral("changeDeskTitle:%1").arg(fromChoice)); }
    void loginBack(int loginType, bool success) override {
        record(QStringLiteral("loginBack:%1:%2").arg(loginType).arg(success));
    }
    bool updateMenu() {
        record(QStringLiteral("updateMenu"));
        return true;
    }

private:
    bool m_isBackToWel = false;
    int m_sendIndex = -2;
};
