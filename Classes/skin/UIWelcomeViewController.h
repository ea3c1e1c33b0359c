#pragma once
// The welcome (home) screen. Until the skin reader comes it always shows the
// default screen: the welcome picture of the orientation, a begin button
// that opens menu browsing, the order-list and search buttons, and the
// settings gate.

#include "NSLoginDlg.h"
#include "PlaceholderScreen.h"

class VirtualForm;
class QPushButton;

class UIWelcomeViewController : public PlaceholderScreen, public NSLoginDlg {
public:
    // `reload` is NO for the root's screens: the skin description of the
    // skin folder is read; whether it was found is recorded.
    explicit UIWelcomeViewController(bool reload, QWidget* parent = nullptr);

    bool hasSkin() const { return m_hasSkin; }
    // The skinned form shown, or none on the default screen.
    VirtualForm* nowForm() const { return nullptr; }
    bool shouldAutorotateToInterfaceOrientation(int orientation);
    // The login panel's answer.
    void loginBack(int loginType, bool success) override;

    QPushButton* beginButton() const { return m_begin; }
    QPushButton* setButton() const { return m_set; }
    QPushButton* listButton() const { return m_list; }
    QPushButton* searchButton() const { return m_search; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    bool m_hasSkin = false;
    QPushButton* m_begin = nullptr;
    QPushButton* m_set = nullptr;
    QPushButton* m_list = nullptr;
    QPushButton* m_search = nullptr;
};
