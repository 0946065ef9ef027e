// Steps 3 and 4: the cross build sent in boot mode, then run and watched.
#include "tests/e2e/scenario.h"

namespace e2e {

void Scenario::stepBuildAndSend()
{
}

void Scenario::stepRunAndWatch()
{
}

} // namespace e2e
