#pragma once
// A one-line text field as the screens use it: placeholder, keyboard hint,
// clear button, secure (masked) entry, and the editing callbacks of the
// tablet platform. Editing is tied to holding the keyboard: it begins when
// the field takes the focus and ends when it gives it up. One field edits
// at a time; another field beginning ends the first.
//
// resign() ends editing before it returns (editingEnded has run), also when
// the window is not active: a screen reads the result right after.

#include <QLineEdit>

class TextField : public QLineEdit {
    Q_OBJECT
public:
    enum class Keyboard { Default, NumberPad };
    enum class ClearButton { Never, WhileEditing, Always };
    enum class ReturnKey { Default, Done, Search };
    // Line is the desktop's own frame; None shows the text alone.
    enum class Border { None, Line, RoundedRect };

    explicit TextField(QWidget* parent = nullptr);

    void setKeyboard(Keyboard keyboard);
    Keyboard keyboard() const { return m_keyboard; }

    void setClearButton(ClearButton mode);
    ClearButton clearButton() const { return m_clearMode; }

    void setBorder(Border border);
    Border border() const { return m_border; }

    void setReturnKey(ReturnKey key) { m_returnKey = key; }
    ReturnKey returnKey() const { return m_returnKey; }

    // Shows dots instead of the characters; copying is off meanwhile.
    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return echoMode() == QLineEdit::Password; }

    // A field that takes no touches lets them through to the view beneath
    // and takes no focus.
    void setTouchesEnabled(bool enabled);
    bool touchesEnabled() const;

    bool isEditing() const { return m_editing; }
    // Takes the keyboard and begins editing (editingBegan has run on return).
    void becomeFirstResponder();
    // Gives up the keyboard and ends editing (editingEnded has run on return).
    void resign();
    // The field editing now, if any.
    static TextField* editingField();

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Besides these, QLineEdit's textEdited reports the user's changes only
    // (typing, deleting, the clear button; not setText) and returnPressed
    // the return key.
Q_SIGNALS:
    void editingBegan();
    void editingEnded();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void beginEditing();
    void endEditing();
    void updateClearButton();

    Keyboard m_keyboard = Keyboard::Default;
    ClearButton m_clearMode = ClearButton::Never;
    ReturnKey m_returnKey = ReturnKey::Default;
    Border m_border = Border::Line;
    bool m_editing = false;
    Qt::FocusPolicy m_focusPolicy = Qt::ClickFocus; // the policy while touches are taken
};
