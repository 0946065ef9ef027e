#pragma once
// Every test case starts and ends with a fresh program: the one program-wide reset runs before
// the fixture's own members are made and again after they are gone, so no case sees the
// windows, state or installed fakes another case left behind.
#include <gtest/gtest.h>

namespace testsupport {

// The program-wide reset (vb::resetProgramState), with the windows' pending deletions done.
void resetProgram();

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() { resetProgram(); }
    ~ProgramTest() override { resetProgram(); }
};

} // namespace testsupport
