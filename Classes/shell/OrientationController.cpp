/*
 * Turns the screens when the window's shape crosses between landscape and portrait and NSServer's
 * settings allow it. A resize reaches eventFilter, which calls attemptRotation; that checks the
 * rules and runs the pass, and a refused turn starts a timer that tries again. firstAutorotate has
 * to come first: until a pass has recorded an orientation, resizes are ignored.
 */
#include "OrientationController.h"

#include "InterfaceOrientation.h"
#include "NSServer.h"
#include "ScreenSize.h"

#include <QEvent>
#include <QWidget>

namespace IO = InterfaceOrientation;

OrientationController::OrientationController(QWidget* rootView, TellHeld tellHeld, QObject* parent)
    : QObject(parent), m_rootView(rootView), m_tellHeld(std::move(tellHeld)) {
    m_retry.setInterval(300);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        // attemptRotation also returns false when there is nothing to turn, so the first test is
        // what ends the retries once the window is back in its old shape.
        if (currentOrientation() == m_applied || attemptRotation()) m_retry.stop();
    });
    watchWindow();
}

OrientationController::~OrientationController() {
    if (m_window) m_window->removeEventFilter(this);
    if (m_rootView) m_rootView->removeEventFilter(this);
}

bool OrientationController::shouldAutorotate() {
    // A forced orientation wins over getCanR; the mask from supportedInterfaceOrientations then
    // limits which way attemptRotation may turn.
    if (NSServer::isMustShu() || NSServer::isMustHeng()) return true;
    if (NSServer::getCanHeng()) return NSServer::getCanR();
    return false;
}

int OrientationController::supportedInterfaceOrientations() {
    if (NSServer::isMustShu()) return IO::MaskAllPortrait;
    if (NSServer::isMustHeng()) return IO::MaskAllLandscape;
    return IO::MaskAll;
}

bool OrientationController::shouldAutorotateToInterfaceOrientation(int orientation) {
    if (!NSServer::getCanR()) return false;
    if (IO::isLandscape(orientation) && (!NSServer::getCanHeng() || NSServer::isMustShu())) return false;
    if (IO::isPortrait(orientation) && NSServer::isMustHeng()) return false;
    willAnimateRotationToInterfaceOrientation(currentOrientation(), 0);
    return true;
}

// The flag and the sizes are set before m_tellHeld runs, because a screen such as
// UIWebSearchViewController reads the flag to lay itself out.
void OrientationController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
    if (IO::isLandscape(orientation)) {
        s_width = 1024;
        s_height = 748;
        if (!NSServer::getIsHengB()) NSServer::setIsHengB(true);
    } else if (IO::isPortrait(orientation)) {
        s_width = 768;
        s_height = 1004;
        if (NSServer::getIsHengB()) NSServer::setIsHengB(false);
    }
    if (IO::isLandscape(orientation) || IO::isPortrait(orientation)) {
        m_applied = orientation;
        // The root view fills the area of the orientation. A root view that
        // is a window keeps the size the user gave it.
        if (m_rootView && !m_rootView->isWindow()) m_rootView->setGeometry(0, 0, s_width, s_height);
    }
    if (m_tellHeld) m_tellHeld(orientation);
}

void OrientationController::firstAutorotate() {
    // The root view may have come under another window since the constructor ran, so the event
    // filter is moved there first.
    watchWindow();
    willAnimateRotationToInterfaceOrientation(currentOrientation(), 0);
}

int OrientationController::currentOrientation() const {
    const QWidget* w = m_rootView ? m_rootView->window() : nullptr;
    if (!w) return IO::Portrait;
    return IO::fromSize(w->size());
}

bool OrientationController::attemptRotation() {
    const int now = currentOrientation();
    if (now == m_applied) return false;
    if (!shouldAutorotate() || !IO::maskContains(supportedInterfaceOrientations(), now)) return false;
    willAnimateRotationToInterfaceOrientation(now, 0);
    return true;
}

void OrientationController::watchWindow() {
    QWidget* w = m_rootView ? m_rootView->window() : nullptr;
    if (w == m_window) return;
    if (m_window) m_window->removeEventFilter(this);
    m_window = w;
    if (m_window) m_window->installEventFilter(this);
}

bool OrientationController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize && m_applied != 0) {
        // Before the first pass the screens are not laid out yet.
        if (currentOrientation() != m_applied && !attemptRotation()) m_retry.start();
    }
    // False lets the window handle the resize itself as well.
    return false;
}
