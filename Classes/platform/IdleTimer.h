#pragma once
// The idle timer: whether the screen may dim and lock while nobody touches
// it. Disabling it asks the desktop's screen saver to hold off (through the
// session bus, when there is one) and is recorded either way.

class IdleTimer {
public:
    static void setDisabled(bool disabled);
    static bool isDisabled();
};
