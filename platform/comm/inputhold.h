#pragma once
// A request to a controller yields to the event loop while it waits, so windows repaint and
// timers run. A click or a key delivered then would run its command inside the request: a second
// detection, a port closed or reconfigured under the exchange in flight, a value read refused as
// busy. While an InputHold lives, the user's input is held instead and delivered in its order
// once the last hold has ended, as a line that blocked would have done; a modal dialog opened
// inside the hold (a message the exchange shows) gets its input as usual. A wait the user must
// be able to cancel (the loaders' transfer) takes no hold.
#include <QtGlobal>

namespace comm {

class InputHold {
public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    // True while any hold lives.
    static bool active();
    // Input events held now and waiting for the last hold to end.
    static qsizetype heldEvents();
};

} // namespace comm
