/*
 * Adapts the shared loader window to this downloader: it maps load modes to kernel and image
 * files, and supplies the texts and message boxes the loader core shows on failures. StartTransfer
 * resolves the mode's files, then checks the kernel and the images against the records of the last
 * processing. It then synchronises and sends the kernel and the program image. When the mode names
 * them, the external flash and expansion images follow, and the first failing step ends the run.
 * Only a run that reaches the end sets succeeded_, which Form_Unload reads to leave the result
 * True. Every status shown is also kept in statusTexts_.
 */
#include "quentor/formloadh8s2134af.h"

#include "platform/dialogs/dialogs.h"
#include "platform/forms/windowfunctions.h"
#include "platform/vb/programstate.h"
#include "platform/vb/runtime.h"
#include "quentor/fileprocessing.h"
#include "quentor/formmain.h"
#include "quentor/modulo1.h"
#include "quentor/search.h"
#include "quentor/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace quentor {
namespace {

// Line settings as speed, parity, data bits and stop bits; the low settings also serve to drop
// back before the program when the kernel kept the connection speed.
constexpr char kLowSpeed[] = "57600,N,8,1";
constexpr char kFastSpeed[] = "625000,N,8,1";

// Tells kernel files from images by their name prefix, so a failure text can be picked for either.
bool isKernel(const QString& name)
{
    return name.startsWith(QLatin1String("Kernel"));
}

loader::LoaderProgram quentorProgram()
{
    loader::LoaderProgram p;
    // Every file the loader asks for is looked up in the program folder.
    p.filePath = [](const QString& name) { return QDir(programFolder()).filePath(name); };
    p.unusableFile = [](const QString& name) {
        return text(isKernel(name) ? Text::KernelUploadError : Text::ProgrammingError);
    };
    // Maps each boot outcome to the user's text; any outcome not listed gets the generic
    // programming error.
    p.failure = [](comm::BootOutcome outcome, const QString& files) {
        switch (outcome) {
        case comm::BootOutcome::SyncNotAnswered: return text(Text::ConnectionFail);
        case comm::BootOutcome::EraseRefused: return text(Text::ErasingError);
        case comm::BootOutcome::LengthNotEchoed:
        case comm::BootOutcome::KernelNotAnswered:
        case comm::BootOutcome::KernelRefused: return text(Text::KernelUploadError);
        case comm::BootOutcome::BadInput:
            // Bad input is blamed on the kernel or the image according to the file name being
            // sent.
            return text(isKernel(files) ? Text::KernelUploadError : Text::ProgrammingError);
        // The image's own fault, as one that would reach past its memory area.
        case comm::BootOutcome::AddressOutOfRange: return text(Text::InvalidFile);
        default: return text(Text::ProgrammingError);
        }
    };
    p.portFailure = [](comm::LinkFailure cause, const std::optional<comm::TransferReach>& reach, const QString& speed) {
        const comm::LinkFailureTexts texts{text(Text::SerialPortBusy),    text(Text::LineLost),
                                           text(Text::TransferBrokenOff), text(Text::ConnectionFail),
                                           text(Text::SpeedRefused),      text(Text::ReachAfterRefusal),
                                           text(Text::FrameInFlight),     text(Text::TransferBrokenOffAtLast)};
        comm::exchange::markTold();
        dialogs::current().MsgBox(comm::linkFailureText(cause, texts, reach, speed), dialogs::vbOKOnly,
                                  text(Text::ErrorMessageTitle));
        // The stop mark: the window closes without waiting for its button.
        return text(Text::LoaderStopped);
    };
    p.stoppedByUser = [](const comm::TransferReach& reach) {
        dialogs::current().MsgBox(
            comm::reachText(text(Text::StoppedByUser), reach, text(Text::FrameInFlight), text(Text::StoppedByUserAtLast)),
            dialogs::vbOKOnly, text(Text::StoppedTitle));
    };
    p.brokenOff = [](const comm::TransferReach& reach) {
        dialogs::current().MsgBox(
            comm::reachText(text(Text::ReachAfterRefusal), reach, text(Text::FrameInFlight), text(Text::BrokenOffAtLast)),
            dialogs::vbOKOnly, text(Text::ErrorMessageTitle));
    };
    return p;
}

loader::AbortWords quentorAbortWords()
{
    // The stop text in the current language, together with the same text in language 0 and in
    // language 1.
    return {[] { return text(Text::LoaderStopped); }, {text(Text::LoaderStopped, 0), text(Text::LoaderStopped, 1)}};
}

void writeResult(Text t)
{
    // Writes only when a main window exists.
    if (FormMain* main = FormMain::instance())
        main->Risultato->setText(text(t));
}

} // namespace

