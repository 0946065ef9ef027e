/*
 * Keeps one program-wide PrintSettings and one PrintSwitches, so every caller of printSettings()
 * or printSwitches() shares them.
 */
#include "render/printsettings.h"

#include "platform/vb/programstate.h"


namespace render {

PrintSettings& printSettings()
{
    return vb::programWide<PrintSettings>();
}

int32_t bodyTextColor()
{
    return printSettings().PrintBlackText ? 0x000000 : 0xFF0000;
}

PrintSwitches& printSwitches()
{
    return vb::programWide<PrintSwitches>();
}

bool& PrintSwitches::table(int index)
{
    // The switches are kept in filter-key order. at() throws std::out_of_range for any index
    // outside 0 to 12.
    std::array<bool*, PrintTableCount> switches{&AbilitaTabALL, &AbilitaTabI,  &AbilitaTabQ,   &AbilitaTabM,      &AbilitaTabB,
                                                &AbilitaTabT,   &AbilitaTabC,  &AbilitaTabV,   &AbilitaTabSM,     &AbilitaTabCOM,
                                                &AbilitaTabPID, &AbilitaTabEEPROM, &AbilitaTabSPEC};
    return *switches.at(size_t(index));
}

bool PrintSwitches::table(int index) const
{
    // Reuses the non-const lookup but returns a copy, so nothing is written.
    return const_cast<PrintSwitches*>(this)->table(index);
}

} // namespace render
