#pragma once
// Told the value a picker came to rest on, or that was tapped.

class VynValueSelectorView;

class VynValueSelectorViewDelegate {
public:
    virtual ~VynValueSelectorViewDelegate() = default;
    virtual void didSelectRowAtIndex(VynValueSelectorView& selector, int index) = 0;
};
