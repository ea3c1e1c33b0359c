/*
 * Ties an editing state to keyboard focus and keeps at most one field editing through s_editing.
 * Focus events and the direct calls both lead to beginEditing() and endEditing(), which do nothing
 * when the state already holds, so the two routes can overlap without a second signal. Flags
 * change before the signals go out, so a slot sees the new state.
 */
#include "TextField.h"

#include "ViewProps.h"

#include <QFocusEvent>
#include <QPointer>

namespace {
// The QPointer turns null when the field is destroyed, so editingField() cannot return a dangling
// pointer.
QPointer<TextField> s_editing;
}

// Click focus only: a window showing or coming to the front must not start
// editing in its first field; editing starts with a touch or from code.
TextField::TextField(QWidget* parent) : QLineEdit(parent) { setFocusPolicy(Qt::ClickFocus); }

void TextField::setKeyboard(Keyboard keyboard) {
    m_keyboard = keyboard;
    Qt::InputMethodHints hints = inputMethodHints() & ~Qt::ImhDigitsOnly;
    if (keyboard == Keyboard::NumberPad) hints |= Qt::ImhDigitsOnly;
    setInputMethodHints(hints);
}

// Replaces the field's whole style sheet, so one set elsewhere is lost.
void TextField::setBorder(Border border) {
    m_border = border;
    switch (border) {
    case Border::None:
        setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
        break;
    case Border::Line:
        setStyleSheet(QString());
        break;
    case Border::RoundedRect:
        setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #b8bec8; border-radius: 7px;"
                                     " padding: 0 6px; } QLineEdit:focus { border-color: #4a90d9; }"));
        break;
    }
}

void TextField::setClearButton(ClearButton mode) {
    m_clearMode = mode;
    updateClearButton();
}

// Must run after either input changes, the mode or m_editing.
void TextField::updateClearButton() {
    setClearButtonEnabled(m_clearMode == ClearButton::Always || (m_clearMode == ClearButton::WhileEditing && m_editing));
}

void TextField::setSecureTextEntry(bool secure) {
    setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setTouchesEnabled(bool enabled) {
    // Without this return a second disable would save NoFocus as the policy to restore, and
    // enabling would leave the field unable to take focus.
    if (enabled == touchesEnabled()) return;
    ViewProps::setUserInteractionEnabled(this, enabled);
    if (enabled) {
        setFocusPolicy(m_focusPolicy);
    } else {
        m_focusPolicy = focusPolicy();
        setFocusPolicy(Qt::NoFocus);
    }
}

bool TextField::touchesEnabled() const { return ViewProps::userInteractionEnabled(this); }

void TextField::becomeFirstResponder() {
    setFocus(Qt::OtherFocusReason);
    // An inactive window gets no focus event: editing begins all the same.
    beginEditing();
}

void TextField::resign() {
    // An inactive window still remembers its focus widget. Left there, this field would get the
    // focus and start editing again when the window is activated.
    if (window()->focusWidget() == this) clearFocus();
    endEditing();
}

TextField* TextField::editingField() { return s_editing.data(); }

QVariant TextField::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImEnterKeyType) {
        switch (m_returnKey) {
        case ReturnKey::Done: return Qt::EnterKeyDone;
        case ReturnKey::Search: return Qt::EnterKeySearch;
        case ReturnKey::Default: break;
        }
    }
    return QLineEdit::inputMethodQuery(query);
}

void TextField::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    beginEditing();
}

// The window losing its activation or a context menu opening keeps the
// editing: the field gets the focus back with them.
void TextField::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) endEditing();
}

void TextField::beginEditing() {
    if (m_editing) return;
    // The other field may still be editing because its window merely lost activation. Its
    // editingEnded runs before this field's editingBegan.
    if (s_editing && s_editing != this) s_editing->resign();
    m_editing = true;
    s_editing = this;
    updateClearButton();
    Q_EMIT editingBegan();
}

void TextField::endEditing() {
    if (!m_editing) return;
    m_editing = false;
    if (s_editing == this) s_editing = nullptr;
    updateClearButton();
    Q_EMIT editingEnded();
}
