#pragma once
// A screen that asks for a waiter's login. The login panel answers it once,
// when the panel ends, with the login type it was given and whether the
// login succeeded; the screen then runs the guarded action again.

class NSLoginDlg {
public:
    virtual ~NSLoginDlg() = default;
    virtual void loginBack(int loginType, bool success) = 0;
};
