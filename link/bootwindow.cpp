/*
 * Supplies the pieces the shared loader core asks for: where the loaders' files are, the status
 * line each boot outcome or refused image leaves, and callbacks for port failures, user stops and
 * broken-off transfers. loaderProgram bundles these into one loader::LoaderProgram. The callbacks
 * pick the memory card texts or the panel texts each time they run, from the project's
 * MemoryCardFlag at that moment. The remaining functions read the project's settings and files to
 * choose the 64 KB layout, the logic image size and the line speed. announceFastCable briefly
 * opens the project's port for one read whose answer is discarded.
 */
#include "link/bootwindow.h"

#include "core/model_state.h"
#include "core/state.h"
#include "core/texts.h"
#include "link/portfailure.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shell/paths.h"
#include "platform/smrx/smrx.h"

#include <QFileInfo>

using Variabili_A::LangText;

namespace plclink {

// The name is appended unchanged to the fixed Comm folder path, and shell::resolvePath maps the
// whole path.
QString commFilePath(const QString& name)
{
    return shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Vostek\\Comm\\") + name);
}

// Only BadInput and AddressOutOfRange use files, both with the same text and files appended to it.
// Ok, Aborted and PortError give an empty line.
QString bootFailureText(comm::BootOutcome outcome, const QString& files)
{
    using comm::BootOutcome;
    switch (outcome) {
    case BootOutcome::Ok:
    case BootOutcome::Aborted:
    case BootOutcome::PortError: return {};
    case BootOutcome::SyncNotAnswered: return LangText(365);
    case BootOutcome::EraseRefused: return LangText(366);
    case BootOutcome::LengthNotEchoed: return LangText(2230);
    case BootOutcome::KernelNotAnswered: return LangText(2231);
    case BootOutcome::KernelRefused: return LangText(370);
    case BootOutcome::FrameNotAcknowledged: return LangText(2232);
    case BootOutcome::FrameRefused: return LangText(371);
    case BootOutcome::BadInput:
    case BootOutcome::AddressOutOfRange: return LangText(2233) + files;
    }
    // Reached only for a value outside the listed outcomes, which then also leaves an empty line.
    return {};
}

namespace {

// The memory card window's transfer writes the card: its texts speak of the card.
bool toMemoryCard()
{
    // Read on each call, so the flag at the moment of the message decides which texts appear.
    return core::project().MemoryCardFlag;
}

comm::LinkFailureTexts transferTexts()
{
    // Starts from the shared failure texts and replaces only the three that differ for the card.
    comm::LinkFailureTexts texts = linkFailureTexts();
    if (toMemoryCard()) {
        texts.transferBrokenOff = LangText(kTextCardBrokenOff);
        texts.reachAfterRefusal = LangText(kTextCardEndedAfter);
        texts.brokenOffAtLast = LangText(kTextCardEndedAtLastFrame);
    }
    return texts;
}

void tellReach(int16_t text, int16_t atLast, const comm::TransferReach& reach)
{
    // comm::reachText builds the message from the heading text, the transfer's reach, the
    // frame-in-flight text and atLast. It is shown in a warning box with only an OK button.
    dialogs::current().MsgBox(comm::reachText(LangText(text), reach, LangText(kTextFrameInFlight), LangText(atLast)),
                              dialogs::vbOKOnly | dialogs::vbExclamation, LangText(kTextStoppedTitle));
}

} // namespace

loader::LoaderProgram loaderProgram()
{
    loader::LoaderProgram p;
    p.filePath = commFilePath;
    p.unusableFile = [](const QString& name) { return LangText(2233) + name; };
    p.failure = bootFailureText;
    p.portFailure = [](comm::LinkFailure cause, const std::optional<comm::TransferReach>& reach, const QString& speed) {
        // Shows the full message first; the lambda's return value is the status line left
        // afterwards.
        const QString message = comm::linkFailureText(cause, transferTexts(), reach, speed);
        reportLinkFailureText(message);
        // A port that did not open changed nothing: the box said why. A lost line, or a speed
        // refused past the erase, leaves its reckoning on show until the button.
        return cause == comm::LinkFailure::LineLost || reach ? message : LangText(369);
    };
    // The user's stop and a broken-off transfer use different heading texts, but the card case
    // shares one last-frame text for both.
    p.stoppedByUser = [](const comm::TransferReach& reach) {
        if (toMemoryCard())
            tellReach(kTextCardStoppedByUser, kTextCardEndedAtLastFrame, reach);
        else
            tellReach(kTextStoppedByUser, kTextStoppedAtLastFrame, reach);
    };
    p.brokenOff = [](const comm::TransferReach& reach) {
        if (toMemoryCard())
            tellReach(kTextCardEndedAfter, kTextCardEndedAtLastFrame, reach);
        else
            tellReach(kTextReachAfterRefusal, kTextEndedAtLastFrame, reach);
    };
    return p;
}

bool modelLinksLayout64()
{
    // The model name comes from the settings at the time of the call, so the answer follows the
    // currently selected model.
    return QFileInfo::exists(shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Vostek\\") + core::settings().PlcType
                                                + QStringLiteral("\\Link64.xcl")));
}