// Any mode not listed has no files, and StartTransfer then reports an invalid file. Only mode 0
// keeps the connection speed for its kernel, and only mode 22 has both an external flash and an
// expansion image.
std::optional<LoadModeFiles> loadModeFiles(int mode)
{
    switch (mode) {
    case 0: return LoadModeFiles{QStringLiteral("Kernel6"), true, {}, {}};
    case 1: return LoadModeFiles{QStringLiteral("Kernel7"), false, {}, {}};
    case 13: return LoadModeFiles{QStringLiteral("Kernel18"), false, QLatin1String(kPrgExtFile), {}};
    case 17: return LoadModeFiles{QStringLiteral("Kernel22"), false, QLatin1String(kPrgExtFile), {}};
    case 22:
        return LoadModeFiles{QStringLiteral("Kernel26"), false, QLatin1String(kPrgExtFFFile), QLatin1String(kFpgaFile)};
    default: return std::nullopt;
    }
}

QString transferSettings(int fastCable)
{
    // Any non-zero cable flag picks the fast settings, e.g. 1 gives 625000,N,8,1 and 0 gives
    // 57600,N,8,1.
    return QLatin1String(fastCable != 0 ? kFastSpeed : kLowSpeed);
}

FormLoadH8S2134AF::Timing& FormLoadH8S2134AF::timing()
{
    // One Timing for the whole program, so a change to it holds for every loader window created
    // afterwards.
    return vb::programWide<Timing>();
}

FormLoadH8S2134AF::FormLoadH8S2134AF()
    : LoaderForm(quentorProgram(), quentorAbortWords())
{
    setObjectName(QStringLiteral("FormLoadH8S2134AF"));
    // No control box, but a border the user may drag and a title bar that moves it; a close the
    // window manager offers anyway is ignored (the form base), so the sequence alone ends it.
    forms::setWindowFunctions(*this, forms::WindowFunction::Move | forms::WindowFunction::Resize);
    // A single-shot one-second receive timeout handed to readWord; its expiry sets the shared
    // RxTimeout flag.
    TimerRx = new QTimer(this);
    TimerRx->setSingleShot(true);
    TimerRx->setInterval(1000);
    connect(TimerRx, &QTimer::timeout, this, &FormLoadH8S2134AF::TimerRx_Timer);
}

FormLoadH8S2134AF::~FormLoadH8S2134AF() = default;

void FormLoadH8S2134AF::Form_Load()
{
    // Cleared first, so statusTexts lists only the texts shown since this opening.
    statusTexts_.clear();
    showStatus(text(Text::LoaderConnection));
    Command1->setText(text(Text::LoaderCancel));
    setWindowTitle(startCaption());
    // The size is settled before centring, so the frame that is centred is the final one; without
    // a primary screen the window stays where it was placed.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Nothing closes it by itself after a success: the user reads the result and presses End.
    startAtLoad(0);
}

void FormLoadH8S2134AF::Form_Unload(int& Cancel)
{
    // A completed run keeps "True"; anything else ends "False".
    if (!succeeded_)
        writeResult(Text::ResultFalse);
    // Stopped so that a pending timeout cannot set RxTimeout once the window is unloading.
    TimerRx->stop();
    LoaderForm::Form_Unload(Cancel);
}

void FormLoadH8S2134AF::TimerRx_Timer()
{
    modulo1().RxTimeout = true;
    TimerRx->stop();
}

