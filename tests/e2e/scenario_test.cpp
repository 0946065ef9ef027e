// The scenario, step after step: a step that fails ends it, named in the failure.
#include "tests/e2e/scenario.h"

namespace e2e {
namespace {

// The do/while(false) makes the macro one statement. SCOPED_TRACE adds "step n: what" to each
// failure inside the call. HasFatalFailure ends the test after a step whose ASSERT failed, while
// EXPECT failures let the next step run.
#define E2E_STEP(n, what, call)                                                                    \
    do {                                                                                           \
        SCOPED_TRACE("step " #n ": " what);                                                        \
        call;                                                                                      \
        if (HasFatalFailure())                                                                     \
            return;                                                                                \
    } while (false)

// The steps share the fixture's state, so their order cannot change; a fatal failure skips the
// rest.
TEST_F(Scenario, DrawBuildSendRunWatchExportAndTest)
{
    // Step 1 also starts the controller on COM1 and sets plc and plcMemory, so it comes first.
    E2E_STEP(1, "draw a sheet by keys on a new KR480x1 project", stepDrawSheet());
    // Step 2 saves the sheet step 1 drew, still untitled, and sets projectFile.
    E2E_STEP(2, "save, close, open again", stepSaveAndReopen());
    E2E_STEP(3, "compile, cross build, send in boot mode", stepBuildAndSend());
    E2E_STEP(4, "RUN, monitor, STOP", stepRunAndWatch());
    E2E_STEP(5, "data table on line", stepDataTable());
    E2E_STEP(6, "export and download with Quentor", stepExportAndQuentor());
    E2E_STEP(7, "the test program from the main window", stepTestProgram());
}

// The README's "Try it without a controller", each step as it is written there.
TEST_F(Scenario, TheReadmesTryItWithoutAController)
{
    // The README numbers its steps from 1, so the start before them is step 0.
    E2E_STEP(0, "start, switch to English, start again", readmeStart());
    E2E_STEP(1, "port and new KR480-x1 project", readmePortAndProject());
    E2E_STEP(2, "I1 and Q1 drawn below (Main)", readmeDrawRung());
    E2E_STEP(3, "compile and send", readmeCompileAndSend());
    E2E_STEP(4, "run, watch I1, stop, outputs in the data table", readmeRunWatchAndStop());
}

} // namespace
} // namespace e2e
