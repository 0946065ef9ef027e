/*
 * Supplies the calibration tick's decisions: each call to takeStep spends part of a pending step
 * sum as one command, commandReplyTimeout picks a command's reply time-out from the model, and
 * pointsCalibrated turns status words into calibrated flags per point.
 */
#include "testtools/frame/calibration.h"

namespace testtools {

// Tens go first: a pending 13 sends kTenUp and leaves 3, then three kStepUp calls bring it to 0,
// which sends kNone.
int16_t takeStep(int32_t& pending)
{
    namespace c = calibrationcommand;
    if (pending >= 10) {
        pending -= 10;
        return c::kTenUp;
    }
    if (pending >= 1) {
        pending -= 1;
        return c::kStepUp;
    }
    if (pending <= -10) {
        pending += 10;
        return c::kTenDown;
    }
    if (pending <= -1) {
        pending += 1;
        return c::kStepDown;
    }
    return c::kNone;
}

std::optional<int32_t> commandReplyTimeout(const CalibrationModel& model, int32_t point)
{
    if (!model.commandsSetReplyTimeout)
        return std::nullopt;
    return model.longReplyPoints.count(point) != 0 ? model.longReplyTimeoutMs : model.commandReplyTimeoutMs;
}

std::map<int, bool> pointsCalibrated(const CalibrationVariant& variant, const std::map<int, int16_t>& words)
{
    std::map<int, bool> out;
    for (const PointStatusBits& b : variant.status) {
        if (b.reg == 0) {
            out[b.point] = true;
            continue;
        }
        // A register absent from words leaves its point out of the map.
        const auto w = words.find(b.reg);
        if (w == words.end())
            continue;
        // Calibrated only when no bit of the mask is set in the word.
        out[b.point] = (static_cast<uint16_t>(w->second) & b.mask) == 0;
    }
    return out;
}

} // namespace testtools
