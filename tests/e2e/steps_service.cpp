// Steps 5 to 7: the data tables on line, the exported program through Quentor, the test program.
#include "tests/e2e/scenario.h"

namespace e2e {

void Scenario::stepDataTable()
{
}

void Scenario::stepExportAndQuentor()
{
}

void Scenario::stepTestProgram()
{
}

} // namespace e2e