qsizetype builtLogicBytes()
{
    // What the build assumed, not what a later detection found: a build for the other kind of
    // panel is refused before the loader starts.
    if (core::settings().PlcType != QLatin1String("MT560") || !core::project().BuiltFrom.logicImage)
        return 0;
    const QFileInfo logic(shell::resolvePath(QStringLiteral("c:\\Ladrix40\\Vostek\\MT560\\Fpga.bit")));
    // A missing file, or a directory at that path, also gives 0.
    return logic.isFile() ? logic.size() : 0;
}

QString imageRefusal(const QString& file, const memorymap::Verdict& verdict)
{
    using memorymap::Area;
    using memorymap::Verdict;
    const QString description = core::model().PlcDescription;
    // The model's description is preferred, and the settings' model name is used when the
    // description is empty.
    const QString model = description.isEmpty() ? core::settings().PlcType : description;
    // Starts at the boot loader text, so an area outside the listed cases falls back to it.
    int16_t area = 2275;
    switch (verdict.area) {
    case Area::BootLoader: area = 2275; break;
    case Area::Firmware: area = 2276; break;
    case Area::Program: area = 2277; break;
    case Area::FirmwareAndProgram: area = 2278; break;
    case Area::MemoryImage: area = 2279; break;
    case Area::Logic: area = 2280; break;
    }
    switch (verdict.problem) {
    case Verdict::Fits: return {};
    case Verdict::TooLong:
        // The three texts take their arguments in different orders: here the model comes before
        // the size, area and limit.
        return LangText(2272).arg(file, model, QString::number(verdict.size), LangText(area), QString::number(verdict.limit));
    case Verdict::Incomplete:
        return LangText(2273).arg(file, LangText(area), QString::number(verdict.size), QString::number(verdict.limit));
    case Verdict::OtherModel:
        return LangText(2274).arg(file, model, LangText(area), QString::number(verdict.size), QString::number(verdict.limit));
    }
    return {};
}

QString bootLineSpeed()
{
    // Both conditions are needed. For example, the flag set with DownloadMode 0 still gives 57600.
    const bool fast = core::project().FastCableFlag && core::project().DownloadMode != 0;
    return fast ? QStringLiteral("625000,N,8,1") : QStringLiteral("57600,N,8,1");
}

void announceFastCable(smrx::SMRX& smrx)
{
    // Uses the project's serial settings, a reply timeout of 100 and the settings' port number.
    // The port is closed again right after the single register read, whatever that read returned.
    smrx.setSettings(core::project().SerialSettings);
    smrx.setReplyTimeout(100);
    smrx.setCommPort(core::settings().ComPortNumber);
    smrx.setPortOpen(true);
    int16_t word = 0;
    smrx.ReadRegisters(255, 7, 1, &word);
    smrx.setPortOpen(false);
}

} // namespace plclink
