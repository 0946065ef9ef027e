#pragma once
// The panel loader: the modal window that puts firmware, program, memory card and FPGA images
// into the MT640 and MT560 panels through their serial boot mode. Like the controller loader it
// runs everything from loading, but it may follow the first image with a second one at the
// external flash and a third (the FPGA image), writes no image header, adds no transmission
// delay and changes no shared state.
#include "platform/comm/bootprotocol.h"
#include "platform/comm/mscomm.h"
#include "platform/forms/form.h"
#include "platform/smrx/smrx.h"

#include <QDialog>
#include <QFile>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// What the panel loader sends for a DownloadMode: the kernel, then up to three images in order,
// each from its start address.
struct PanelTransfer {
    QString image;
    uint32_t start = 0;
};
struct PanelModeFiles {
    QString kernel;
    std::vector<PanelTransfer> transfers;
};
// Modes 0 and 10 for any model, 7 to 9 for the MT640 and the MT560; false otherwise.
bool panelModeFiles(int mode, const QString& plcType, PanelModeFiles& out);

class FormLoadH8S2134AF_1AD : public forms::Form<FormLoadH8S2134AF_1AD, QDialog> {
    Q_OBJECT
public:
    // The waits above the 100 ms of a synchronisation try; tests shorten them.
    struct Timing {
        comm::BootTimes boot = panelTimes();
        int closeMs = 11000;
        static comm::BootTimes panelTimes()
        {
            comm::BootTimes t;
            t.eraseAnswerMs = 200;
            return t;
        }
    };
    static Timing& timing();

    FormLoadH8S2134AF_1AD();
    ~FormLoadH8S2134AF_1AD() override;

    // "Fine" in Italian, "End" in the other languages; both stop the transfer.
    static QString abortWord();

    void Form_Load() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;
    void reject() override;

    void Command1_Click();
    void TimerStart_Timer();
    void Timeresci_Timer();

    // The two halves of TimerStart_Timer, for tests that look in between.
    void StartTransfer();
    void WaitForEndAndUnload();

    bool BootSync();
    bool KernelUpload();
    int16_t SendImage();
    // The second image (flag false) or the FPGA image (flag true).
    int16_t SendSecondImage(bool& flag);
    bool IsAborted();

    bool isOpen = false;

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer* TimerStart = nullptr;
    QTimer* Timeresci = nullptr;
    comm::MSComm Com;
    smrx::SMRX SMRX;

    bool succeeded() const { return succeeded_; }
    comm::BootOutcome lastOutcome() const { return lastOutcome_; }
    bool file1Open() const { return file1_.isOpen(); }
    const comm::BootLoaderProtocol* protocol() const { return protocol_.get(); }
    // Every status text shown since loading, in order.
    const std::vector<QString>& statusTexts() const { return statusTexts_; }
    // Called right before each image transfer starts (its index from 0); tests press the
    // button from here.
    std::function<void(int)> onTransferStart;

private:
    void setStatus(const QString& text);
    bool openFile1(const QString& name, QByteArray& bytes);
    void closeFile1();
    bool filesUsable();
    bool finishPhase(const comm::BootResult& r);
    bool portFailed();
    int16_t sendTransfer(int index);
    comm::BootPolicy policy();
    void applySpeed();

    QFile file1_;
    PanelModeFiles files_;
    std::unique_ptr<comm::BootLoaderProtocol> protocol_;
    bool succeeded_ = false;
    comm::BootOutcome lastOutcome_ = comm::BootOutcome::Ok;
    std::vector<QString> statusTexts_;
};
