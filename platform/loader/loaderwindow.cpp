/*
 * Runs a boot-loader transfer to a controller from a modal window with a status line, a progress
 * bar and one button. startAtLoad arms a short timer, whose timeout starts the transfer and then
 * loops on DoEvents until the status line shows one of the accepted abort words; then it closes
 * the port and unloads the window. The button and the close timer stop the transfer by writing the
 * pressed word and setting the port's abort flag. The protocol asks IsAborted through the policy
 * built here. The phase helpers open files, set line speeds and turn each protocol result into a
 * status text. Once memory may have been erased, they also report what the controller holds and
 * record it in a program-wide flag.
 */
#include "platform/loader/loaderwindow.h"

#include "platform/comm/portwait.h"
#include "platform/forms/windowfunctions.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "platform/vb/runtime.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace loader {

namespace {
// The flag is kept program-wide so that it outlives the window and lastTransferLeftIncomplete can
// read it after unload.
struct LastTransfer {
    // Set once the user has been told the controller may hold an incomplete image.
    bool incomplete = false;
};
LastTransfer& lastTransfer()
{
    return vb::programWide<LastTransfer>();
}
} // namespace

bool lastTransferLeftIncomplete()
{
    return lastTransfer().incomplete;
}

LoaderDialog::LoaderDialog(QWidget* parent)
    : QDialog(parent)
{
    // No control box and not movable: the window manager offers nothing to do with it.
    setWindowFlags(Qt::Dialog);
    forms::setWindowFunctions(*this, {});
    setModal(true);
    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setMinimumHeight(40);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    Command1 = new QPushButton(this);
    Command1->setDefault(true);
    auto* box = new QVBoxLayout(this);
    box->addWidget(Label1);
    box->addWidget(ProgressBar1);
    box->addWidget(Command1, 0, Qt::AlignHCenter);
    setMinimumWidth(420);
    TimerStart = new QTimer(this);
    TimerStart->setInterval(50);
    TimerStart->setSingleShot(true);
    Timeresci = new QTimer(this);
    // Its interval comes from startAtLoad; when it fires it acts as if the button were pressed.
    Timeresci->setSingleShot(true);
    connect(TimerStart, &QTimer::timeout, this, &LoaderDialog::TimerStart_Timer);
    connect(Timeresci, &QTimer::timeout, this, &LoaderDialog::Timeresci_Timer);
    connect(Command1, &QPushButton::clicked, this, &LoaderDialog::Command1_Click);
}

LoaderDialog::~LoaderDialog() = default;

void LoaderDialog::setProgram(LoaderProgram program, AbortWords words)
{
    program_ = std::move(program);
    words_ = std::move(words);
}

// Left empty, so Escape does nothing; the window ends only through WaitForEndAndUnload.
void LoaderDialog::reject()
{
}

void LoaderDialog::startAtLoad(int closeMs)
{
    isOpen = true;
    // The flag is cleared here and again in each synchronise, so a value left by an earlier
    // transfer is not read.
    lastTransfer().incomplete = false;
    Timeresci->setInterval(closeMs);
    // The 50 ms delay lets the window appear before the blocking transfer starts.
    TimerStart->start();
}

void LoaderDialog::releaseAtUnload()
{
    // Both timers stop first so neither fires into a window being torn down; the file and port
    // close whichever phase was running.
    TimerStart->stop();
    Timeresci->stop();
    closeFile1();
    if (Com.PortOpen())
        Com.setPortOpen(false);
    isOpen = false;
}

void LoaderDialog::Command1_Click()
{
    // The status text is also the stop signal, because IsAborted compares it with the accepted
    // words.
    Label1->setText(words_.pressed());
    Com.abortFlag().set();
}

void LoaderDialog::Timeresci_Timer()
{
    Timeresci->stop();
    Command1_Click();
}

void LoaderDialog::TimerStart_Timer()
{
    TimerStart->stop();
    setFocus();
    StartTransfer();
    WaitForEndAndUnload();
}

void LoaderDialog::WaitForEndAndUnload()
{
    // Polls once per kWaitSliceMs while events run, so the button stays live. The loop ends only
    // when the status line shows an accepted word; a transfer that ends without one keeps it
    // running.
    while (!IsAborted()) {
        vb::DoEvents();
        QThread::msleep(comm::kWaitSliceMs);
    }
    if (Com.PortOpen())
        Com.setPortOpen(false);
    unloadWindow();
}

