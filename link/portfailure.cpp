#include "link/portfailure.h"

#include "core/c_file.h"
#include "core/texts.h"
#include "platform/dialogs/dialogs.h"
#include "platform/smrx/rtu.h"

using Variabili_A::LangText;

namespace plclink {

comm::LinkFailureTexts linkFailureTexts(int16_t brokenOff)
{
    const int16_t inFlight = brokenOff == kTextRegistersBrokenOff ? kTextRunInFlight : kTextFrameInFlight;
    return {LangText(kTextPortUnavailable), LangText(kTextLineLost),     LangText(brokenOff),
            LangText(kTextNoAnswer),        LangText(kTextSpeedRefused), LangText(kTextReachAfterRefusal),
            LangText(inFlight)};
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

bool writeMayHaveBeenCarriedOut(comm::LinkFailure cause)
{
    return cause == comm::LinkFailure::LineLost || cause == comm::LinkFailure::NoAnswer;
}

QString writeFailureMessage(comm::LinkFailure cause, int written, int total)
{
    if (!writeMayHaveBeenCarriedOut(cause))
        return linkFailureMessage(cause);
    const bool lost = cause == comm::LinkFailure::LineLost;
    // Nothing acknowledged: only what may have happened; a count only once something was.
    if (written <= 0 || total <= 1)
        return LangText(lost ? kTextWriteCut : kTextWriteUnanswered);
    return LangText(lost ? kTextRegistersCut : kTextRegistersUnanswered).arg(QString::number(written), QString::number(total));
}

bool reportWriteMayHaveBeenCarriedOut(int writesSent, int written, int total)
{
    const std::optional<comm::ExchangeFailure> failure = comm::exchange::lastFailure();
    if (writesSent <= 0 || !failure || !writeMayHaveBeenCarriedOut(failure->cause))
        return false;
    const QString text = writeFailureMessage(failure->cause, written, total);
    if (failure->cause == comm::LinkFailure::LineLost) {
        reportLinkFailureText(text);
    } else {
        comm::exchange::markTold();
        dialogs::current().MsgBox(text, dialogs::vbOKOnly | dialogs::vbExclamation);
    }
    return true;
}

void logMasterWords(const QString& what, const QString& detail)
{
    if (!detail.isEmpty())
        C_File::LogLine(what + QStringLiteral(": ") + detail);
}

QString lastFailureMessage(const QString& what, const QString& detail, int16_t result)
{
    logMasterWords(what, detail);
    if (const std::optional<comm::ExchangeFailure> failure = comm::exchange::lastFailure())
        return linkFailureMessage(failure->cause, failure->reach);
    // Only what the controller sent back is its refusal; the rest never reached it as asked.
    switch (result) {
    case smrx::ErrAborted: return LangText(kTextRequestAborted);
    case smrx::ErrPortNotOpen:
    case smrx::ErrBadArgument:
    case smrx::ErrPortBusy:
    case smrx::ResultOk: return LangText(kTextRequestNotSent);
    default: return LangText(kTextAnswerRefused);
    }
}

} // namespace plclink