void FormLoadH8S2134AF::showStatus(const QString& t)
{
    LoaderForm::showStatus(t);
    statusTexts_.push_back(t);
}

void FormLoadH8S2134AF::phaseStarts(int phase)
{
    if (onPhaseStart)
        onPhaseStart(phase);
}

comm::BootPolicy FormLoadH8S2134AF::policy()
{
    // Starts from the core's policy and takes its waits from timing() at each run, so changed
    // values apply to the next synchronisation.
    comm::BootPolicy p = LoaderForm::policy();
    p.times = timing().boot;
    p.syncAnswerMs = timing().syncAnswerMs;
    p.syncAnswer = comm::kBootSyncByte;
    p.resyncOnEraseSilence = true;
    // Each silent 0x55 is a failed try of its own, so the tries bound it.
    p.eraseSends = p.syncTries;
    p.waitEraseTimeBeforeFrames = true;
    p.endsOnShortFrame = true;
    return p;
}

bool FormLoadH8S2134AF::imagesUsable()
{
    const Modulo1& m = modulo1();
    const QString folder = programFolder();
    // Nothing to program is the program sender's failure; other bytes than the split's are the
    // file's.
    const QFileInfo programFile(QDir(folder).filePath(QLatin1String(kPrgFile)));
    // A missing or empty program file is reported as a programming error before its contents are
    // checked at all.
    if (!programFile.isFile() || programFile.size() == 0) {
        showStatus(text(Text::ProgrammingError));
        return false;
    }
    const RecordedImage program = readRecordedImage(folder, QLatin1String(kPrgFile), m.Images);
    // A recorded program image that reads empty is refused too, as there must be bytes to program.
    if (program.state == RecordedImage::Changed || program.bytes.isEmpty()) {
        showStatus(text(Text::InvalidFile));
        return false;
    }
    program_ = program.bytes;
    externalFlash_.clear();
    expansion_.clear();
    // The optional images get the same check; an empty name skips it and leaves the buffer empty,
    // which sendImage later treats as nothing to write.
    const std::pair<const QString*, QByteArray*> flash[] = {{&files_.externalFlash, &externalFlash_},
                                                            {&files_.expansion, &expansion_}};
    for (const auto& [name, bytes] : flash) {
        if (name->isEmpty())
            continue;
        const RecordedImage image = readRecordedImage(folder, *name, m.Images);
        if (image.state == RecordedImage::Changed) {
            showStatus(text(Text::InvalidFile));
            return false;
        }
        *bytes = image.bytes;
    }
    return true;
}

void FormLoadH8S2134AF::StartTransfer()
{
    // Cleared first, so a run that stops at any step leaves the result False at unload.
    succeeded_ = false;
    const Modulo1& m = modulo1();
    const std::optional<LoadModeFiles> files = loadModeFiles(m.LoadMode);
    if (!files) {
        showStatus(text(Text::InvalidFile));
        return;
    }
    files_ = *files;
    // A stop pressed before the start stands: the synchronisation's text must not hide it.
    if (IsAborted())
        return;
    // Checked before the synchronisation: its 0x55 may start the erase.
    if (!filesUsable(files_.kernel, {}) || !imagesUsable())
        return;
    // The total to transfer is set from the sizes already read, before synchronising.
    setTransferBytes(program_.size() + externalFlash_.size() + expansion_.size());
    if (!SyncBootMode())
        return;
    showStatus(text(Text::LoaderKernel));
    // Lets the new status paint and a pressed stop arrive before the phase starts.
    vb::DoEvents();
    phaseStarts(1);
    if (!SendKernel())
        return;
    showStatus(text(Text::LoaderProgramming));
    vb::DoEvents();
    phaseStarts(2);
    if (!SendProgram())
        return;
    if (!files_.externalFlash.isEmpty()) {
        showStatus(text(Text::LoaderExternalFlash));
        vb::DoEvents();
        phaseStarts(3);
        if (!SendExternalFlash())
            return;
        // The expansion image is reached only when the mode also has an external flash image.
        if (!files_.expansion.isEmpty()) {
            showStatus(text(Text::LoaderExpansionFlash));
            phaseStarts(4);
            if (!SendExpansionFlash())
                return;
        }
    }
    showStatus(text(Text::LoaderCompleted));
    Command1->setText(text(Text::LoaderEnd));
    // The port is closed once the last image is in, before the result is written.
    if (Com.PortOpen())
        Com.setPortOpen(false);
    writeResult(Text::ResultTrue);
    succeeded_ = true;
}

