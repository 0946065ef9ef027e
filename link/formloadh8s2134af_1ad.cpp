/*
 * Runs the panel load for a DownloadMode and a model. panelModeFiles picks the kernel and up to
 * three transfers. StartTransfer checks every image against the model's memory before any byte is
 * sent. It then synchronises, uploads the kernel and sends each transfer in order through
 * sendTransfer. Every status text goes through showStatus and is kept in statusTexts_. After a
 * success the busy pointer is set, and Timeresci_Timer clears it when the close timer fires.
 */
#include "link/formloadh8s2134af_1ad.h"

#include "core/project_ui.h"
#include "core/state.h"
#include "core/texts.h"
#include "link/bootwindow.h"
#include "platform/vb/programstate.h"
#include "platform/vb/runtime.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

using Variabili_A::LangText;

namespace {

constexpr uint32_t kExternalFlash = 0x20000;

// A status text that says work goes on: some texts carry their dots already.
QString going(const QString& text)
{
    // For example, "Sending" becomes "Sending...", and a text already ending in "..." is left as
    // it is.
    return text.endsWith(QLatin1String("...")) ? text : text + QStringLiteral("...");
}

} // namespace

bool panelModeFiles(int mode, const QString& plcType, PanelModeFiles& out)
{
    // Only the exact names "MT640" and "MT560" unlock modes 7 to 9.
    const bool mt640 = plcType == QLatin1String("MT640");
    const bool mt560 = plcType == QLatin1String("MT560");
    const QString exp = QStringLiteral("Kernel_firmladd_MT560_EXP.bin");
    using memorymap::Role;
    switch (mode) {
    case 0: out = {QStringLiteral("Kernel_BOOT.bin"), {{QStringLiteral("Prg.bin"), 0, Role::BootLoader}}}; return true;
    // Mode 10 is the same for any model. It sends the firmware at 0, the filled program at the
    // external flash and the logic at 0, all with the MT560 expansion kernel.
    case 10:
        out = {exp,
               {{QStringLiteral("Prg0.bin"), 0, Role::Firmware},
                {QStringLiteral("Prg4.bin"), kExternalFlash, Role::FilledProgram},
                {QStringLiteral("Prg5.bin"), 0, Role::Logic}}};
        return true;
    default: break;
    }
    // Any other model gets false for every mode except 0 and 10.
    if (!mt640 && !mt560)
        return false;
    switch (mode) {
    case 7:
        // The MT560 uses the expansion kernel in mode 7.
        out = {mt640 ? QStringLiteral("Kernel_firmladd_MT640.bin") : exp,
               {{QStringLiteral("Prg0.bin"), 0, Role::Firmware}, {QStringLiteral("Prg1.bin"), kExternalFlash, Role::Program}}};
        return true;
    case 8:
        out = {mt640 ? QStringLiteral("Kernel_MMC_MT640.bin") : QStringLiteral("Kernel_MMC_MT560.bin"),
               {{QStringLiteral("Prg3.bin"), 0, Role::MemoryImage}}};
        return true;
    case 9:
        out = {mt640 ? QStringLiteral("kernel_ladd_MT640.bin") : QStringLiteral("kernel_ladd_MT560.bin"),
               {{QStringLiteral("Prg1.bin"), kExternalFlash, Role::Program}}};
        return true;
    default: return false;
    }
}

FormLoadH8S2134AF_1AD::Timing& FormLoadH8S2134AF_1AD::timing()
{
    return vb::programWide<Timing>();
}

QString FormLoadH8S2134AF_1AD::abortWord()
{
    // Picks the word shown by the language index. The constructor accepts both words whatever the
    // language.
    return core::settings().LanguageIndex == 0 ? QStringLiteral("Fine") : QStringLiteral("End");
}

FormLoadH8S2134AF_1AD::FormLoadH8S2134AF_1AD()
    : LoaderForm(plclink::loaderProgram(), {&FormLoadH8S2134AF_1AD::abortWord, {QStringLiteral("Fine"), QStringLiteral("End")}})
{
    setObjectName(QStringLiteral("FormLoadH8S2134AF_1AD"));
}

