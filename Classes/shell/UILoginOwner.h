#pragma once
// The root controller as the login panel sees it: the root closes the open
// panel (as its Cancel does) and is told when the panel is gone, so it
// drops its reference.

class UILoginViewController;

class UILoginOwner {
public:
    virtual ~UILoginOwner() = default;
    // Closes the open login panel exactly as its Cancel button does.
    virtual void loginBack() = 0;
    // Null: the panel has closed and deletes itself now.
    virtual void setLoginViewController(UILoginViewController* panel) = 0;
};
