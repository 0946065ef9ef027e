#pragma once
// The mask of the 8-byte image header's sum. One value for the build, every loader and the
// controller simulator: the controllers' loader software checks images against it.
#include <cstdint>

namespace comm {

inline constexpr uint32_t kImageHeaderMask = 0xA5C3F00Fu;

} // namespace comm
