#pragma once
// The root's toast: a short text at the top of the screen that fades in over
// 0.3 s, stays 3.0 s and fades out over 0.3 s. A further text while one is
// shown replaces its text without prolonging it; a touch closes it at once.
// Main thread only; QtScreenHost hands texts from other threads over.

#include "UIMessageShowViewController.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class ToastPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 300;
    static constexpr int kStayMs = 3000;

    explicit ToastPresenter(QWidget* rootView, QObject* parent = nullptr);
    ~ToastPresenter() override;

    void setRootView(QWidget* rootView) { m_rootView = rootView; }
    QWidget* rootView() const { return m_rootView; }

    void showMessage(const QString& text);
    // The text last asked for from a caller that may sit in an exchange.
    void showAyncStyle(const QString& text);
    void clearShow();

    UIMessageShowViewController* messageViewController() const { return m_messageViewController; }
    const QTimer& timer() const { return m_timer; }
    // The toast shown is on its way out.
    bool fadingOut() const { return m_fadingOut; }
    QString style() const { return m_style; }

private:
    void animationFinished(const QString& name);

    QPointer<QWidget> m_rootView;
    QPointer<UIMessageShowViewController> m_messageViewController;
    QTimer m_timer;
    QString m_style;
    bool m_fadingOut = false;
};
