#pragma once
// The monitor window as far as the main window and the sheet window need it now: the two
// public values they write. Monitoring itself comes with the monitor.
#include <cstdint>

class FormDebug {
public:
    // The program-wide instance.
    static FormDebug& instance();
    // A new instance as after creation (tests).
    static void resetForTests();

    // True outside monitoring; the variable window shrinks itself while it is false.
    bool PrecFormNDescr = true;
    // The first sheet row shown, written by the sheet window at every scroll.
    int32_t ValoreScroll = 0;
};
