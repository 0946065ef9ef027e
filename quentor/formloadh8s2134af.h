#pragma once
// The downloader's loader window: opened modally once the controller is found (or by the manual
// upgrade), it runs the whole boot-mode download by itself: synchronisation, the kernel of the
// load mode, then the program image and, by load mode, the external flash and expansion images.
// Everything it needs comes from the shared state; the outcome goes to the main window's result
// field. The window logic is the suite's loader core; this class keeps the downloader's modes,
// kernels, speeds, texts and checks.
#include "platform/comm/bootprotocol.h"
#include "platform/comm/memorymap.h"
#include "platform/loader/loaderwindow.h"
#include "platform/smrx/linesilence.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quentor {

inline constexpr int16_t FastLinkRegister = 7;
inline constexpr uint32_t kExternalFlashStart = memorymap::kPanelProgramStart;
inline constexpr uint32_t kProgramEnd = memorymap::kFirmwareAndProgram;

// What a load mode sends: its kernel, whether the kernel keeps the synchronisation's speed,
// and the images after the program image (the external flash, then the expansion).
struct LoadModeFiles {
    QString kernel;
    bool kernelAtConnectSpeed = false;
    QString externalFlash; // empty: the program image only
    QString expansion;     // empty: no expansion image
};
// Modes 0, 1, 13, 17 and 22; empty for any other value.
std::optional<LoadModeFiles> loadModeFiles(int mode);
// The line settings of the kernel and the images after the synchronisation.
QString transferSettings(int fastCable);

class FormLoadH8S2134AF : public loader::LoaderForm<FormLoadH8S2134AF> {
    Q_OBJECT
public:
    // The boot waits, in one place so that tests may change them; the program keeps these values.
    struct Timing {
        comm::BootTimes boot = quentorTimes();
        int syncAnswerMs = comm::BootPolicy{}.syncAnswerMs; // each synchronisation try
        static comm::BootTimes quentorTimes()
        {
            comm::BootTimes t;
            t.eraseAnswerMs = 200;
            return t;
        }
    };
    static Timing& timing();

    FormLoadH8S2134AF();
    ~FormLoadH8S2134AF() override;

    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void TimerRx_Timer();

    void StartTransfer() override;

    bool SyncBootMode();
    bool SendKernel();
    bool SendProgram();
    bool SendExternalFlash();
    bool SendExpansionFlash();
    // One register of the controller on the open port; empty (and a beep) without a valid reply.
    std::optional<int16_t> LeggiWord(int16_t Numero);

    QTimer* TimerRx = nullptr;

    // Every status text shown since loading, in order.
    const std::vector<QString>& statusTexts() const { return statusTexts_; }
    // Called as each phase starts (0 synchronisation, 1 kernel, 2 program, 3 external flash,
    // 4 expansion); tests press the button from here.
    std::function<void(int phase)> onPhaseStart;

protected:
    void showStatus(const QString& text) override;
    comm::BootPolicy policy() override;

private:
    bool sendImage(const QByteArray& image, uint32_t start, uint32_t end, const QString& name);
    bool imagesUsable();
    void phaseStarts(int phase);

    LoadModeFiles files_;
    QByteArray program_;
    QByteArray externalFlash_;
    QByteArray expansion_;
    std::vector<QString> statusTexts_;
    smrx::LineSilence silence_;
};

} // namespace quentor
