// Steps 1 and 2: a new project drawn by keys, saved, closed and opened again.
#include "tests/e2e/scenario.h"
#include "mainwin/mdiformmain.h"

namespace e2e {

void Scenario::stepDrawSheet()
{
    plcMemory = work(QStringLiteral("kr480.bin"));
    plc = startController(QStringLiteral("KR480x1"), plcMemory, 1);
    ASSERT_TRUE(plc->started());
    EXPECT_EQ(plc->command(QStringLiteral("set 100 5")), QStringList{QStringLiteral("ok")});
    MDIFormMain& main = startLadrix();
    shot(1, main, QStringLiteral("started"));
}

void Scenario::stepSaveAndReopen()
{
}

} // namespace e2e
