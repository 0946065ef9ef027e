#pragma once
// Access codes the controllers expect, shared by the test programs and the controller
// simulator. Each is a setting whose default is the value the controllers ship with; the codes
// are never logged or shown.
#include <cstdint>

namespace smrx {

// Written to the calibration access register to enter a controller's calibration mode.
inline constexpr int16_t kDefaultCalibrationAccessCode = 0x2F4B;

// The code in force: LADRIX_CALIBRATION_ACCESS_CODE (decimal, or hexadecimal with 0x; 16 bits)
// when it is set to a valid value, else the default.
int16_t calibrationAccessCode();

} // namespace smrx
