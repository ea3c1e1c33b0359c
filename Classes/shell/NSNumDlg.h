#pragma once
// The owner of a numeric keypad. It reads the keypad's m_tag and m_strNum in
// its handlers and removes the keypad itself (with deleteLater: the
// keypad's own touch handler is still running when it calls).

class NSNumDlg {
public:
    virtual ~NSNumDlg() = default;
    virtual void NumDlgOk() = 0;
    virtual void NumDlgCancel() = 0;
};
