#pragma once
// RTU frames are told apart by silence: every master keeps 3.5 character times (at least 1.75 ms,
// smrx::frameGapUs) between the end of the last traffic on its line and the next frame it sends.
// What a master hands to the line stays on the wire for its own length after the hand-over,
// whether a reply comes, the wait runs out or a broadcast never gets one.
#include <QElapsedTimer>
#include <cstdint>
#include <functional>

namespace smrx {

class LineSilence {
public:
    // The line falls quiet once what is on the wire now has left it, stillOnWireUs from now.
    void quietAfter(int64_t stillOnWireUs);
    // Waits until the frame gap of a line of charUs per character has passed since the line fell
    // quiet (at once when nothing was sent yet). A gap of a few ms is slept; a longer one (slow
    // lines) in slices that yield to the event loop, each followed by keepWaiting(): false ends
    // the wait, and so does this.
    bool wait(int64_t charUs, const std::function<bool()>& keepWaiting);

private:
    QElapsedTimer since_;
    int64_t busyUs_ = 0; // after since_ started, the last frame still on the wire
};

} // namespace smrx