std::optional<int16_t> FormLoadH8S2134AF::LeggiWord(int16_t Numero)
{
    // readWord polls the port with the receive timer and the abort check; no valid reply gives an
    // empty value and a beep.
    const std::optional<int16_t> value = readWord(Com, silence_, *TimerRx, Numero, [this] { return IsAborted(); });
    if (!value)
        dialogs::current().Beep();
    return value;
}

bool FormLoadH8S2134AF::SyncBootMode()
{
    const Modulo1& m = modulo1();
    showStatus(text(Text::LoaderConnection));
    Command1->setText(text(Text::LoaderCancel));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    phaseStarts(0);
    // The first function opens the port with the chosen settings, and the last one runs a check
    // that may refuse the controller.
    return synchronise(
        [&] {
            Com.setInputMode(comm::MSComm::comInputModeBinary);
            Com.setInputLen(1);
            Com.setNullDiscard(false);
            Com.setCommPort(m.ComPort);
            Com.setPortOpen(true);
            // A speed index outside the table leaves the port's settings as they were.
            const QStringList speeds = speedTable();
            if (m.LoaderSpeedIndex >= 0 && m.LoaderSpeedIndex < speeds.size())
                Com.setSettings(speeds[m.LoaderSpeedIndex]);
        },
        files_.kernel,
        [&] {
            // Only FastCable 1 reads the register; a zero value or no reply passes.
            if (m.FastCable != 1)
                return true;
            // A controller that does not answer passes; one whose fast link is set does not.
            if (LeggiWord(FastLinkRegister).value_or(0) == 0)
                return true;
            dialogs::current().MsgBox(text(Text::FastLinkError), dialogs::vbOKOnly, text(Text::FastLinkErrorTitle));
            return false;
        });
}

bool FormLoadH8S2134AF::SendKernel()
{
    const Modulo1& m = modulo1();
    // A kernel that keeps the connection speed gets an empty settings string; otherwise the line
    // moves to the transfer settings chosen by FastCable.
    return uploadKernel(files_.kernel, files_.kernelAtConnectSpeed ? QString() : transferSettings(m.FastCable),
                        files_.kernel);
}

bool FormLoadH8S2134AF::sendImage(const QByteArray& image, uint32_t start, uint32_t end, const QString& name)
{
    // Each image's progress runs 0 to 32767; an empty image fills the bar at once, so every phase
    // ends with a full bar.
    ProgressBar1->setRange(0, 32767);
    ProgressBar1->setValue(0);
    if (image.isEmpty()) {
        // Nothing to write there.
        ProgressBar1->setValue(ProgressBar1->maximum());
        return true;
    }
    // The end address is set before each image; the flash images pass 0.
    protocol_->setEndAddress(end);
    return finishPhase(sendCountedImage(image, start), name);
}

bool FormLoadH8S2134AF::SendProgram()
{
    // When the kernel ran at the connection speed, the line is set to the low settings before the
    // program; a failed change ends the run.
    if (files_.kernelAtConnectSpeed && !setLineSpeed(QLatin1String(kLowSpeed)))
        return false;
    return sendImage(program_, 0, kProgramEnd, QLatin1String(kPrgFile));
}

bool FormLoadH8S2134AF::SendExternalFlash()
{
    // The external flash image starts at the panel program address, the expansion image at 0.
    return sendImage(externalFlash_, kExternalFlashStart, 0, files_.externalFlash);
}

bool FormLoadH8S2134AF::SendExpansionFlash()
{
    return sendImage(expansion_, 0, 0, files_.expansion);
}

} // namespace quentor
