#include "link/formloadh8s2134af_1ad.h"

#include "core/project_ui.h"
#include "core/state.h"
#include "core/texts.h"
#include "link/bootwindow.h"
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

constexpr uint32_t kExternalFlash = 0x20000;
const QString kFastSpeed = QStringLiteral("625000,N,8,1");
const QString kNormalSpeed = QStringLiteral("57600,N,8,1");

// A status text that says work goes on: some texts carry their dots already.
QString going(const QString& text)
{
    return text.endsWith(QLatin1String("...")) ? text : text + QStringLiteral("...");
}

} // namespace

bool panelModeFiles(int mode, const QString& plcType, PanelModeFiles& out)
{
    const bool mt640 = plcType == QLatin1String("MT640");
    const bool mt560 = plcType == QLatin1String("MT560");
    const QString exp = QStringLiteral("Kernel_firmladd_MT560_EXP.bin");
    switch (mode) {
    case 0: out = {QStringLiteral("Kernel_BOOT.bin"), {{QStringLiteral("Prg.bin"), 0}}}; return true;
    case 10:
        out = {exp, {{QStringLiteral("Prg0.bin"), 0}, {QStringLiteral("Prg4.bin"), kExternalFlash}, {QStringLiteral("Prg5.bin"), 0}}};
        return true;
    default: break;
    }
    if (!mt640 && !mt560)
        return false;
    switch (mode) {
    case 7:
        out = {mt640 ? QStringLiteral("Kernel_firmladd_MT640.bin") : exp,
               {{QStringLiteral("Prg0.bin"), 0}, {QStringLiteral("Prg1.bin"), kExternalFlash}}};
        return true;
    case 8:
        out = {mt640 ? QStringLiteral("Kernel_MMC_MT640.bin") : QStringLiteral("Kernel_MMC_MT560.bin"),
               {{QStringLiteral("Prg3.bin"), 0}}};
        return true;
    case 9:
        out = {mt640 ? QStringLiteral("kernel_ladd_MT640.bin") : QStringLiteral("kernel_ladd_MT560.bin"),
               {{QStringLiteral("Prg1.bin"), kExternalFlash}}};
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
    return core::settings().LanguageIndex == 0 ? QStringLiteral("Fine") : QStringLiteral("End");
}

FormLoadH8S2134AF_1AD::FormLoadH8S2134AF_1AD()
{
    setObjectName(QStringLiteral("FormLoadH8S2134AF_1AD"));
    const plclink::LoaderControls controls = plclink::buildLoaderControls(*this);
    Label1 = controls.status;
    ProgressBar1 = controls.progress;
    Command1 = controls.button;
    TimerStart = controls.start;
    Timeresci = controls.close;
    connect(TimerStart, &QTimer::timeout, this, &FormLoadH8S2134AF_1AD::TimerStart_Timer);
    connect(Timeresci, &QTimer::timeout, this, &FormLoadH8S2134AF_1AD::Timeresci_Timer);
    connect(Command1, &QPushButton::clicked, this, &FormLoadH8S2134AF_1AD::Command1_Click);
}

FormLoadH8S2134AF_1AD::~FormLoadH8S2134AF_1AD() = default;

void FormLoadH8S2134AF_1AD::Form_Load()
{
    isOpen = true;
    setWindowTitle(QStringLiteral("Download to PLC"));
    statusTexts_.clear();
    setStatus(LangText(357));
    Command1->setText(LangText(358));
    Timeresci->setInterval(timing().closeMs);
    TimerStart->start();
}

void FormLoadH8S2134AF_1AD::Form_QueryUnload(int& Cancel, int UnloadMode)
{
    if (UnloadMode == forms::vbFormControlMenu)
        Cancel = 1;
}

void FormLoadH8S2134AF_1AD::Form_Unload(int& /*Cancel*/)
{
    TimerStart->stop();
    Timeresci->stop();
    closeFile1();
    if (Com.PortOpen())
        Com.setPortOpen(false);
    isOpen = false;
}

void FormLoadH8S2134AF_1AD::reject()
{
    // Esc does not close the window either.
}

void FormLoadH8S2134AF_1AD::setStatus(const QString& text)
{
    Label1->setText(text);
    statusTexts_.push_back(text);
}

void FormLoadH8S2134AF_1AD::Command1_Click()
{
    Label1->setText(abortWord());
    Com.abortFlag().set();
}

void FormLoadH8S2134AF_1AD::Timeresci_Timer()
{
    Timeresci->stop();
    Command1_Click();
    core::projectUi().setBusyPointer(false);
}

void FormLoadH8S2134AF_1AD::TimerStart_Timer()
{
    TimerStart->stop();
    setFocus();
    StartTransfer();
    WaitForEndAndUnload();
}

void FormLoadH8S2134AF_1AD::StartTransfer()
{
    succeeded_ = false;
    const int mode = core::project().DownloadMode;
    if (!panelModeFiles(mode, core::settings().PlcType, files_)) {
        setStatus(LangText(2233) + QStringLiteral("DownloadMode %1").arg(mode));
        return;
    }
    if (!filesUsable())
        return;
    if (!BootSync())
        return;
    setStatus(going(LangText(359)));
    vb::DoEvents();
    if (!KernelUpload())
        return;
    setStatus(going(LangText(360)));
    vb::DoEvents();
    if (!SendImage())
        return;
    if (files_.transfers.size() > 1) {
        setStatus(going(LangText(832)));
        vb::DoEvents();
        bool fpga = false;
        if (!SendSecondImage(fpga))
            return;
    }
    if (files_.transfers.size() > 2) {
        setStatus(going(LangText(884)));
        vb::DoEvents();
        bool fpga = true;
        if (!SendSecondImage(fpga))
            return;
    }
    setStatus(LangText(361));
    Command1->setEnabled(false);
    vb::DoEvents();
    Timeresci->start();
    core::projectUi().setBusyPointer(true);
    Com.setPortOpen(false);
    succeeded_ = true;
}

void FormLoadH8S2134AF_1AD::WaitForEndAndUnload()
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

bool FormLoadH8S2134AF_1AD::IsAborted()
{
    const QString text = Label1->text();
    if (text != QLatin1String("Fine") && text != QLatin1String("End"))
        return false;
    closeFile1();
    return true;
}

bool FormLoadH8S2134AF_1AD::filesUsable()
{
    // Every file of the mode is checked before the first byte goes out: a missing image is
    // never taken for an empty one, and the kernel must fit the boot ROM's count. Only the
    // later images may be empty (nothing to write there); the first is divided by.
    const QFileInfo kernel(plclink::commFilePath(files_.kernel));
    if (!kernel.isFile() || kernel.size() < 1 || kernel.size() > comm::kBootKernelMax) {
        setStatus(LangText(2233) + files_.kernel);
        return false;
    }
    for (size_t i = 0; i < files_.transfers.size(); ++i) {
        const QFileInfo image(plclink::commFilePath(files_.transfers[i].image));
        if (!image.isFile() || (i == 0 && image.size() < 1)) {
            setStatus(LangText(2233) + files_.transfers[i].image);
            return false;
        }
    }
    return true;
}

bool FormLoadH8S2134AF_1AD::openFile1(const QString& name, QByteArray& bytes)
{
    closeFile1();
    file1_.setFileName(plclink::commFilePath(name));
    if (!file1_.open(QIODevice::ReadOnly)) {
        setStatus(LangText(2233) + name);
        return false;
    }
    bytes = file1_.readAll();
    return true;
}

void FormLoadH8S2134AF_1AD::closeFile1()
{
    if (file1_.isOpen())
        file1_.close();
}

comm::BootPolicy FormLoadH8S2134AF_1AD::policy()
{
    comm::BootPolicy p;
    p.times = timing().boot;
    p.resyncOnEraseSilence = true;
    // Each silent 0x55 is a failed try of its own, so the tries bound it.
    p.eraseSends = p.syncTries;
    p.aborted = [this] { return IsAborted(); };
    p.progress = [this](int value, int max) {
        ProgressBar1->setRange(0, max);
        ProgressBar1->setValue(value);
    };
    return p;
}

bool FormLoadH8S2134AF_1AD::portFailed()
{
    plclink::showBootPortError(Label1);
    statusTexts_.push_back(Label1->text());
    lastOutcome_ = comm::BootOutcome::PortError;
    return false;
}

bool FormLoadH8S2134AF_1AD::finishPhase(const comm::BootResult& r)
{
    lastOutcome_ = r.outcome;
    if (r.ok())
        return true;
    if (r.outcome == comm::BootOutcome::PortError)
        return portFailed();
    if (r.outcome != comm::BootOutcome::Aborted)
        setStatus(plclink::bootFailureText(r.outcome, files_.kernel));
    return false;
}

bool FormLoadH8S2134AF_1AD::BootSync()
{
    const auto& settings = core::settings();
    const auto& project = core::project();
    setStatus(going(LangText(357)));
    Command1->setText(LangText(358));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    try {
        if (project.DownloadMode == 0) {
            Com.setCommPort(settings.ComPortNumber);
            Com.setPortOpen(true);
            Com.setSettings(QStringLiteral("19200,N,8,1"));
        } else {
            if (project.FastCableFlag) {
                // Tells the panel to expect the fast cable's speed; the answer is not needed.
                SMRX.setSettings(project.SerialSettings);
                SMRX.setReplyTimeout(100);
                SMRX.setCommPort(settings.ComPortNumber);
                SMRX.setPortOpen(true);
                int16_t word = 0;
                SMRX.ReadRegisters(255, 7, 1, &word);
                SMRX.setPortOpen(false);
            }
            Com.setCommPort(settings.ComPortNumber);
            Com.setPortOpen(true);
            Com.setSettings(project.SerialSettings);
        }
        Com.setInputLen(1);
    } catch (const vb::Error&) {
        return portFailed();
    }
    protocol_ = std::make_unique<comm::BootLoaderProtocol>(Com, policy());
    return finishPhase(protocol_->sync());
}

void FormLoadH8S2134AF_1AD::applySpeed()
{
    const bool fast = core::project().FastCableFlag && core::project().DownloadMode != 0;
    Com.setSettings(fast ? kFastSpeed : kNormalSpeed);
}

bool FormLoadH8S2134AF_1AD::KernelUpload()
{
    QByteArray kernel;
    if (!openFile1(files_.kernel, kernel))
        return false;
    if (core::project().DownloadMode != 0) {
        try {
            applySpeed();
        } catch (const vb::Error&) {
            closeFile1();
            return portFailed();
        }
    }
    const comm::BootResult r = protocol_->uploadKernel(kernel);
    closeFile1();
    return finishPhase(r);
}

int16_t FormLoadH8S2134AF_1AD::SendImage()
{
    try {
        applySpeed();
    } catch (const vb::Error&) {
        return portFailed();
    }
    return sendTransfer(0);
}

int16_t FormLoadH8S2134AF_1AD::SendSecondImage(bool& flag)
{
    // The line speed stays as the first transfer set it.
    ProgressBar1->setRange(0, 32767);
    ProgressBar1->setValue(0);
    return sendTransfer(flag ? 2 : 1);
}

int16_t FormLoadH8S2134AF_1AD::sendTransfer(int index)
{
    const PanelTransfer& t = files_.transfers[size_t(index)];
    QByteArray image;
    if (!openFile1(t.image, image))
        return 0;
    if (onTransferStart)
        onTransferStart(index);
    if (index > 0 && image.isEmpty()) {
        // Nothing to write there: counts as sent.
        ProgressBar1->setValue(ProgressBar1->maximum());
        closeFile1();
        return -1;
    }
    const comm::BootResult r = protocol_->sendImage(image, t.start);
    closeFile1();
    if (index > 0 && r.outcome == comm::BootOutcome::FrameRefused) {
        lastOutcome_ = r.outcome;
        setStatus(core::settings().LanguageIndex == 0 ? QStringLiteral("Errore di programmazione!")
                                                      : QStringLiteral("Programming error!"));
        return 0;
    }
    return finishPhase(r) ? -1 : 0;
}
