/*
 * Gives the single program-wide Modulo1 and the program's folder, the executable's directory.
 */
#include "quentor/modulo1.h"

#include "platform/shell/paths.h"
#include "platform/vb/programstate.h"

namespace quentor {

Modulo1& modulo1()
{
    return vb::programWide<Modulo1>();
}

QString programFolder()
{
    return shell::exeDir();
}

} // namespace quentor
