/*
 * Carries toasts, alerts, the wait logo and the idle timer to the main thread through
 * MainThread::run, tied to m_context. runExchange hands its work to WorkerCall instead.
 */
#include "QtScreenHost.h"

#include "AlertView.h"
#include "IdleTimer.h"
#include "MainThread.h"
#include "NSServer.h"
#include "SoundPlayer.h"
#include "WorkerCall.h"

#include <QFile>
#include <QWidget>

QtScreenHost::QtScreenHost(QWidget* rootView)
    : m_context(std::make_unique<QObject>()), m_rootView(rootView),
      m_toast(std::make_unique<ToastPresenter>(rootView)), m_waitLogo(rootView) {}

QtScreenHost::~QtScreenHost() {
    // Unregisters only itself: a host registered since then stays in place.
    if (NSServer::getRootController() == this) NSServer::setRootController(nullptr);
}

void QtScreenHost::setRootView(QWidget* rootView) {
    m_rootView = rootView;
    m_toast->setRootView(rootView);
    m_waitLogo.setRootView(rootView);
}

QWidget* QtScreenHost::currentRootView() {
    // A host of another type, or one whose QPointer root view is gone, falls through to the
    // alerts' default host.
    if (auto* host = dynamic_cast<QtScreenHost*>(NSServer::getRootController()))
        if (host->rootView()) return host->rootView();
    return AlertView::defaultHost();
}

void QtScreenHost::showAyncStyle(const QString& text) {
    // The text is captured by value, as the call may run after the caller has returned.
    MainThread::run(m_context.get(), [this, text] { m_toast->showAyncStyle(text); });
}

void QtScreenHost::showWaitLogo() {
    MainThread::run(m_context.get(), [this] { m_waitLogo.showWaitLogo(); });
}

void QtScreenHost::releaseWaitLogo() {
    MainThread::run(m_context.get(), [this] { m_waitLogo.releaseWaitLogo(); });
}

void QtScreenHost::showAlert(const QString& title, const QString& message, const QString& button) {
    MainThread::run(m_context.get(), [this, title, message, button] {
        auto* alert = new AlertView(title, message, nullptr, button, {}, m_rootView);
        alert->show();
    });
}

void QtScreenHost::runExchange(const std::function<void()>& work) { WorkerCall::run(work); }

bool QtScreenHost::playSoundFile(const QString& path) {
    // The answer is whether the sound can be played; playing is the main
    // thread's, as the sound objects live there.
    if (!SoundPlayer::isWav(path)) return false;
    if (MainThread::isCurrent()) return SoundPlayer::play(path);
    // Off the main thread, true means only that the path passed isWav: the result of play() is not
    // waited for.
    MainThread::post(m_context.get(), [path] { SoundPlayer::play(path); });
    return true;
}

void QtScreenHost::setIdleTimerDisabled(bool disabled) {
    MainThread::run(m_context.get(), [disabled] { IdleTimer::setDisabled(disabled); });
}
