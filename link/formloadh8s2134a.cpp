#include "link/formloadh8s2134a.h"

#include "compiler/image_files.h"
#include "core/state.h"
#include "core/texts.h"
#include "link/bootwindow.h"
#include "link/transmitdelay.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "platform/vb/runtime.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

using Variabili_A::LangText;

namespace {

// The controller loader never writes at or above this address (the external flash).
constexpr uint32_t kLoaderEndAddress = 0x20000;

const QString kFastSpeed = QStringLiteral("625000,N,8,1");
const QString kNormalSpeed = QStringLiteral("57600,N,8,1");

bool closesLate(const QString& plcType)
{
    for (const char* m : {"KR480x1", "QKR303", "KR480x2", "KR310"})
        if (plcType == QLatin1String(m))
            return true;
    return false;
}

} // namespace

bool loaderModeFiles(int mode, LoaderModeFiles& out)
{
    using namespace ImageFiles;
    const QString firm = QStringLiteral("kernel_firm_H82134.bin");
    switch (mode) {
    case 0: out = {{}, QStringLiteral("Kernel_BOOT.bin"), QStringLiteral("Prg.bin")}; return true;
    case 1: out = {{WholeFile}, firm, QStringLiteral("Prg0.bin")}; return true;
    case 2: out = {{WholeFile}, QStringLiteral("kernel_ladd32K_H82134.bin"), QStringLiteral("Prg1.bin")}; return true;
    case 3: out = {{Firmware32, Program32}, firm, QStringLiteral("Prg2.bin")}; return true;
    case 4: out = {{WholeFile}, QStringLiteral("kernel_ladd64K_H82134.bin"), QStringLiteral("Prg1.bin")}; return true;
    case 5: out = {{Firmware64, Program64}, firm, QStringLiteral("Prg2.bin")}; return true;
    case 6: out = {{}, QStringLiteral("Kernel_MMC_H82134.bin"), QStringLiteral("Prg3.bin")}; return true;
    default: return false;
    }
}

FormLoadH8S2134A::Timing& FormLoadH8S2134A::timing()
{
    return vb::programWide<Timing>();
}

const QString& FormLoadH8S2134A::abortWord()
{
    static const QString word = QStringLiteral("Fine");
    return word;
}

FormLoadH8S2134A::FormLoadH8S2134A()
{
    setObjectName(QStringLiteral("FormLoadH8S2134A"));
    const plclink::LoaderControls controls = plclink::buildLoaderControls(*this);
    Label1 = controls.status;
    ProgressBar1 = controls.progress;
    Command1 = controls.button;
    TimerStart = controls.start;
    Timeresci = controls.close;
    connect(TimerStart, &QTimer::timeout, this, &FormLoadH8S2134A::TimerStart_Timer);
    connect(Timeresci, &QTimer::timeout, this, &FormLoadH8S2134A::Timeresci_Timer);
    connect(Command1, &QPushButton::clicked, this, &FormLoadH8S2134A::Command1_Click);
}

FormLoadH8S2134A::~FormLoadH8S2134A() = default;

void FormLoadH8S2134A::Form_Load()
{
    isOpen = true;
    setWindowTitle(LangText(356));
    Label1->setText(LangText(357));
    Command1->setText(LangText(358));
    Timeresci->setInterval(closesLate(core::settings().PlcType) ? timing().closeLongMs : timing().closeMs);
    TimerStart->start();
    RITARDOTRASMISSIONE = plclink::transmissionDelayCounts();
}

void FormLoadH8S2134A::Form_QueryUnload(int& Cancel, int UnloadMode)
{
    if (UnloadMode == forms::vbFormControlMenu)
        Cancel = 1;
}

void FormLoadH8S2134A::Form_Unload(int& /*Cancel*/)
{
    TimerStart->stop();
    Timeresci->stop();
    closeFile1();
    if (Com.PortOpen())
        Com.setPortOpen(false);
    isOpen = false;
}

void FormLoadH8S2134A::reject()
{
    // Esc does not close the window either.
}

void FormLoadH8S2134A::Command1_Click()
{
    Label1->setText(abortWord());
    Com.abortFlag().set();
}

void FormLoadH8S2134A::Timeresci_Timer()
{
    Timeresci->stop();
    Command1_Click();
}

void FormLoadH8S2134A::TimerStart_Timer()
{
    TimerStart->stop();
    setFocus();
    StartTransfer();
    WaitForEndAndUnload();
}

QString FormLoadH8S2134A::commFile(const QString& name) const
{
    return plclink::commFilePath(name);
}

void FormLoadH8S2134A::StartTransfer()
{
    succeeded_ = false;
    const int mode = core::project().DownloadMode;
    if (!loaderModeFiles(mode, files_)) {
        Label1->setText(LangText(2233) + QStringLiteral("DownloadMode %1").arg(mode));
        return;
    }
    if (mode == 0)
        core::project().SerialSettings = QStringLiteral("19200,n,8,1");
    for (const int16_t kind : files_.headerKinds) {
        try {
            ImageFiles::CalcolaCheckFileBin(commFile(files_.image), kind);
        } catch (const vb::Error& e) {
            Label1->setText(LangText(2233) + files_.image + QStringLiteral(" (") + e.description() + QLatin1Char(')'));
            return;
        }
    }
    if (!filesUsable())
        return;
    if (!BootSync())
        return;
    Label1->setText(LangText(359));
    if (!KernelUpload())
        return;
    Label1->setText(LangText(360));
    if (!SendImage())
        return;
    Label1->setText(LangText(361));
    Command1->setEnabled(false);
    Timeresci->start();
    Com.setPortOpen(false);
    succeeded_ = true;
}

