#include "platform/comm/linkfailure.h"

namespace comm {

QString linkFailureText(LinkFailure cause, const LinkFailureTexts& texts, const std::optional<TransferReach>& reach)
{
    switch (cause) {
    case LinkFailure::PortUnavailable: return texts.portUnavailable;
    case LinkFailure::NoAnswer: return texts.noAnswer;
    case LinkFailure::LineLost: break;
    }
    if (!reach)
        return texts.lineLost;
    // Plain digits: the same in every language, and never a separator that reads as a decimal.
    return texts.transferBrokenOff.arg(QString::number(reach->done), QString::number(reach->total));
}

} // namespace comm
