#pragma once
// The whole terminal as a new user meets it: a fresh documents folder, the
// real start-up and root controller in its window, in the demo configuration
// pointed at a restaurant-server of the test's own (fresh database, a port
// it chose), and a finger on the window. Screenshots go to
// the screenshot folder (TestOutput.h), tour-<step>[-<what>]-<zh|en>-<landscape|portrait>.png.

#include "AlertView.h"
#include "AppTest.h"
#include "Finger.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "SelectDialogDriver.h"
#include "ServerDb.h"
#include "ServerProcess.h"
#include "SwitchViewController.h"
#include "UIMessageShowViewController.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"
#include "UIWelcomeViewController.h"
#include "ViewProps.h"
#include "VirtualButton.h"
#include "VirtualForm.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QStringList>

class Tour : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The machine's network is up, as on the tablet.
        NSServer::setWifiCheck([] { return true; });
        // The server's own first start, seeding included, as after installing it.
        server.setFreshSeed(true);
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        AppTest::TearDown();
        server.stop();
    }

    // The program's start on the documents folder, talking to the test's
    // server in the demo configuration (its host is the built-in default).
    void start() {
        load();
        NSServer::setDefaultHost(QStringLiteral("127.0.0.1"));
        NSServer::setPort(server.port());
        launch();
        settle();
    }
    // The program ended and started again on the same folder.
    void restart() {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        delegate.reset();
        settle();
        NSServer::resetState();
        NSServer::setMacAdr(QStringLiteral("null"));
        NSServer::setWifiCheck([] { return true; });
        start();
    }

    // Waits generously: under the sanitizers on two cores a step may take seconds.
    static bool waitFor(const std::function<bool()>& cond, int ms = 30000) { return testutil::waitFor(cond, ms); }

    UIWelcomeViewController* home() const { return root() ? root()->welcomeViewController() : nullptr; }

    // ---- what a person sees ----

    static bool english() { return NSServer::getLangueManager()->nowLanguage() == QLatin1String("ENGLISH.TXT"); }
    // The window as it looks now, under the step's name.
    void shot(int step, const QString& what = QString()) {
        settle();
        const QString name = QStringLiteral("%1%2-%3")
                                 .arg(step, 2, 10, QLatin1Char('0'))
                                 .arg(what.isEmpty() ? QString() : QLatin1Char('-') + what)
                                 .arg(english() ? QStringLiteral("en") : QStringLiteral("zh"));
        testutil::shot(root(), QStringLiteral("tour"), name);
    }

    // The shown text of a control: a button's, a label's or the title a
    // button keeps for its drawn label; trimmed.
    static QString shownText(const QWidget* w) {
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (!b->text().trimmed().isEmpty()) return b->text().trimmed();
            return b->property("title").toString().trimmed();
        }
        if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text().trimmed();
        return QString();
    }
    // Whether a person sees the control: shown, and neither it nor a view
    // holding it faded out.
    static bool seen(const QWidget* w) {
        if (!w || !w->isVisible()) return false;
        for (const QWidget* v = w; v; v = v->parentWidget())
            if (ViewProps::alpha(v) < 0.01) return false;
        return true;
    }
    // The visible control under `scope` that shows `text` (the first in
    // creation order), or none.
    static QWidget* withText(const QWidget* scope, const QString& text) {
        if (!scope) return nullptr;
        QWidget* first = nullptr;
        for (QWidget* w : scope->findChildren<QWidget*>()) {
            if (!seen(w) || shownText(w) != text) continue;
            // Of two controls in one place, the one a finger meets.
            if (finger::reaches(w, w->rect().center())) return w;
            if (!first) first = w;
        }
        return first;
    }
    // A tap on the control under `scope` showing `text`.
    static void tapText(const QWidget* scope, const QString& text) {
        QWidget* w = withText(scope, text);
        ASSERT_TRUE(w) << "nothing shows \"" << qPrintable(text) << "\" in " << qPrintable(scope->objectName());
        tap(w);
    }
    // The toast lying over a place, if any.
    static UIMessageShowViewController* toastAt(const QWidget* w, QPoint local) {
        for (QWidget* v = finger::touched(w, local); v; v = v->parentWidget())
            if (auto* toast = qobject_cast<UIMessageShowViewController*>(v)) return toast;
        return nullptr;
    }
    // A toast over the place is brushed away first (a touch closes it), as a person would.
    static void clearToastAt(const QWidget* w, QPoint local) {
        if (UIMessageShowViewController* toast = toastAt(w, local)) {
            finger::tapAt(toast, toast->rect().center());
            EXPECT_TRUE(waitFor([&] { return !toastAt(w, local); })) << "the toast stayed";
        }
    }
    static void tap(const QWidget* control) {
        if (control) clearToastAt(control, control->rect().center());
        finger::tap(control);
    }
    static void tapAt(const QWidget* w, QPoint local) {
        clearToastAt(w, local);
        finger::tapAt(w, local);
    }

    // The home screen's drawn button with this caption (or function) on the form shown.
    VirtualButton* skinButton(const QString& captionOrFunc) const {
        VirtualForm* form = home() ? home()->nowForm() : nullptr;
        if (!form) return nullptr;
        for (const auto& b : form->virtualButtons())
            if (b->ladeltext() == captionOrFunc || b->func() == captionOrFunc) return b.get();
        return nullptr;
    }
    void tapSkin(const QString& captionOrFunc) {
        VirtualButton* b = skinButton(captionOrFunc);
        ASSERT_TRUE(b) << "no button " << qPrintable(captionOrFunc) << " on the home screen's form";
        clearToastAt(home(), b->location().center().toPoint());
        finger::tapDrawn(home(), b);
    }
    QString formName() const { return home() && home()->nowForm() ? home()->nowForm()->formName() : QString(); }

    // ---- overlays ----

    // The overlay of this kind shown last in the window, or none.
    template <class T> T* shown() const {
        T* found = nullptr;
        if (root())
            for (T* w : root()->findChildren<T*>())
                if (w->isVisible()) found = w;
        return found;
    }
    // Types on the keypad that opens (or is open): keys as finger::typeOnKeypad.
    void typeOnKeypad(const QString& keys) {
        UINumViewController* keypad = nullptr;
        ASSERT_TRUE(waitFor([&] { return (keypad = shown<UINumViewController>()) != nullptr; })) << "no keypad";
        finger::typeOnKeypad(keypad, keys);
        settle();
    }
    // The leaf entry of the dialog's list named `name` (or with that code).
    static int entryNamed(const UISelectViewController* d, const QString& name) {
        const auto tree = d->m_tree();
        for (int i = 1; tree && i < tree->m_length; ++i)
            if ((tree->m_name.value(i) == name || tree->m_code.value(i) == name) && tree->GetChildNumber(i) == 0) return i;
        return -1;
    }
    // Taps down to the entry named `name` in the selection dialog that is open.
    void pick(const QString& name) {
        UISelectViewController* d = nullptr;
        ASSERT_TRUE(waitFor([&] { return (d = shown<UISelectViewController>()) != nullptr; })) << "no list";
        const int k = entryNamed(d, name);
        ASSERT_GT(k, 0) << "the list has no " << qPrintable(name);
        ASSERT_EQ(testutil::tapDownTo(d, k, [](QWidget* w, const QRectF& r) { finger::tapAt(w, r.center().toPoint()); }), 0)
            << "no page shows " << qPrintable(name);
    }
    // The selection dialog's OK.
    void okList() {
        UISelectViewController* d = shown<UISelectViewController>();
        ASSERT_TRUE(d) << "no list";
        finger::tapDrawn(d, d->m_btOK());
    }

    // ---- alerts ----

    static AlertView* lastAlert() {
        const auto open = AlertView::openAlerts();
        return open.isEmpty() ? nullptr : open.last();
    }
    static QStringList alertMessages() {
        QStringList out;
        for (AlertView* a : AlertView::openAlerts()) out << a->message();
        return out;
    }
    // Waits for an alert saying `message` (a part of it), then taps its button `title`.
    static void answer(const QString& message, const QString& title) {
        AlertView* alert = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (AlertView* a : AlertView::openAlerts())
                if (a->message().contains(message) || a->title().contains(message)) alert = a;
            return alert != nullptr;
        })) << "no alert says \"" << qPrintable(message) << "\"; open: " << qPrintable(alertMessages().join(" | "));
        for (int i : alert->buttonIndexes())
            if (alert->buttonTitleAtIndex(i) == title) {
                tap(alert->buttonAtIndex(i));
                return;
            }
        FAIL() << "the alert \"" << qPrintable(alert->message()) << "\" has no button " << qPrintable(title);
    }

    // A check named by what a person would see wrong, reported under the step.
    bool expectSeen(bool held, const QString& what) {
        if (!held) ADD_FAILURE() << qPrintable(stepName()) << ": " << qPrintable(what);
        return held;
    }
    // Where the tour is: its step, or what follows the steps.
    QString stepName() const { return m_step > 0 ? QStringLiteral("step %1").arg(m_step) : m_after; }

    ServerProcess server;
    int m_step = 0;
    QString m_after;      // what runs after the steps (m_step 0)
};
