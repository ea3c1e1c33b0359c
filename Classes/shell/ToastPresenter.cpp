/*
 * Runs a single toast through fade-in, a timed stay and fade-out. showMessage builds the view when
 * none exists and otherwise swaps the text. The end of the fade-in starts the timer, whose timeout
 * calls clearShow, and the end of the fade-out discards the view.
 */
#include "ToastPresenter.h"

#include "AnimationNames.h"
#include "Animator.h"
#include "ScreenSize.h"
#include "ViewProps.h"

ToastPresenter::ToastPresenter(QWidget* rootView, QObject* parent) : QObject(parent), m_rootView(rootView) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kStayMs);
    connect(&m_timer, &QTimer::timeout, this, &ToastPresenter::clearShow);
}

ToastPresenter::~ToastPresenter() {
    // The root view is the toast's parent and may have deleted it already; the QPointer is null
    // then.
    if (m_messageViewController) delete m_messageViewController.data();
}

void ToastPresenter::showMessage(const QString& text) {
    if (!m_messageViewController) {
        if (!m_rootView) return;
        auto* toast = new UIMessageShowViewController(m_rootView);
        toast->setOnTouched([this] { clearShow(); });
        m_messageViewController = toast;
        m_fadingOut = false;
        ViewProps::setAlpha(toast, 0.0);
        // Centred: a screen 1024 wide gives x = (1024 - 300) / 2 = 362.
        toast->setGeometry((s_width - 300) / 2, 10, 300, 100);
        toast->show();
        toast->raise();
        Animator::animate(AnimationName::kShowM, kFadeMs, {Animator::alpha(toast, 1.0)}, this,
                          [this](const QString& name, bool) { animationFinished(name); });
    }
    m_messageViewController->showMessage(text);
}

void ToastPresenter::showAyncStyle(const QString& text) {
    m_style = text;
    showMessage(m_style);
}

void ToastPresenter::clearShow() {
    // No toast, or one already on its way out: nothing to do.
    if (!m_messageViewController || m_fadingOut) return;
    // Set before the fade starts, so a touch and the timer cannot both begin one.
    m_fadingOut = true;
    Animator::animate(AnimationName::kShowM2, kFadeMs, {Animator::alpha(m_messageViewController, 0.0)}, this,
                      [this](const QString& name, bool) { animationFinished(name); });
}

void ToastPresenter::animationFinished(const QString& name) {
    if (name == AnimationName::kShowM) {
        m_timer.start(); // restarts a pending one
    } else if (name == AnimationName::kShowM2) {
        if (m_messageViewController) {
            m_messageViewController->hide();
            m_messageViewController->deleteLater();
        }
        // deleteLater leaves the object alive for now, so the pointer is cleared by hand; the next
        // text then builds a new toast.
        m_messageViewController = nullptr;
        m_fadingOut = false;
    }
}
