#pragma once
// The transmission delay of multi-controller mode, shared by the controller loader, the device
// detection and the memory backup: each computes its RITARDOTRASMISSIONE by one rule and hands
// DelayLoop with it to what sends: the Modbus master runs it after the line's silence, right
// before each request (SMRX::setBeforeTransmission); the loader right before each frame it sends
// (its policy's beforeTransmission).
#include <cstdint>

namespace plclink {

// Delay counts per millisecond of PcRetryDelayMs.
inline constexpr int32_t kDelayCountsPerMs = 100000;
// The largest PcRetryDelayMs whose counts still fit a signed 32-bit count.
inline constexpr int16_t kPcRetryDelayMaxMs = 21474;

// PcRetryDelayMs as the delay uses it: the settings dialog takes any 16-bit value, the count
// holds 0..21474 ms.
int16_t clampedPcRetryDelayMs(int16_t pcRetryDelayMs);

// RITARDOTRASMISSIONE: the clamped PcRetryDelayMs in counts in multi-controller mode, else 0.
int32_t transmissionDelayCounts(int16_t pcRetryDelayMs, bool multiPlcMode);
// The same from the settings in force.
int32_t transmissionDelayCounts();

// Waits n / 100000 ms on a steady clock without yielding; nothing for n <= 0.
void DelayLoop(const int32_t& n);

} // namespace plclink
