#pragma once
// What every boot-mode loader window of the suite shares, whichever program shows it: the
// controls, the start once loaded, the stop through the status line, the checks of the files
// before the first byte goes out, the one file open at a time, how a phase ends, and the wait
// for the button that ends in the unload. A window derives from LoaderForm<itself> and keeps
// its modes, texts, speeds, policy and the order of its phases.
#include "platform/comm/bootprotocol.h"
#include "platform/comm/linkfailure.h"
#include "platform/comm/mscomm.h"
#include "platform/forms/form.h"

#include <QDialog>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace vb {
class Error;
}

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace loader {

// What the program showing the window says and where it keeps the files it sends.
struct LoaderProgram {
    std::function<QString(const QString& name)> filePath;
    // The status text for a file that is missing, unreadable or of a size that cannot be sent.
    std::function<QString(const QString& name)> unusableFile;
    // The status text a failed phase leaves; empty where the status line keeps what it shows.
    // files names what was sent, for an input the protocol refused.
    std::function<QString(comm::BootOutcome outcome, const QString& files)> failure;
    // A port that did not open, or a port or line lost once it had, or a speed the port refuses
    // (speed names it, when known): shows the cause's message (comm::linkFailureText) and
    // returns the status text. reach is given once the controller had begun to take the transfer
    // (its memory erased): how far the images had got.
    std::function<QString(comm::LinkFailure cause, const std::optional<comm::TransferReach>& reach, const QString& speed)>
        portFailure;
    // The user stopped the transfer once the controller had begun to take it: shows how far it
    // got and that the controller holds an incomplete program. The status line keeps the stop.
    std::function<void(const comm::TransferReach& reach)> stoppedByUser;
    // A phase failed on its own (the controller stopped answering, or refused a frame) once the
    // controller had begun to take the transfer: shows how far it got, as stoppedByUser does.
    std::function<void(const comm::TransferReach& reach)> brokenOff;
};

// Whether the last transfer of any loader window ended before its end once the controller had
// begun to take it, with how far it got told: what would follow a whole transfer (a detection)
// would only speak over that box.
bool lastTransferLeftIncomplete();

// The stop: the button writes pressed() into the status line, and any of accepted there stops
// the transfer at its next wait.
struct AbortWords {
    std::function<QString()> pressed;
    QStringList accepted;
};

class LoaderDialog : public QDialog {
    Q_OBJECT
public:
    ~LoaderDialog() override;

    // Esc does not close the window; nor does its close box (it has none): only the button.
    void reject() override;

    void Command1_Click();
    // After a success: the button's stop, which lets the wait end.
    virtual void Timeresci_Timer();
    // Runs once, 50 ms after loading: the transfer, then the wait for the stop and the unload.
    void TimerStart_Timer();

    // The two halves of TimerStart_Timer, for tests that look in between.
    virtual void StartTransfer() = 0;
    // Until the user presses the button, or the close timer does after a success.
    void WaitForEndAndUnload();
    bool IsAborted();

    // True from loading to unloading.
    bool isOpen = false;

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer* TimerStart = nullptr;
    QTimer* Timeresci = nullptr; // the caller sets its interval
    comm::MSComm Com;

    // What the transfer did, for the caller's tests: success of the whole sequence, the
    // protocol's last outcome, whether file 1 is open now.
    bool succeeded() const { return succeeded_; }
    comm::BootOutcome lastOutcome() const { return lastOutcome_; }
    bool file1Open() const { return file1_.isOpen(); }
    const comm::BootLoaderProtocol* protocol() const { return protocol_.get(); }

protected:
    explicit LoaderDialog(QWidget* parent = nullptr);
    void setProgram(LoaderProgram program, AbortWords words);

    // The window's Load and Unload events.
    void startAtLoad(int closeMs);
    void releaseAtUnload();
    virtual void unloadWindow() = 0;

    virtual void showStatus(const QString& text);
    virtual void showProgress(int value, int max);
    // The stop and the progress bar; the window adds its times and rules.
    virtual comm::BootPolicy policy();

    // The kernel and every image of the transfer, before anything is sent: a missing image is
    // never taken for an empty one, the kernel must fit the boot ROM's count, and the first
    // image is divided by; only later images may be empty (nothing to write there).
    bool filesUsable(const QString& kernel, const QStringList& images);
    bool openFile1(const QString& name, QByteArray& bytes);
    void closeFile1();

    // Opens the port through openPort (which may throw the port's error), then synchronises.
    // afterOpen, when given, runs on the open port first (its errors are the port's too); false
    // from it ends the phase with nothing sent and the status line as it left it.
    bool synchronise(const std::function<void()>& openPort, const QString& files,
                     const std::function<bool()>& afterOpen = {});
    // The kernel, at speed when one is given (else at the synchronisation's).
    bool uploadKernel(const QString& name, const QString& speed, const QString& files);
    bool setLineSpeed(const QString& settings);
    bool finishPhase(const comm::BootResult& r, const QString& files);
    // The cause recorded (comm::exchange) and shown; speed names a speed the port refused.
    bool portFailed(comm::LinkFailure cause, const QString& speed = QString());
    // Once the controller may have erased its memory, how far the transfer got is told whatever
    // ended it; told says whether it was.
    bool erased() const;
    void reachTold();
    // A speed the port will not take (or a settings text it cannot read), told apart from a
    // port or line that failed; cause is what any other error of the port stands for.
    static comm::LinkFailure portErrorCause(const vb::Error& e, comm::LinkFailure cause);
    // The speed of a settings text as a box names it ("57600 bps").
    static QString speedOf(const QString& settings);

    // The bytes of every image the transfer writes, known before the synchronisation: how far a
    // transfer that breaks off got is told against them.
    void setTransferBytes(qint64 total);
    // An image through the protocol, what the controller acknowledged of it counted.
    comm::BootResult sendCountedImage(const QByteArray& image, uint32_t start);
    // Bytes of the images the controller acknowledged so far.
    qint64 bytesAcknowledged() const { return imagesDone_ + imagePart_; }
    // How far the transfer got, with the frame that was on its way when it broke off.
    comm::TransferReach reached() const { return {bytesAcknowledged(), transferBytes_, frameInFlight_, lastFrameInFlight_}; }

    std::unique_ptr<comm::BootLoaderProtocol> protocol_;
    bool succeeded_ = false;
    comm::BootOutcome lastOutcome_ = comm::BootOutcome::Ok;

private:
    LoaderProgram program_;
    AbortWords words_;
    QFile file1_;
    qint64 transferBytes_ = 0;
    qint64 imagesDone_ = 0;
    qint64 imagePart_ = 0;
    bool frameInFlight_ = false;
    bool lastFrameInFlight_ = false;
};

// The form base of a loader window: the program-wide instance of forms::Form over the shared
// core, whose unload closes what the transfer left open.
template <class Window>
class LoaderForm : public forms::Form<Window, LoaderDialog> {
protected:
    LoaderForm(LoaderProgram program, AbortWords words) { this->setProgram(std::move(program), std::move(words)); }

    void Form_QueryUnload(int& Cancel, int UnloadMode) override
    {
        if (UnloadMode == forms::vbFormControlMenu)
            Cancel = 1;
    }
    void Form_Unload(int& /*Cancel*/) override { this->releaseAtUnload(); }
    void unloadWindow() override { forms::Form<Window, LoaderDialog>::Unload(); }
};

} // namespace loader
