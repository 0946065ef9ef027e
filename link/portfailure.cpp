#include "link/portfailure.h"

#include "core/texts.h"
#include "platform/dialogs/dialogs.h"

using Variabili_A::LangText;

namespace plclink {

comm::LinkFailureTexts linkFailureTexts(int16_t brokenOff)
{
    return {LangText(kTextPortUnavailable), LangText(kTextLineLost), LangText(brokenOff), LangText(kTextNoAnswer)};
}

QString linkFailureMessage(comm::LinkFailure cause, const std::optional<comm::TransferReach>& reach, int16_t brokenOff)
{
    return comm::linkFailureText(cause, linkFailureTexts(brokenOff), reach);
}

void reportLinkFailure(comm::LinkFailure cause, const std::optional<comm::TransferReach>& reach, int16_t brokenOff)
{
    dialogs::current().MsgBox(linkFailureMessage(cause, reach, brokenOff), dialogs::vbOKOnly | dialogs::vbCritical,
                              LangText(kTextPortBoxTitle));
}

} // namespace plclink
