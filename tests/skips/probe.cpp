// A program whose cases skip the ways a case can, for the check of scripts/ctest-skips: each skips
// when LADRIX_SKIP_PROBE names it (a comma-separated list), and passes otherwise.
#include "tests/support/skips.h"

#include <cstdlib>
#include <string>

namespace {

bool asked(const char* which)
{
    const char* list = std::getenv("LADRIX_SKIP_PROBE");
    return list && ("," + std::string(list) + ",").find("," + std::string(which) + ",") != std::string::npos;
}

TEST(Probe, Plain)
{
    // The skip the check exists to catch: a missing tool named without the macro's reason.
    if (asked("plain"))
        GTEST_SKIP() << "dosbox is not installed (scripts/install-deps installs it)";
}

TEST(Probe, NotInstalled)
{
    if (asked("installed"))
        SKIP_CASE(NotInstalled) << "dosbox";
}

TEST(Probe, ThisMachine)
{
    if (asked("machine"))
        SKIP_CASE(ThisMachine) << "this machine mounts no disk for a test";
}

} // namespace
