#include "link/portfailure.h"

#include "core/c_file.h"
#include "core/texts.h"
#include "platform/dialogs/dialogs.h"

using Variabili_A::LangText;

namespace plclink {

comm::LinkFailureTexts linkFailureTexts(int16_t brokenOff)
{
    return {LangText(kTextPortUnavailable), LangText(kTextLineLost),     LangText(brokenOff),
            LangText(kTextNoAnswer),        LangText(kTextSpeedRefused), LangText(kTextReachAfterRefusal)};
}

QString linkFailureMessage(comm::LinkFailure cause, const std::optional<comm::TransferReach>& reach, int16_t brokenOff)
{
    return comm::linkFailureText(cause, linkFailureTexts(brokenOff), reach);
}

void reportLinkFailure(comm::LinkFailure cause, const std::optional<comm::TransferReach>& reach, int16_t brokenOff)
{
    reportLinkFailureText(linkFailureMessage(cause, reach, brokenOff));
}

void reportLinkFailureText(const QString& text)
{
    comm::exchange::markTold();
    dialogs::current().MsgBox(text, dialogs::vbOKOnly | dialogs::vbCritical, LangText(kTextPortBoxTitle));
}

QString writeFailureMessage(comm::LinkFailure cause, int written, int total)
{
    if (cause != comm::LinkFailure::LineLost)
        return linkFailureMessage(cause);
    if (total <= 1)
        return LangText(kTextWriteCut);
    return LangText(kTextRegistersCut).arg(QString::number(written), QString::number(total));
}

QString lastFailureMessage(const QString& what, const QString& detail)
{
    if (!detail.isEmpty())
        C_File::LogLine(what + QStringLiteral(": ") + detail);
    const std::optional<comm::ExchangeFailure> failure = comm::exchange::lastFailure();
    return failure ? linkFailureMessage(failure->cause, failure->reach) : LangText(kTextAnswerRefused);
}

} // namespace plclink
