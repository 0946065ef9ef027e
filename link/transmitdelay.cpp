#include "link/transmitdelay.h"

#include "core/state.h"

#include <algorithm>
#include <chrono>

namespace plclink {

int16_t clampedPcRetryDelayMs(int16_t pcRetryDelayMs)
{
    return std::clamp<int16_t>(pcRetryDelayMs, 0, kPcRetryDelayMaxMs);
}

int32_t transmissionDelayCounts(int16_t pcRetryDelayMs, bool multiPlcMode)
{
    if (!multiPlcMode)
        return 0;
    return int32_t(clampedPcRetryDelayMs(pcRetryDelayMs)) * kDelayCountsPerMs;
}

int32_t transmissionDelayCounts()
{
    return transmissionDelayCounts(core::settings().PcRetryDelayMs, core::settings().MultiPlcMode);
}

void DelayLoop(const int32_t& n)
{
    if (n <= 0)
        return;
    // A fixed time per count instead of the processor's: the delay means the same on every PC.
    using namespace std::chrono;
    const auto until = steady_clock::now() + nanoseconds(int64_t(n) * 1000000 / kDelayCountsPerMs);
    while (steady_clock::now() < until) {
    }
}

} // namespace plclink