void FormLoadH8S2134A::WaitForEndAndUnload()
{
    // Until the user presses the button, or the close timer does after a success.
    while (!IsAborted()) {
        vb::DoEvents();
        QThread::msleep(comm::kWaitSliceMs);
    }
    if (Com.PortOpen())
        Com.setPortOpen(false);
    Unload();
}

bool FormLoadH8S2134A::IsAborted()
{
    if (Label1->text() != abortWord())
        return false;
    closeFile1();
    return true;
}

void FormLoadH8S2134A::DelayLoop(const int32_t& n)
{
    plclink::DelayLoop(n);
}

bool FormLoadH8S2134A::filesUsable()
{
    // The header writer leaves a missing copy behind empty, and the frames divide by the
    // image's length: neither file may be missing or empty, and the kernel's length must fit
    // the boot ROM's count.
    const QFileInfo kernel(commFile(files_.kernel));
    if (!kernel.isFile() || kernel.size() < 1 || kernel.size() > comm::kBootKernelMax) {
        Label1->setText(LangText(2233) + files_.kernel);
        return false;
    }
    const QFileInfo image(commFile(files_.image));
    if (!image.isFile() || image.size() < 1) {
        Label1->setText(LangText(2233) + files_.image);
        return false;
    }
    return true;
}

bool FormLoadH8S2134A::openFile1(const QString& name, QByteArray& bytes)
{
    closeFile1();
    file1_.setFileName(commFile(name));
    if (!file1_.open(QIODevice::ReadOnly)) {
        Label1->setText(LangText(2233) + name);
        return false;
    }
    bytes = file1_.readAll();
    return true;
}

void FormLoadH8S2134A::closeFile1()
{
    if (file1_.isOpen())
        file1_.close();
}

void FormLoadH8S2134A::setProgress(int value, int max)
{
    ProgressBar1->setRange(0, max);
    ProgressBar1->setValue(value);
    if (syncPhase_ && value > 0)
        syncProgress_.push_back(value);
}

comm::BootPolicy FormLoadH8S2134A::policy()
{
    comm::BootPolicy p;
    p.times = timing().boot;
    p.endAddress = kLoaderEndAddress;
    p.waitEraseTimeBeforeFrames = true;
    p.beforeTransmission = [this] { DelayLoop(RITARDOTRASMISSIONE); };
    p.aborted = [this] { return IsAborted(); };
    p.progress = [this](int value, int max) { setProgress(value, max); };
    return p;
}

void FormLoadH8S2134A::portErrorExit()
{
    plclink::showBootPortError(Label1);
}

bool FormLoadH8S2134A::finishPhase(const comm::BootResult& r)
{
    lastOutcome_ = r.outcome;
    if (r.ok())
        return true;
    if (r.outcome == comm::BootOutcome::PortError)
        portErrorExit();
    else if (r.outcome != comm::BootOutcome::Aborted)
        Label1->setText(plclink::bootFailureText(r.outcome, files_.kernel + QStringLiteral(", ") + files_.image));
    return false;
}

bool FormLoadH8S2134A::BootSync()
{
    auto& settings = core::settings();
    auto& project = core::project();
    const bool mode0 = project.DownloadMode == 0;
    Label1->setText(LangText(363));
    Command1->setText(LangText(364));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    syncProgress_.clear();
    try {
        if (mode0) {
            Com.setCommPort(settings.ComPortNumber);
            Com.setPortOpen(true);
            project.FastCableFlag = false;
            Com.setSettings(QStringLiteral("19200,N,8,1"));
        } else {
            if (settings.PlcType == QLatin1String("KR310") && project.FastCableFlag) {
                // Tells the controller to expect the fast cable's speed; the answer is not needed.
                SMRX_2134.setSettings(project.SerialSettings);
                SMRX_2134.setReplyTimeout(100);
                SMRX_2134.setCommPort(settings.ComPortNumber);
                SMRX_2134.setPortOpen(true);
                int16_t word = 0;
                SMRX_2134.ReadRegisters(255, 7, 1, &word);
                SMRX_2134.setPortOpen(false);
            } else {
                project.FastCableFlag = false;
            }
            Com.setCommPort(settings.ComPortNumber);
            Com.setPortOpen(true);
            Com.setSettings(project.SerialSettings);
        }
        Com.setInputLen(1);
    } catch (const vb::Error&) {
        portErrorExit();
        lastOutcome_ = comm::BootOutcome::PortError;
        return false;
    }
    protocol_ = std::make_unique<comm::BootLoaderProtocol>(Com, policy());
    syncPhase_ = 1;
    const comm::BootResult r = protocol_->sync();
    syncPhase_ = 0;
    return finishPhase(r);
}

void FormLoadH8S2134A::applySpeed()
{
    const bool fast = core::project().FastCableFlag && core::project().DownloadMode != 0;
    Com.setSettings(fast ? kFastSpeed : kNormalSpeed);
}

bool FormLoadH8S2134A::KernelUpload()
{
    QByteArray kernel;
    if (!openFile1(files_.kernel, kernel))
        return false;
    if (core::project().DownloadMode != 0) {
        try {
            applySpeed();
        } catch (const vb::Error&) {
            closeFile1();
            portErrorExit();
            lastOutcome_ = comm::BootOutcome::PortError;
            return false;
        }
    }
    const comm::BootResult r = protocol_->uploadKernel(kernel);
    closeFile1();
    return finishPhase(r);
}

int16_t FormLoadH8S2134A::SendImage()
{
    try {
        applySpeed();
    } catch (const vb::Error&) {
        portErrorExit();
        lastOutcome_ = comm::BootOutcome::PortError;
        return 0;
    }
    QByteArray image;
    if (!openFile1(files_.image, image))
        return 0;
    const comm::BootResult r = protocol_->sendImage(image, 0);
    closeFile1();
    return finishPhase(r) ? -1 : 0;
}
