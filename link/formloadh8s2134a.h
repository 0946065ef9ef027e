#pragma once
// The controller loader: the modal window that puts a boot loader, firmware, program or memory
// image into a controller through its serial boot mode. Loading it starts everything; it shows
// the phases and their result, closes the port and unloads itself, after a success by its close
// timer, after a failure or a stop when the user presses its button.
#include "platform/comm/bootprotocol.h"
#include "platform/comm/memorymap.h"
#include "platform/loader/loaderwindow.h"
#include "platform/smrx/smrx.h"

#include <QString>
#include <cstdint>
#include <vector>

// What the window sends for a DownloadMode: the headers written first on the image copy, the
// kernel and the image, both in Vostek/Comm.
struct LoaderModeFiles {
    std::vector<int16_t> headerKinds; // region kinds, in order; empty: none written
    QString kernel;
    QString image;
    memorymap::Role role = memorymap::Role::BootLoader; // what the image must be to be sent
};
// Modes 0 to 6; false for any other.
bool loaderModeFiles(int mode, LoaderModeFiles& out);

class FormLoadH8S2134A : public loader::LoaderForm<FormLoadH8S2134A> {
    Q_OBJECT
public:
    // The waits of the transfer, in one place so that tests may shorten them; the program keeps
    // these values.
    struct Timing {
        comm::BootTimes boot;
        int syncAnswerMs = comm::BootPolicy{}.syncAnswerMs; // each synchronisation try
        int closeMs = 3000;
        int closeLongMs = 5000; // KR480x1, QKR303, KR480x2 and KR310
    };
    static Timing& timing();

    // The abort word the button writes into the status line.
    static const QString& abortWord();

    FormLoadH8S2134A();
    ~FormLoadH8S2134A() override;

    void Form_Load() override;

    // The image headers and the three phases.
    void StartTransfer() override;

    bool BootSync();
    bool KernelUpload();
    int16_t SendImage(); // -1 when every frame was acknowledged
    static void DelayLoop(const int32_t& n);

    int32_t RITARDOTRASMISSIONE = 0;

    smrx::SMRX SMRX_2134;

    // Every progress value the synchronisation's failed tries showed, in order.
    const std::vector<int>& syncProgress() const { return syncProgress_; }

protected:
    void showProgress(int value, int max) override;
    comm::BootPolicy policy() override;

private:
    QString sentFiles() const;
    // The memory the image goes to: the layout of the mode, or for the firmware and the memory
    // image the one the model folder links with first.
    std::vector<memorymap::MemoryMap> imageMemory(int mode) const;
    // The image against its memory; false (and the refusal on show) when it does not fit.
    bool imageFits(const QByteArray& image, memorymap::Verdict& verdict);

    LoaderModeFiles files_;
    int syncPhase_ = 0; // 1 while BootSync reports progress
    std::vector<int> syncProgress_;
};
