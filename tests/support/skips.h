#pragma once
// Every case that skips itself does so through SKIP_CASE, which names its reason first:
//   SKIP_CASE(NotInstalled) << "dosbox";
//   SKIP_CASE(ThisMachine) << "this machine mounts no disk for a test";
// NotInstalled is for a tool, a Debian package, a font or a locale that scripts/install-deps
// installs: .ci/run runs install-deps first, so scripts/ctest-skips fails on such a skip, as on a
// skip that names no reason this way. ThisMachine is for what no install gives (a disk the
// machine does not mount, a process that may write anywhere, a screen of another size): listed,
// not failed.
#include <gtest/gtest.h>

namespace testsupport {

enum class SkipReason { NotInstalled, ThisMachine };

// The prefixes scripts/ctest-skips reads: keep the two in step.
inline constexpr char kNotInstalled[] = "Not installed (scripts/install-deps): ";
inline constexpr char kThisMachine[] = "Not possible on this machine: ";

constexpr const char* skipPrefix(SkipReason reason)
{
    return reason == SkipReason::NotInstalled ? kNotInstalled : kThisMachine;
}

} // namespace testsupport

// Used as GTEST_SKIP(), with a reason or with a testsupport::SkipReason value:
//   SKIP_CASE(NotInstalled) << "what is missing";   SKIP_CASE_FOR(font.reason()) << font.why();
#define SKIP_CASE(reason) SKIP_CASE_FOR(::testsupport::SkipReason::reason)
#define SKIP_CASE_FOR(reasonValue) GTEST_SKIP() << ::testsupport::skipPrefix(reasonValue)
