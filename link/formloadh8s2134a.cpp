/*
 * Runs the controller load for the project's DownloadMode. loaderModeFiles picks the kernel, the
 * image and the headers. The image is checked against the memory layout of the mode, and the
 * headers are written on its Comm copy. Then BootSync, KernelUpload and SendImage run in turn, and
 * any failure ends the transfer. The waits come from one program-wide Timing. policy() passes them
 * to the base window's boot protocol, together with the loader end address and the transmission
 * delay read at load. While syncPhase_ is set, showProgress records the synchronisation's progress
 * in syncProgress_.
 */
#include "link/formloadh8s2134a.h"

#include "compiler/image_files.h"
#include "core/state.h"
#include "core/texts.h"
#include "link/bootwindow.h"
#include "link/transmitdelay.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

using Variabili_A::LangText;

namespace {

// The controller loader never writes at or above this address (the external flash).
constexpr uint32_t kLoaderEndAddress = 0x20000;

bool closesLate(const QString& plcType)
{
    // Only these four exact, case-sensitive model names get the longer close wait.
    for (const char* m : {"KR480x1", "QKR303", "KR480x2", "KR310"})
        if (plcType == QLatin1String(m))
            return true;
    return false;
}

} // namespace

bool loaderModeFiles(int mode, LoaderModeFiles& out)
{
    using namespace ImageFiles;
    // One firmware kernel serves modes 1, 3 and 5.
    const QString firm = QStringLiteral("kernel_firm_H82134.bin");
    using memorymap::Role;
    switch (mode) {
    // Mode 0 writes no headers and sends the boot loader image with the boot kernel.
    case 0: out = {{}, QStringLiteral("Kernel_BOOT.bin"), QStringLiteral("Prg.bin"), Role::BootLoader}; return true;
    case 1: out = {{WholeFile}, firm, QStringLiteral("Prg0.bin"), Role::Firmware}; return true;
    case 2: out = {{WholeFile}, QStringLiteral("kernel_ladd32K_H82134.bin"), QStringLiteral("Prg1.bin"), Role::Program}; return true;
    // Modes 3 and 5 write two headers in this order, firmware kind then program kind, on the same
    // image copy.
    case 3: out = {{Firmware32, Program32}, firm, QStringLiteral("Prg2.bin"), Role::FirmwareAndProgram}; return true;
    case 4: out = {{WholeFile}, QStringLiteral("kernel_ladd64K_H82134.bin"), QStringLiteral("Prg1.bin"), Role::Program}; return true;
    case 5: out = {{Firmware64, Program64}, firm, QStringLiteral("Prg2.bin"), Role::FirmwareAndProgram}; return true;
    case 6: out = {{}, QStringLiteral("Kernel_MMC_H82134.bin"), QStringLiteral("Prg3.bin"), Role::MemoryImage}; return true;
    default: return false;
    }
}

FormLoadH8S2134A::Timing& FormLoadH8S2134A::timing()
{
    // There is one Timing for the whole program, so a change made here, such as a test shortening
    // a wait, holds for every later window.
    return vb::programWide<Timing>();
}

const QString& FormLoadH8S2134A::abortWord()
{
    static const QString word = QStringLiteral("Fine");
    return word;
}

FormLoadH8S2134A::FormLoadH8S2134A()
    : LoaderForm(plclink::loaderProgram(), {[] { return abortWord(); }, {abortWord()}})
{
    setObjectName(QStringLiteral("FormLoadH8S2134A"));
}

FormLoadH8S2134A::~FormLoadH8S2134A() = default;

void FormLoadH8S2134A::Form_Load()
{
    setWindowTitle(LangText(356));
    Label1->setText(LangText(357));
    Command1->setText(LangText(358));
    // The close wait is chosen once at load. With the defaults, a KR310 waits 5000 ms and any
    // other model waits 3000 ms.
    startAtLoad(closesLate(core::settings().PlcType) ? timing().closeLongMs : timing().closeMs);
    // Read once at load; policy() runs DelayLoop with this count before each transmission.
    RITARDOTRASMISSIONE = plclink::transmissionDelayCounts();
}

std::vector<memorymap::MemoryMap> FormLoadH8S2134A::imageMemory(int mode) const
{
    using namespace memorymap;
    switch (mode) {
    // Modes 2 and 3 use the 32K layout and modes 4 and 5 the 64K layout. Modes 0, 1, 6 and any
    // other take the layout the model folder links with.
    case 2:
    case 3: return {kController32};
    case 4:
    case 5: return {kController64};
    default: break;
    }
    // The memory image too: only the layout the model folder builds, as for the firmware.
    if (plclink::modelLinksLayout64())
        return {kController64};
    return {kController32};
}

bool FormLoadH8S2134A::imageFits(const QByteArray& image, memorymap::Verdict& verdict)
{
    verdict = memorymap::check(files_.role, image, imageMemory(core::project().DownloadMode));
    if (verdict.fits())
        return true;
    // A refused image is recorded as bad input rather than as a line failure.
    lastOutcome_ = comm::BootOutcome::BadInput;
    Label1->setText(plclink::imageRefusal(files_.image, verdict));
    return false;
}

QString FormLoadH8S2134A::sentFiles() const
{
    return files_.kernel + QStringLiteral(", ") + files_.image;
}

