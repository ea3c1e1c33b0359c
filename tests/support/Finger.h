#pragma once
// A finger on the terminal's window: taps, double taps and drags delivered
// to the window at a place, so whatever lies on top there (an alert, a
// shield, a panel) takes the touch as it would on the tablet; the keypad's
// keys and the skin's drawn buttons tapped where they are drawn.

#include "UINumViewController.h"
#include "VirtualButton.h"

#include <QAbstractButton>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace finger {

inline QWindow* windowOf(const QWidget* w) { return w->window()->windowHandle(); }
inline QPoint inWindow(const QWidget* w, QPoint local) { return w->mapTo(w->window(), local); }

// What a finger at `local` of `w` touches: the widget the window finds there.
inline QWidget* touched(const QWidget* w, QPoint local) {
    QWidget* top = w->window();
    QWidget* hit = top->childAt(inWindow(w, local));
    return hit ? hit : top;
}

// Whether a finger at `local` of `w` reaches `w`: it, a view inside it, or
// (for a view that lets touches through, like a caption) a view holding it.
inline bool reaches(const QWidget* w, QPoint local) {
    const QWidget* hit = touched(w, local);
    return hit == w || w->isAncestorOf(hit) || hit->isAncestorOf(w);
}

// Fails when something else lies over `w` at `local` (the tap would land there).
inline void expectOnTop(const QWidget* w, QPoint local) {
    const QWidget* hit = touched(w, local);
    EXPECT_TRUE(reaches(w, local))
        << qPrintable(w->objectName()) << " is covered at (" << local.x() << "," << local.y() << ") by "
        << qPrintable(hit->objectName()) << " (" << hit->metaObject()->className() << ")";
}

inline void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A tap at `local` of `w`, delivered through the window.
inline void tapAt(const QWidget* w, QPoint local) {
    QTest::mouseClick(windowOf(w), Qt::LeftButton, {}, inWindow(w, local));
    settle();
}

// A tap at the centre of a control that must be visible and on top there.
inline void tap(const QWidget* control) {
    ASSERT_TRUE(control);
    ASSERT_TRUE(control->isVisible()) << qPrintable(control->objectName()) << " is not shown";
    const QPoint c = control->rect().center();
    expectOnTop(control, c);
    tapAt(control, c);
}

inline void doubleTapAt(const QWidget* w, QPoint local) {
    QTest::mouseDClick(windowOf(w), Qt::LeftButton, {}, inWindow(w, local));
    settle();
}

// Puts the finger down at `from` of `w`, moves it to `to` in `steps` moves
// of `msPerStep` each, holds it still there for `holdMs` (no glide
// follows), and lifts it.
inline void drag(const QWidget* w, QPoint from, QPoint to, int steps = 10, int msPerStep = 10, int holdMs = 0) {
    QWindow* window = windowOf(w);
    const QPoint a = inWindow(w, from), b = inWindow(w, to);
    QTest::mousePress(window, Qt::LeftButton, {}, a);
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(msPerStep);
        QTest::mouseMove(window, a + (b - a) * i / steps);
    }
    if (holdMs > 0) QTest::qWait(holdMs);
    QTest::mouseRelease(window, Qt::LeftButton, {}, b, msPerStep);
    settle();
}

// Types `text` into the field a tap focused: keys for plain ASCII, the
// input method's committed text for anything else (as a Chinese input
// method hands over the characters chosen).
inline void type(QWidget* field, const QString& text) {
    ASSERT_TRUE(field);
    QString keys;
    const auto flush = [&] {
        if (!keys.isEmpty()) QTest::keyClicks(field, keys);
        keys.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            keys += c;
            continue;
        }
        flush();
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QCoreApplication::sendEvent(field, &commit);
    }
    flush();
    settle();
}

// A skin button (drawn into `view`, where its rectangle lies) tapped at its centre.
inline void tapDrawn(const QWidget* view, const VirtualButton* button) {
    ASSERT_TRUE(button);
    tapAt(view, button->location().center().toPoint());
}

// Types `keys` on the keypad's drawn keys: digits, '.', 'B' backspace,
// 'C' clear, 'S' sign; then 'K' OK or 'X' cancel when given.
inline void typeOnKeypad(UINumViewController* keypad, const QString& keys) {
    ASSERT_TRUE(keypad);
    for (const QChar k : keys) {
        VirtualButton* key = nullptr;
        if (k.isDigit()) key = keypad->m_btn(k.digitValue());
        else if (k == u'.') key = keypad->m_btdot();
        else if (k == u'B') key = keypad->m_btnBS();
        else if (k == u'C') key = keypad->m_btClear();
        else if (k == u'S') key = keypad->m_btnFuS();
        else if (k == u'K') key = keypad->m_btnOK();
        else if (k == u'X') key = keypad->m_btnCancel();
        ASSERT_TRUE(key) << "no key " << k.toLatin1();
        tapDrawn(keypad, key);
    }
}

} // namespace finger
