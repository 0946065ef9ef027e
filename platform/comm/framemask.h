#pragma once
// The mask of the boot-mode frame check value. One value for every loader of the suite and for
// the controller simulator: the controllers' kernels check frames against it.
#include <cstdint>

namespace comm {

inline constexpr uint16_t kFrameChecksumMask = 0x5AA5;

} // namespace comm