FormLoadH8S2134AF_1AD::~FormLoadH8S2134AF_1AD() = default;

void FormLoadH8S2134AF_1AD::Form_Load()
{
    setWindowTitle(QStringLiteral("Download to PLC"));
    // Cleared, so statusTexts() holds only the texts shown since this load.
    statusTexts_.clear();
    showStatus(LangText(357));
    Command1->setText(LangText(358));
    // One close wait for any model, 11000 ms by default.
    startAtLoad(timing().closeMs);
}

void FormLoadH8S2134AF_1AD::showStatus(const QString& text)
{
    LoaderForm::showStatus(text);
    statusTexts_.push_back(text);
}

void FormLoadH8S2134AF_1AD::Timeresci_Timer()
{
    LoaderForm::Timeresci_Timer();
    // Clears the busy pointer that StartTransfer set after a success.
    core::projectUi().setBusyPointer(false);
}

void FormLoadH8S2134AF_1AD::StartTransfer()
{
    succeeded_ = false;
    const int mode = core::project().DownloadMode;
    if (!panelModeFiles(mode, core::settings().PlcType, files_)) {
        showStatus(LangText(2233) + QStringLiteral("DownloadMode %1").arg(mode));
        return;
    }
    QStringList images;
    for (const PanelTransfer& t : files_.transfers)
        images.push_back(t.image);
    if (!filesUsable(files_.kernel, images))
        return;
    // Every image before the first byte goes out: a refusal of the last must not follow a
    // written first.
    qint64 bytes = 0;
    for (size_t i = 0; i < files_.transfers.size(); ++i) {
        QByteArray image;
        if (!openFile1(files_.transfers[i].image, image))
            return;
        closeFile1();
        memorymap::Verdict verdict;
        if (!imageFits(int(i), image, verdict))
            return;
        // An empty later image adds nothing, since its size is 0.
        bytes += std::min<qint64>(image.size(), verdict.sendLength);
    }
    setTransferBytes(bytes);
    if (!BootSync())
        return;
    showStatus(going(LangText(359)));
    // DoEvents lets the new status text paint before the blocking phase starts.
    vb::DoEvents();
    if (!KernelUpload())
        return;
    showStatus(going(LangText(360)));
    vb::DoEvents();
    if (!SendImage())
        return;
    // Only modes with more than one transfer send a second image. Only mode 10 has three, so only
    // mode 10 sends the FPGA image.
    if (files_.transfers.size() > 1) {
        showStatus(going(LangText(832)));
        vb::DoEvents();
        bool fpga = false;
        if (!SendSecondImage(fpga))
            return;
    }
    if (files_.transfers.size() > 2) {
        showStatus(going(LangText(884)));
        vb::DoEvents();
        bool fpga = true;
        if (!SendSecondImage(fpga))
            return;
    }
    showStatus(LangText(361));
    Command1->setEnabled(false);
    vb::DoEvents();
    Timeresci->start();
    // The busy pointer stays on until the close timer unloads the window.
    core::projectUi().setBusyPointer(true);
    Com.setPortOpen(false);
    succeeded_ = true;
}

comm::BootPolicy FormLoadH8S2134AF_1AD::policy()
{
    comm::BootPolicy p = LoaderForm::policy();
    p.times = timing().boot;
    p.syncAnswerMs = timing().syncAnswerMs;
    // When the erase answer stays silent, the protocol goes back to synchronising instead of
    // failing the transfer.
    p.resyncOnEraseSilence = true;
    // Each silent 0x55 is a failed try of its own, so the tries bound it.
    p.eraseSends = p.syncTries;
    return p;
}

