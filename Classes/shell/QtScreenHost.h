#pragma once
// What core asks of the screens, over Qt: toasts, alerts and the busy
// indicator may be asked for from any thread and are shown from the main
// loop; an exchange runs on a worker thread while the main thread keeps
// painting them. The root controller owns one (or derives from it) and
// registers it with NSServer::setRootController.

#include "ScreenHost.h"
#include "ToastPresenter.h"
#include "WaitLogo.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

class QtScreenHost : public ScreenHost {
public:
    explicit QtScreenHost(QWidget* rootView);
    ~QtScreenHost() override;

    QWidget* rootView() const { return m_rootView; }
    void setRootView(QWidget* rootView);
    // The root view of the host registered with NSServer, when it is one of
    // these; else the main window that alerts cover.
    static QWidget* currentRootView();

    ToastPresenter& toast() { return *m_toast; }
    WaitLogo& waitLogo() { return m_waitLogo; }

    // Main thread.
    void showMessage(const QString& text) { m_toast->showMessage(text); }
    void clearShow() { m_toast->clearShow(); }

    // ScreenHost: any thread.
    void showAyncStyle(const QString& text) override;
    void showWaitLogo() override;
    void releaseWaitLogo() override;
    void showAlert(const QString& title, const QString& message, const QString& button) override;
    void runExchange(const std::function<void()>& work) override;
    bool playSoundFile(const QString& path) override;
    void setIdleTimerDisabled(bool disabled) override;

private:
    // Lives on the main thread; queued calls die with it.
    std::unique_ptr<QObject> m_context;
    QPointer<QWidget> m_rootView;
    std::unique_ptr<ToastPresenter> m_toast;
    WaitLogo m_waitLogo;
};
