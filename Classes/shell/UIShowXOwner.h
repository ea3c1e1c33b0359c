#pragma once
// The owner of a detail pop-up: closes it (fades it out and removes it)
// when a touch ends on it.

class UIShowXOwner {
public:
    virtual ~UIShowXOwner() = default;
    virtual void clearShow() = 0;
};