bool FormLoadH8S2134AF_1AD::BootSync()
{
    const auto& settings = core::settings();
    const auto& project = core::project();
    showStatus(going(LangText(357)));
    Command1->setText(LangText(358));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // Unlike the controller loader, this leaves the fast cable flag unchanged and announces the
    // cable whenever the flag is set, whatever the model.
    return synchronise(
        [&] {
            if (project.DownloadMode == 0) {
                Com.setCommPort(settings.ComPortNumber);
                Com.setPortOpen(true);
                Com.setSettings(QStringLiteral("19200,N,8,1"));
                return;
            }
            if (project.FastCableFlag)
                plclink::announceFastCable(SMRX);
            Com.setCommPort(settings.ComPortNumber);
            Com.setPortOpen(true);
            Com.setSettings(project.SerialSettings);
        },
        files_.kernel);
}

bool FormLoadH8S2134AF_1AD::KernelUpload()
{
    // As for the controller: mode 0 passes an empty speed, and the other modes pass the boot line
    // speed.
    return uploadKernel(files_.kernel, core::project().DownloadMode != 0 ? plclink::bootLineSpeed() : QString(), files_.kernel);
}

int16_t FormLoadH8S2134AF_1AD::SendImage()
{
    if (!setLineSpeed(plclink::bootLineSpeed()))
        return 0;
    return sendTransfer(0);
}

int16_t FormLoadH8S2134AF_1AD::SendSecondImage(bool& flag)
{
    // The line speed stays as the first transfer set it.
    ProgressBar1->setRange(0, 32767);
    ProgressBar1->setValue(0);
    // A false flag sends transfer 1 and a true flag sends transfer 2.
    return sendTransfer(flag ? 2 : 1);
}

int16_t FormLoadH8S2134AF_1AD::sendTransfer(int index)
{
    const PanelTransfer& t = files_.transfers[size_t(index)];
    QByteArray image;
    if (!openFile1(t.image, image))
        return 0;
    // The hook runs after the file opens and before the empty-image check, so it also sees the
    // skipped transfers.
    if (onTransferStart)
        onTransferStart(index);
    // An empty later image sends nothing: the bar is filled and the transfer counts as done.
    if (index > 0 && image.isEmpty()) {
        // Nothing to write there: counts as sent.
        ProgressBar1->setValue(ProgressBar1->maximum());
        closeFile1();
        return -1;
    }
    // What goes out is what was checked, whatever happened to the file meanwhile.
    memorymap::Verdict verdict;
    if (!imageFits(index, image, verdict)) {
        closeFile1();
        return 0;
    }
    // Sends from the transfer's start address, which is 0x20000 for the external flash images.
    const comm::BootResult r = sendCountedImage(image.left(verdict.sendLength), t.start);
    closeFile1();
    // A refused frame in a later transfer shows a fixed Italian or English message instead of
    // going through finishPhase.
    if (index > 0 && r.outcome == comm::BootOutcome::FrameRefused) {
        lastOutcome_ = r.outcome;
        showStatus(core::settings().LanguageIndex == 0 ? QStringLiteral("Errore di programmazione!")
                                                       : QStringLiteral("Programming error!"));
        return 0;
    }
    return finishPhase(r, t.image) ? -1 : 0;
}

bool FormLoadH8S2134AF_1AD::imageFits(int index, const QByteArray& image, memorymap::Verdict& verdict)
{
    if (index > 0 && image.isEmpty()) {
        // The verdict is reset; its length is never used, because nothing is sent.
        verdict = {};
        return true;
    }
    const bool mt640 = core::settings().PlcType == QLatin1String("MT640");
    const PanelTransfer& t = files_.transfers[size_t(index)];
    // The memory depends only on the model: anything but MT640 is checked against the MT560
    // layout. The size of the built logic is also passed to the check.
    verdict = memorymap::check(t.role, image, {mt640 ? memorymap::kMT640 : memorymap::kMT560}, plclink::builtLogicBytes());
    if (verdict.fits())
        return true;
    lastOutcome_ = comm::BootOutcome::BadInput;
    showStatus(plclink::imageRefusal(t.image, verdict));
    return false;
}
