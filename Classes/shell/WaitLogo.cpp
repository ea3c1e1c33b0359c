/*
 * Builds the wheel on demand as a child of the root view; the guarded pointer to it doubles as the
 * "already shown" flag.
 */
#include "WaitLogo.h"

#include "ScreenSize.h"

WaitLogo::~WaitLogo() {
    if (m_progressInd) delete m_progressInd.data();
}

void WaitLogo::showWaitLogo() {
    if (m_progressInd || !m_rootView) return;
    auto* ind = new ActivityIndicator(m_rootView);
    ind->setGeometry((s_width - 32) / 2, (s_height - 32) / 2 - 30, 32, 32);
    m_progressInd = ind;
    // Position 100 among the root's views: on top unless it holds more.
    ind->raise();
    const QList<QWidget*> views = m_rootView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The list includes the wheel, last after raise(), so past 101 entries index 100 is another
    // widget.
    if (views.size() > 101) ind->stackUnder(views.at(100));
    ind->show();
    ind->startAnimating();
}

void WaitLogo::releaseWaitLogo() {
    if (!m_progressInd) return;
    m_progressInd->stopAnimating();
    m_progressInd->hide();
    m_progressInd->deleteLater();
    m_progressInd = nullptr;
}
