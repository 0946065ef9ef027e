/*
 * Tracks when the line last fell quiet and blocks until the RTU frame gap has passed since then.
 * quietAfter restarts the timer and records how long the last frame still fills the wire; wait
 * subtracts that from the time elapsed.
 */
#include "platform/smrx/linesilence.h"

#include "platform/comm/portwait.h"
#include "platform/smrx/rtu.h"
#include "platform/vb/runtime.h"

#include <QThread>
#include <algorithm>

namespace smrx {

void LineSilence::quietAfter(int64_t stillOnWireUs)
{
    since_.start();
    busyUs_ = std::max<int64_t>(stillOnWireUs, 0);
}

bool LineSilence::wait(int64_t charUs, const std::function<bool()>& keepWaiting)
{
    constexpr int64_t kShortSleepUs = 3000;
    const int64_t gapUs = frameGapUs(charUs);
    for (;;) {
        // Before any quietAfter the timer is invalid, so elapsed equals the gap and the wait ends
        // at once. Example: with a gap of 1750 µs and quietAfter(1000) called 2000 µs ago, elapsed
        // is 1000 and the remaining 750 µs are slept in one go.
        const int64_t elapsedUs = since_.isValid() ? since_.nsecsElapsed() / 1000 - busyUs_ : gapUs;
        const int64_t leftUs = gapUs - elapsedUs;
        if (leftUs <= 0)
            return true;
        if (leftUs <= kShortSleepUs) {
            QThread::usleep(static_cast<unsigned long>(leftUs));
            return true;
        }
        QThread::usleep(static_cast<unsigned long>(std::min<int64_t>(leftUs, comm::kWaitSliceMs * 1000)));
        vb::DoEvents();
        if (!keepWaiting())
            return false;
    }
}

} // namespace smrx