void FormLoadH8S2134A::StartTransfer()
{
    // Cleared first, so every early return leaves the transfer marked as failed.
    succeeded_ = false;
    const int mode = core::project().DownloadMode;
    if (!loaderModeFiles(mode, files_)) {
        Label1->setText(LangText(2233) + QStringLiteral("DownloadMode %1").arg(mode));
        return;
    }
    // Checked before anything changes: a refused image leaves the copies and the settings as
    // they were.
    if (!filesUsable(files_.kernel, {files_.image}))
        return;
    QByteArray image;
    // This read only checks the image: the file is closed at once, and SendImage reads and checks
    // it again.
    if (!openFile1(files_.image, image))
        return;
    closeFile1();
    memorymap::Verdict verdict;
    if (!imageFits(image, verdict))
        return;
    // The progress total is what will really go out. For example, a 40000-byte file with a
    // sendLength of 32768 counts 32768.
    setTransferBytes(std::min<qint64>(image.size(), verdict.sendLength));
    // Mode 0 overwrites the project's serial settings with 19200 8N1, and they stay that way after
    // the window closes.
    if (mode == 0)
        core::project().SerialSettings = QStringLiteral("19200,n,8,1");
    // The headers are written before synchronising. An error stops the transfer and shows the
    // image name with the error description.
    for (const int16_t kind : files_.headerKinds) {
        try {
            ImageFiles::CalcolaCheckFileBin(plclink::commFilePath(files_.image), kind);
        } catch (const vb::Error& e) {
            Label1->setText(LangText(2233) + files_.image + QStringLiteral(" (") + e.description() + QLatin1Char(')'));
            return;
        }
    }
    if (!BootSync())
        return;
    Label1->setText(LangText(359));
    if (!KernelUpload())
        return;
    Label1->setText(LangText(360));
    if (!SendImage())
        return;
    Label1->setText(LangText(361));
    // After a success the button is disabled, and the close timer unloads the window.
    Command1->setEnabled(false);
    Timeresci->start();
    Com.setPortOpen(false);
    succeeded_ = true;
}

void FormLoadH8S2134A::DelayLoop(const int32_t& n)
{
    plclink::DelayLoop(n);
}

void FormLoadH8S2134A::showProgress(int value, int max)
{
    LoaderForm::showProgress(value, max);
    // Only values above zero shown during BootSync are kept; every other phase's progress goes
    // only to the bar.
    if (syncPhase_ && value > 0)
        syncProgress_.push_back(value);
}

comm::BootPolicy FormLoadH8S2134A::policy()
{
    comm::BootPolicy p = LoaderForm::policy();
    p.times = timing().boot;
    p.syncAnswerMs = timing().syncAnswerMs;
    p.endAddress = kLoaderEndAddress;
    p.waitEraseTimeBeforeFrames = true;
    // Captures this, so the delay runs with the count read at load, once before each transmission.
    p.beforeTransmission = [this] { DelayLoop(RITARDOTRASMISSIONE); };
    return p;
}

bool FormLoadH8S2134A::BootSync()
{
    auto& settings = core::settings();
    auto& project = core::project();
    // Mode 0 opens the port at 19200 8N1 and clears the fast cable flag. Other modes keep the flag
    // only for a KR310 that has it set, announce the cable over SMRX_2134 and use the project's
    // serial settings.
    const bool mode0 = project.DownloadMode == 0;
    Label1->setText(LangText(363));
    Command1->setText(LangText(364));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    syncProgress_.clear();
    // syncPhase_ stays set only for the call to synchronise, so showProgress records only its
    // values.
    syncPhase_ = 1;
    const bool synchronised = synchronise(
        [&] {
            if (mode0) {
                Com.setCommPort(settings.ComPortNumber);
                Com.setPortOpen(true);
                project.FastCableFlag = false;
                Com.setSettings(QStringLiteral("19200,N,8,1"));
                return;
            }
            if (settings.PlcType == QLatin1String("KR310") && project.FastCableFlag)
                plclink::announceFastCable(SMRX_2134);
            else
                project.FastCableFlag = false;
            Com.setCommPort(settings.ComPortNumber);
            Com.setPortOpen(true);
            Com.setSettings(project.SerialSettings);
        },
        sentFiles());
    syncPhase_ = 0;
    return synchronised;
}

bool FormLoadH8S2134A::KernelUpload()
{
    // Mode 0 passes an empty speed to uploadKernel; every other mode passes the boot line speed.
    return uploadKernel(files_.kernel, core::project().DownloadMode != 0 ? plclink::bootLineSpeed() : QString(), sentFiles());
}

int16_t FormLoadH8S2134A::SendImage()
{
    // Returns 0 on every failure and -1 only when finishPhase accepts the result.
    if (!setLineSpeed(plclink::bootLineSpeed()))
        return 0;
    QByteArray image;
    if (!openFile1(files_.image, image))
        return 0;
    // What goes out is what was checked, whatever happened to the file meanwhile.
    memorymap::Verdict verdict;
    if (!imageFits(image, verdict)) {
        closeFile1();
        return 0;
    }
    // Sends from address 0 only the first sendLength bytes of the image.
    const comm::BootResult r = sendCountedImage(image.left(verdict.sendLength), 0);
    closeFile1();
    return finishPhase(r, sentFiles()) ? -1 : 0;
}
