#pragma once
// The number of the vb::Error a call raises, 0 when it raises none.
#include "platform/vb/err.h"

#include <functional>

namespace testsupport {

inline int32_t errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const vb::Error& e) {
        return e.number();
    }
    return 0;
}

} // namespace testsupport
