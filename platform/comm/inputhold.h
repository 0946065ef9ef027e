#pragma once
// A request to a controller yields to the event loop while it waits, so windows repaint and
// timers run. A click or a key delivered then would run its command inside the request: a second
// detection, a port closed or reconfigured under the exchange in flight, a value read refused as
// busy. While an InputHold lives, the user's input stays queued where the window system put it
// (vb::DoEvents leaves it there) and Qt delivers it in its order once the loop runs after the
// last hold, with its own pairing of press and release and of the pointer's comings and goings,
// as a line that blocked would have done: a click on a button the exchange disabled meanwhile
// does nothing. Nor does a click on a control that was greyed when it was made and enabled again
// before Qt took it (a command's own button, given back once its transfer ends): while input may
// wait in the queue, every control whose enabled state changes is noted with the time, and a
// press, release, wheel turn or key the window system brings to a noted control is dropped when
// it was made before that change (the window system stamps each input with the time it was made;
// its clock is set against ours by the least delay any input took to come). Clicks count in the
// order they were made: what carrying out a click changes before it waits on anything is not
// noted, so a click that waited behind it finds its control as that click left it (a switch that
// ends monitoring gives back the commands monitoring greyed, to a click on one of them made just
// after the switch's). A modal dialog opened inside the hold (a message the exchange shows) runs a
// loop of its own and gets its input as usual; input for the windows it blocks is dropped, as Qt
// drops any input for a blocked window. Input sent to a widget by the program itself is held by a
// filter and posted once the hold ends, unless its control is greyed when it comes; a window's
// close is held once however often it comes, a popup's close (the program's own, when a box opens
// over it) is never held, and what comes beyond a user's worth of input is dropped. A wait the
// user must be able to cancel (the loaders' transfer) takes no hold.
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
    // Input events sent straight to a widget during a hold, waiting for the last hold to end.
    static qsizetype heldEvents();
};

} // namespace comm
