#pragma once
// The root's busy indicator: a spinning wheel of 32 x 32 points just above
// the middle of the screen while an exchange with the server runs. Shown at
// most once at a time. Main thread only.

#include "ActivityIndicator.h"

#include <QPointer>

class WaitLogo {
public:
    explicit WaitLogo(QWidget* rootView) : m_rootView(rootView) {}
    ~WaitLogo();

    void setRootView(QWidget* rootView) { m_rootView = rootView; }

    void showWaitLogo();
    void releaseWaitLogo();
    ActivityIndicator* progressInd() const { return m_progressInd; }

private:
    QPointer<QWidget> m_rootView;
    QPointer<ActivityIndicator> m_progressInd;
};
