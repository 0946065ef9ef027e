#pragma once
// Skipping a case for want of something scripts/install-deps installs: a tool, a Debian package,
// a font or a locale. Its message starts with kNotInstalled, so that .ci/run, which runs
// install-deps first, fails on such a skip and only lists the others (a machine that mounts no
// disk for a test, a process that may write anywhere).
#include <gtest/gtest.h>

namespace testsupport {

inline constexpr char kNotInstalled[] = "Not installed (scripts/install-deps): ";

} // namespace testsupport

// Used as GTEST_SKIP(): SKIP_NOT_INSTALLED() << "what is missing";
#define SKIP_NOT_INSTALLED() GTEST_SKIP() << ::testsupport::kNotInstalled
