#pragma once
// The panel loader: the modal window that puts firmware, program, memory card and FPGA images
// into the MT640 and MT560 panels through their serial boot mode. Like the controller loader it
// runs everything from loading, but it may follow the first image with a second one at the
// external flash and a third (the FPGA image), writes no image header, adds no transmission
// delay and changes no shared state.
#include "platform/comm/bootprotocol.h"
#include "platform/comm/memorymap.h"
#include "platform/loader/loaderwindow.h"
#include "platform/smrx/smrx.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// What the panel loader sends for a DownloadMode: the kernel, then up to three images in order,
// each from its start address.
struct PanelTransfer {
    QString image;
    uint32_t start = 0;
    memorymap::Role role = memorymap::Role::Program; // what the image must be to be sent
};
struct PanelModeFiles {
    QString kernel;
    std::vector<PanelTransfer> transfers;
};
// Modes 0 and 10 for any model, 7 to 9 for the MT640 and the MT560; false otherwise.
bool panelModeFiles(int mode, const QString& plcType, PanelModeFiles& out);

class FormLoadH8S2134AF_1AD : public loader::LoaderForm<FormLoadH8S2134AF_1AD> {
    Q_OBJECT
public:
    // The waits of the transfer; tests shorten them.
    struct Timing {
        comm::BootTimes boot = panelTimes();
        int syncAnswerMs = comm::BootPolicy{}.syncAnswerMs; // each synchronisation try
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
    // Also gives the main window its pointer back.
    void Timeresci_Timer() override;

    // The phases and the transfers of the mode.
    void StartTransfer() override;

    bool BootSync();
    bool KernelUpload();
    int16_t SendImage();
    // The second image (flag false) or the FPGA image (flag true).
    int16_t SendSecondImage(bool& flag);

    smrx::SMRX SMRX;

    // Every status text shown since loading, in order.
    const std::vector<QString>& statusTexts() const { return statusTexts_; }
    // Called right before each image transfer starts (its index from 0); tests press the
    // button from here.
    std::function<void(int)> onTransferStart;

protected:
    void showStatus(const QString& text) override;
    comm::BootPolicy policy() override;

private:
    int16_t sendTransfer(int index);
    // An image against the model's memory; false (and the refusal on show) when it does not fit.
    // A later transfer's empty image has nothing to write and fits.
    bool imageFits(int index, const QByteArray& image, memorymap::Verdict& verdict);

    PanelModeFiles files_;
    std::vector<QString> statusTexts_;
};
