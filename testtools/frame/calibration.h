#pragma once
// The decisions of the calibration tick, apart from its window: which step command goes out of
// the pending sum, how long a command's replies may take, and which colour the status words
// give each point.
#include "testtools/frame/calibrationmodel.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace testtools {

// Commands of the calibration command register.
namespace calibrationcommand {
inline constexpr int16_t kNone = 0;
inline constexpr int16_t kExecute = 1;
inline constexpr int16_t kSave = 2;
inline constexpr int16_t kStepUp = 3;
inline constexpr int16_t kStepDown = 4;
inline constexpr int16_t kTenUp = 5;
inline constexpr int16_t kTenDown = 6;
} // namespace calibrationcommand

// The step command for the next tick, tens first; pending moves towards 0 by what it sends.
int16_t takeStep(int32_t& pending);

// The reply time-out a command (execute or save) on the point sets; nullopt: the model leaves
// the time-out as it is.
std::optional<int32_t> commandReplyTimeout(const CalibrationModel& model, int32_t point);

// Whether each point of the variant is calibrated, from the status words read (register ->
// word). A point whose register was not read is left out: its colour stays as it was.
std::map<int, bool> pointsCalibrated(const CalibrationVariant& variant, const std::map<int, int16_t>& words);

} // namespace testtools
