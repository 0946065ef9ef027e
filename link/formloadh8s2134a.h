#pragma once
// The controller loader: the modal window that puts a boot loader, firmware, program or memory
// image into a controller through its serial boot mode. Loading it starts everything; it shows
// the phases and their result, closes the port and unloads itself, after a success by its close
// timer, after a failure or a stop when the user presses its button.
#include "platform/comm/bootprotocol.h"
#include "platform/comm/mscomm.h"
#include "platform/forms/form.h"
#include "platform/smrx/smrx.h"

#include <QDialog>
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// What the window sends for a DownloadMode: the headers written first on the image copy, the
// kernel and the image, both in Vostek/Comm.
struct LoaderModeFiles {
    std::vector<int16_t> headerKinds; // region kinds, in order; empty: none written
    QString kernel;
    QString image;
};
// Modes 0 to 6; false for any other.
bool loaderModeFiles(int mode, LoaderModeFiles& out);

class FormLoadH8S2134A : public forms::Form<FormLoadH8S2134A, QDialog> {
    Q_OBJECT
public:
    // The waits above the 100 ms of a synchronisation try, in one place so that tests may
    // shorten them; the program keeps these values.
    struct Timing {
        comm::BootTimes boot;
        int closeMs = 3000;
        int closeLongMs = 5000; // KR480x1, QKR303, KR480x2 and KR310
    };
    static Timing& timing();

    // The abort word the button writes into the status line.
    static const QString& abortWord();

    FormLoadH8S2134A();
    ~FormLoadH8S2134A() override;

    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;
    void reject() override;

    void Command1_Click();
    // Runs once, 50 ms after loading: the transfer, then waits for the abort word and unloads.
    void TimerStart_Timer();
    void Timeresci_Timer();

    // The two halves of TimerStart_Timer, for tests that look in between: the image headers and
    // the three phases; then the wait for the abort word, the port closed and the unload.
    void StartTransfer();
    void WaitForEndAndUnload();

    bool BootSync();
    bool KernelUpload();
    int16_t SendImage(); // -1 when every frame was acknowledged
    bool IsAborted();
    static void DelayLoop(const int32_t& n);

    // True from loading to unloading.
    bool isOpen = false;
    int32_t RITARDOTRASMISSIONE = 0;

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer* TimerStart = nullptr;
    QTimer* Timeresci = nullptr;
    comm::MSComm Com;
    smrx::SMRX SMRX_2134;

    // What the transfer did, for the caller's tests: success of the whole sequence, the
    // protocol's last outcome, whether file 1 is open now.
    bool succeeded() const { return succeeded_; }
    comm::BootOutcome lastOutcome() const { return lastOutcome_; }
    bool file1Open() const { return file1_.isOpen(); }
    const comm::BootLoaderProtocol* protocol() const { return protocol_.get(); }
    // Every progress value the synchronisation's failed tries showed, in order.
    const std::vector<int>& syncProgress() const { return syncProgress_; }

private:
    QString commFile(const QString& name) const;
    bool openFile1(const QString& name, QByteArray& bytes);
    void closeFile1();
    bool filesUsable();
    // The serial error exit of every phase: message box, status text.
    void portErrorExit();
    bool finishPhase(const comm::BootResult& r);
    void setProgress(int value, int max);
    comm::BootPolicy policy();
    void applySpeed();

    QFile file1_;
    LoaderModeFiles files_;
    std::unique_ptr<comm::BootLoaderProtocol> protocol_;
    bool succeeded_ = false;
    comm::BootOutcome lastOutcome_ = comm::BootOutcome::Ok;
    int syncPhase_ = 0; // 1 while BootSync reports progress
    std::vector<int> syncProgress_;
};