bool LoaderDialog::IsAborted()
{
    // The whole status text must match an accepted word. Any other text, failure messages
    // included, is not an abort.
    if (!words_.accepted.contains(Label1->text()))
        return false;
    // The open file is closed as soon as the abort is seen, before the protocol unwinds.
    closeFile1();
    return true;
}

void LoaderDialog::showStatus(const QString& text)
{
    Label1->setText(text);
}

void LoaderDialog::showProgress(int value, int max)
{
    ProgressBar1->setRange(0, max);
    ProgressBar1->setValue(value);
}

comm::BootPolicy LoaderDialog::policy()
{
    comm::BootPolicy p;
    // The lambdas capture this, so the policy must not outlive the dialog.
    p.aborted = [this] { return IsAborted(); };
    p.progress = [this](int value, int max) { showProgress(value, max); };
    return p;
}

bool LoaderDialog::filesUsable(const QString& kernel, const QStringList& images)
{
    const QFileInfo k(program_.filePath(kernel));
    // The kernel must be a non-empty file no larger than kBootKernelMax. Every image must exist,
    // but only the first must be non-empty.
    if (!k.isFile() || k.size() < 1 || k.size() > comm::kBootKernelMax) {
        showStatus(program_.unusableFile(kernel));
        return false;
    }
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QFileInfo image(program_.filePath(images[i]));
        if (!image.isFile() || (i == 0 && image.size() < 1)) {
            showStatus(program_.unusableFile(images[i]));
            return false;
        }
    }
    return true;
}

bool LoaderDialog::openFile1(const QString& name, QByteArray& bytes)
{
    // Any earlier file closes first, so at most one is open, and the whole content is read at
    // once.
    closeFile1();
    file1_.setFileName(program_.filePath(name));
    if (!file1_.open(QIODevice::ReadOnly)) {
        showStatus(program_.unusableFile(name));
        return false;
    }
    bytes = file1_.readAll();
    return true;
}

void LoaderDialog::closeFile1()
{
    if (file1_.isOpen())
        file1_.close();
}

bool LoaderDialog::portFailed(comm::LinkFailure cause, const QString& speed)
{
    // The reach stays empty, and none is reported, when the port never opened or nothing was
    // erased yet.
    std::optional<comm::TransferReach> reach;
    // After the 0x55 the controller may have erased its memory: whatever it holds now is
    // incomplete, however little of the images went.
    if (cause != comm::LinkFailure::PortUnavailable && erased())
        reach = reached();
    lastOutcome_ = comm::BootOutcome::PortError;
    comm::exchange::failed(cause, reach);
    showStatus(program_.portFailure(cause, reach, speed));
    // The flag is set only when a reach was actually shown to the user.
    if (reach)
        reachTold();
    return false;
}

bool LoaderDialog::erased() const
{
    // Answers false before synchronise builds the protocol.
    return protocol_ && protocol_->eraseSends() > 0;
}

void LoaderDialog::reachTold()
{
    lastTransfer().incomplete = true;
}

QString LoaderDialog::speedOf(const QString& settings)
{
    const comm::LineSettings s = comm::parseSettings(settings);
    // A text parseSettings cannot read gives an empty speed, and the failure then names none.
    return s.ok ? QStringLiteral("%1 bps").arg(s.baud) : QString();
}

comm::LinkFailure LoaderDialog::portErrorCause(const vb::Error& e, comm::LinkFailure cause)
{
    const int n = e.number();
    // Refused settings count as a refused speed; any other error keeps the cause the caller
    // passes.
    return n == comm::ErrSetCommState || n == comm::ErrInvalidPropertyValue ? comm::LinkFailure::SpeedRefused : cause;
}

void LoaderDialog::setTransferBytes(qint64 total)
{
    transferBytes_ = total;
    // Counters restart for each transfer, because sendCountedImage measures the last frame against
    // this total.
    imagesDone_ = 0;
    imagePart_ = 0;
    frameInFlight_ = false;
    lastFrameInFlight_ = false;
}

