#pragma once
// The command word of the controllers whose registers start at 2000: bit 0 is RUN, bit 5 the
// test-input mode. The programs read it, set the mode's bits and write it back.
#include <cstdint>
#include <optional>

namespace testtools {

namespace commandbits {
inline constexpr int16_t kRun = 0x0001;
inline constexpr int16_t kTestInputs = 0x0020;
} // namespace commandbits

// The word to write for the test-input mode: the word read with RUN set and the mode bit set or
// cleared. A failed read (nullopt) gives the word built from zero, RUN set: writing back what
// was never read would stop the controller.
inline int16_t commandWordFor(std::optional<int16_t> read, bool testInputs)
{
    const int16_t word = read.value_or(0);
    if (testInputs)
        return int16_t(word | commandbits::kRun | commandbits::kTestInputs);
    return int16_t((word & ~commandbits::kTestInputs) | commandbits::kRun);
}

} // namespace testtools
