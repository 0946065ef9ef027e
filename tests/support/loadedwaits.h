#pragma once
// Waits for tests against the simulated controller. On a loaded machine the simulator's thread
// (or the program's) may wait a good part of a second for a core, so every wait for an answer
// the controller does give keeps that margin: a wait that ends on its answer costs nothing more.
// Only a case that runs a wait out on purpose shortens that one wait, and then nothing it
// expects to be answered in time hangs on it.
#include "platform/comm/bootprotocol.h"

namespace testsupport {

// The reply time-out of a request, the wait for a boot answer.
inline constexpr int kLoadedAnswerMs = 1000;

// The reply time-out where the controller answers every request and the case runs none out:
// a loaded machine has kept a thread from a core for more than kLoadedAnswerMs, and a wait that
// ends on its reply costs nothing more. Not for a case that waits a silence out, nor for one that
// bounds its own length by its time-outs.
inline constexpr int kAnsweredReplyMs = 5000;

// The wait for what a program or the window system does do, however late a loaded machine lets
// it: a child process started or ended, a line it prints, a box shown and a click delivered.
// Milliseconds unloaded, seconds beside busy loops; the wait ends as it comes, so only a fault
// runs it out, and then it fails well inside ctest's time-out.
inline constexpr int kLoadedEventMs = 30000;

inline comm::BootTimes loadedMachineBootTimes()
{
    comm::BootTimes t;
    t.eraseAnswerMs = kLoadedAnswerMs;
    t.kernelAnswerMs = kLoadedAnswerMs;
    t.kernelEndMs = kLoadedAnswerMs;
    t.pauseBeforeFramesMs = 20; // a pause, not a wait for an answer
    t.frameAnswerMs = kLoadedAnswerMs;
    t.lateAnswerQuietMs = kLoadedAnswerMs;
    return t;
}

// For a window's Timing (boot waits and the wait of each synchronisation try).
template <class Timing>
void useLoadedMachineWaits(Timing& t)
{
    t.boot = loadedMachineBootTimes();
    t.syncAnswerMs = kLoadedAnswerMs;
}

} // namespace testsupport
