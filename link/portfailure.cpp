/*
 * Turns a failed exchange on the port into the text the user reads, and shows it in a message box.
 * linkFailureTexts gathers the localized text of each cause for comm::linkFailureText, and the
 * report functions mark the last exchange's failure as told before the box opens.
 * commandFailureText reads the current command's write record (acknowledged, unconfirmed, refused
 * and broadcast writes) together with the last exchange's cause, and says how much of a command
 * the controller may hold.
 */
#include "link/portfailure.h"

#include "core/c_file.h"
#include "core/texts.h"
#include "platform/dialogs/dialogs.h"
#include "platform/smrx/rtu.h"

#include <QStringList>

using Variabili_A::LangText;

namespace plclink {

comm::LinkFailureTexts linkFailureTexts(int16_t brokenOff)
{
    // Only the backup-register text gets the run-in-flight wording; every other brokenOff, the
    // program default included, gets the frame-in-flight wording.
    const int16_t inFlight = brokenOff == kTextRegistersBrokenOff ? kTextRunInFlight : kTextFrameInFlight;
    const bool program = brokenOff == kTextProgramBrokenOff;
    // The last field is filled only for a program transfer; every other transfer passes an empty
    // QString there.
    return {LangText(kTextPortUnavailable), LangText(kTextLineLost),     LangText(brokenOff),
            LangText(kTextNoAnswer),        LangText(kTextSpeedRefused), LangText(kTextReachAfterRefusal),
            LangText(inFlight),             program ? LangText(kTextBrokenOffAtLastFrame) : QString()};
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

bool commandSilentAfterAnswers()
{
    const std::optional<comm::ExchangeFailure> failure = comm::exchange::lastFailure();
    // True only when the cause is NoAnswer and the command had at least one answer before it;
    // silence with zero answers is a controller that never answered.
    return failure && failure->cause == comm::LinkFailure::NoAnswer && comm::commandwrites::current().answers > 0;
}

bool commandFailureTellsAStop()
{
    const comm::CommandWrites w = comm::commandwrites::current();
    // A stop is told only where some write may have reached the controller; with none,
    // commandFailureText returns nothingWritten instead.
    return (w.acknowledged > 0 || w.unconfirmed > 0) && commandSilentAfterAnswers();
}

QString commandFailureText(int total, const QString& nothingWritten, const QString& why)
{
    const comm::CommandWrites w = comm::commandwrites::current();
    const bool acknowledged = w.acknowledged > 0;
    const bool unconfirmed = w.unconfirmed > 0;
    // Refused writes alone leave nothing the controller may hold, so the command's own text
    // stands.
    if (!acknowledged && !unconfirmed)
        return nothingWritten;
    const std::optional<comm::ExchangeFailure> failure = comm::exchange::lastFailure();
    const bool lost = failure && failure->cause == comm::LinkFailure::LineLost;
    const bool silent = failure && failure->cause == comm::LinkFailure::NoAnswer;
    const auto number = [](int n) { return QString::number(n); };
    // Silence where no controller ever answered is no controller that stopped answering: the
    // command's own words hold, and the sentences below count what went out (the broadcasts by
    // name: none was due to be answered).
    const bool silentAfterWrites = commandSilentAfterAnswers();
    // Precedence of the head: a lost line, then silence after answers, then why, and
    // nothingWritten when why is empty.
    QString head = lost                ? LangText(kTextLostAfterWrites)
                   : silentAfterWrites ? LangText(kTextSilentAfterWrites)
                   : why.isEmpty()     ? nothingWritten
                                       : why;
    // A sentence follows: a text that ends without its stop gets one (287 has none).
    if (!head.isEmpty() && !QStringLiteral(".!?").contains(head.back()))
        head += QLatin1Char('.');
    QStringList parts{head};
    // A total of 0 or less marks uncounted writes, which get raw counts: 3 acknowledged, 2
    // unconfirmed and 1 broadcast give the counts sentence, the one-broadcast sentence and the
    // check text.
    if (total <= 0) {
        parts << LangText(kTextAcknowledgedAndUnconfirmed).arg(number(w.acknowledged), number(w.unconfirmed));
        if (w.broadcast > 0)
            parts << LangText(w.broadcast == 1 ? kTextOneBroadcastAmongThem : kTextBroadcastsAmongThem).arg(number(w.broadcast));
        parts << LangText(kTextCheckThePlc);
        return parts.join(QLatin1Char(' '));
    }
    // A write refused, or one never sent, is one the controller does not hold.
    const bool missing = w.refused > 0 || w.acknowledged + w.unconfirmed < total;
    if (lost || silent) {
        // Unconfirmed writes only, with none missing, get a single sentence that replaces the
        // whole text.
        if (!acknowledged && !missing)
            return LangText(lost ? kTextWriteCut : kTextWriteUnanswered);
        // Under a lost line, 3 acknowledged and 1 unconfirmed of 5 give the registers-cut text
        // with 3 and 5.
        if (acknowledged && unconfirmed && missing)
            return LangText(lost ? kTextRegistersCut : kTextRegistersUnanswered).arg(number(w.acknowledged), number(total));
    }
    if (acknowledged)
        parts << LangText(kTextAcknowledgedOfTotal).arg(number(w.acknowledged), number(total));
    if (acknowledged && unconfirmed)
        parts << LangText(kTextUnansweredMayBeWritten);
    // Acknowledged writes give in part when one is missing, in part perhaps wholly when one is
    // unconfirmed, else all acknowledged; with no acknowledgement, missing picks may-be-in-part
    // over wholly-or-in-part.
    const int16_t outcome = acknowledged ? (missing ? kTextCarriedOutInPart : unconfirmed ? kTextInPartPerhapsWholly : kTextAllAcknowledged)
                                         : (missing ? kTextMayBeInPart : kTextMayBeWhollyOrInPart);
    parts << LangText(outcome);
    return parts.join(QLatin1Char(' '));
}

void reportCommandFailure(int total, const QString& nothingWritten)
{
    const QString text = commandFailureText(total, nothingWritten);
    // A lost line gets the port's critical box with its title; every other failure gets an
    // untitled exclamation box, and both mark the failure told.
    if (comm::exchange::failedBy(comm::LinkFailure::LineLost)) {
        reportLinkFailureText(text);
        return;
    }
    comm::exchange::markTold();
    dialogs::current().MsgBox(text, dialogs::vbOKOnly | dialogs::vbExclamation);
}

void logMasterWords(const QString& what, const QString& detail)
{
    if (!detail.isEmpty())
        C_File::LogLine(what + QStringLiteral(": ") + detail);
}

QString lastFailureMessage(const QString& what, const QString& detail, int16_t result)
{
    logMasterWords(what, detail);
    // A recorded exchange failure outranks the result code; its reach passes through while
    // brokenOff keeps the program default.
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
