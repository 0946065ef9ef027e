#include "render/printsettings.h"

#include "platform/vb/programstate.h"

namespace render {

PrintSettings& printSettings()
{
    return vb::programWide<PrintSettings>();
}

} // namespace render