comm::BootResult LoaderDialog::sendCountedImage(const QByteArray& image, uint32_t start)
{
    imagePart_ = 0;
    const comm::BootResult r = protocol_->sendImage(image, start);
    // The count is frames times frame size, capped at the image size because the last frame may be
    // short. With 100-byte frames, 3 frames acknowledged of a 250-byte image count 250, not 300.
    const qint64 acknowledged = std::min<qint64>(qint64(protocol_->framesAcknowledged()) * comm::kBootFrameData, image.size());
    // A completed image adds to the done total; a failed one leaves its partial count in
    // imagePart_.
    if (r.ok())
        imagesDone_ += acknowledged;
    else
        imagePart_ = acknowledged;
    // A frame sent and its answer never taken may have been stored: its acknowledgement is not
    // counted. Where it was the last frame of the last image, the controller may hold it all.
    frameInFlight_ = !r.ok() && protocol_->frameUnanswered();
    const comm::BootPolicy& policy = protocol_->policy();
    // The count includes a final short frame, plus one more frame when the policy ends on a short
    // frame even after an exact fit. With 100-byte frames, 250 bytes take 3 frames, and 300 take
    // 3, or 4 with endsOnShortFrame.
    const bool fill = image.size() % comm::kBootFrameData != 0 || policy.endsOnShortFrame;
    qint64 frames = image.size() / comm::kBootFrameData + (fill ? 1 : 0);
    // The transfer ends before the frame at the end address.
    if (policy.endAddress > start)
        frames = std::min<qint64>(frames, (policy.endAddress - start + comm::kBootFrameData - 1) / comm::kBootFrameData);
    // The unanswered frame is the last one only if it comes right after every acknowledged frame
    // of the final count and this image reaches the transfer's total.
    lastFrameInFlight_ = frameInFlight_ && protocol_->framesAcknowledged() + 1 == frames
                         && imagesDone_ + image.size() >= transferBytes_;
    return r;
}

bool LoaderDialog::finishPhase(const comm::BootResult& r, const QString& files)
{
    // Kept even on success, where the caller can read it.
    lastOutcome_ = r.outcome;
    if (r.ok())
        return true;
    // The port had opened: whatever failed on it since is the port or the line going away.
    if (r.outcome == comm::BootOutcome::PortError)
        return portFailed(comm::LinkFailure::LineLost);
    // Ended once the controller may have erased its memory, by the user or by the controller: the
    // user learns what it holds. The status line keeps the stop, or the failure, until the button.
    if (erased()) {
        const auto& tell = r.outcome == comm::BootOutcome::Aborted ? program_.stoppedByUser : program_.brokenOff;
        // Either callback may be unset; then the user is not told and the flag stays clear.
        if (tell) {
            tell(reached());
            reachTold();
        }
    }
    // A user stop leaves the pressed word on the status line, which WaitForEndAndUnload needs in
    // order to end.
    if (r.outcome != comm::BootOutcome::Aborted)
        showStatus(program_.failure(r.outcome, files));
    return false;
}

bool LoaderDialog::setLineSpeed(const QString& settings)
{
    try {
        Com.setSettings(settings);
    } catch (const vb::Error& e) {
        // Past the synchronisation: what matters now is what the controller was left holding.
        return portFailed(portErrorCause(e, comm::LinkFailure::LineLost), speedOf(settings));
    }
    return true;
}

bool LoaderDialog::synchronise(const std::function<void()>& openPort, const QString& files,
                               const std::function<bool()>& afterOpen)
{
    // Dropping the old protocol makes erased() answer false, so a failure while opening reports no
    // reach.
    protocol_.reset();
    comm::exchange::clear();
    lastTransfer().incomplete = false;
    try {
        openPort();
    } catch (const vb::Error& e) {
        const comm::LinkFailure cause = portErrorCause(e, comm::LinkFailure::PortUnavailable);
        // The speed the port refused is the one it was to open at; a text it could not read
        // names no speed.
        const bool named = e.number() == comm::ErrSetCommState;
        return portFailed(cause, named ? speedOf(Com.Settings()) : QString());
    }
    try {
        if (afterOpen && !afterOpen())
            return false;
        // From here on, input is taken one character at a time.
        Com.setInputLen(1);
    } catch (const vb::Error&) {
        return portFailed(comm::LinkFailure::LineLost);
    }
    protocol_ = std::make_unique<comm::BootLoaderProtocol>(Com, policy());
    // The protocol is built only after the port is open and set up.
    return finishPhase(protocol_->sync(), files);
}

bool LoaderDialog::uploadKernel(const QString& name, const QString& speed, const QString& files)
{
    QByteArray kernel;
    if (!openFile1(name, kernel))
        return false;
    // An empty speed keeps the line at the synchronisation speed.
    if (!speed.isEmpty()) {
        try {
            Com.setSettings(speed);
        } catch (const vb::Error& e) {
            // The file closes on this path too, as it does after the upload below.
            closeFile1();
            return portFailed(portErrorCause(e, comm::LinkFailure::LineLost), speedOf(speed));
        }
    }
    const comm::BootResult r = protocol_->uploadKernel(kernel);
    closeFile1();
    return finishPhase(r, files);
}

} // namespace loader
