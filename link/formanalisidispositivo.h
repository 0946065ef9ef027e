#pragma once
// The device detection: a hidden window, never shown, whose load finds the controller on the
// serial port (the speed it answers at, its identifier, what it runs, its program name and
// port protocols) and leaves the result in plclink::detection() and the project state. It
// talks through the shared master plclink::CommonSMRX() and leaves its port closed; its timer
// unloads it a second after the detection. A plain load while it is loaded detects nothing, so
// every caller that wants a detection loads it with LoadAfresh().
#include "platform/forms/form.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

class QTimer;
namespace smrx {
class SMRX;
}

class FormAnalisiDispositivo : public forms::Form<FormAnalisiDispositivo, QWidget> {
    Q_OBJECT
public:
    // The waits of the detection in one place, so that tests may shorten the reply wait of a
    // silent speed; the program keeps these values.
    struct Timing {
        int32_t replyTimeoutMs = 300;
        int32_t auxTimeoutMs = 300;
        int quitMs = 1000;
    };
    static Timing& timing();

    // The busy-wait count run before every request: PcRetryDelayMs in delay counts in
    // multi-controller mode, else 0. Kept after the window unloads.
    static int32_t& RITARDOTRASMISSIONE();

    FormAnalisiDispositivo();
    ~FormAnalisiDispositivo() override;

    // True while a detection runs (its requests yield to the event loop).
    static bool Running();
    // Runs a detection for this request: a window still loaded from an earlier one, waiting for
    // its timer, is unloaded first. While a detection runs, its window is returned as it is: the
    // port carries one exchange at a time.
    static FormAnalisiDispositivo& LoadAfresh();

    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void TimerQuit_Timer();

    // The whole run, and its steps.
    void AnalisiDispositivo();
    bool IdentifyDevice();
    void H8S2134x_PrgPrinc();
    void H8S2134A_bootSW();
    void LeggiCavoCollegamento();
    void LeggiProgrammaCaricato();
    void ReadPortProtocols(int16_t identifier, const std::array<int16_t, 3>& indexes);
    void ClearDetection();
    void DispNonPresente();

    // One request each, after the transmission delay; true when the controller answered.
    bool LeggiWord(int16_t slave, int16_t reg, int16_t& value);
    bool ScriviWord(int16_t slave, int16_t reg, int16_t value);
    // No request when count is above 100 or values holds fewer than count elements.
    bool LeggiMultiWord(int16_t slave, int16_t first, int16_t count, int16_t* values, int32_t elements);

    QTimer* TimerQuit = nullptr;

private:
    // The shared master, asked for anew at each use: a report shown meanwhile may drop it.
    static smrx::SMRX& port();
    // Register 0 read at the settings in force, with the reply delay broadcast before it.
    bool answersAtCurrentSpeed();
    // A request's result: false for a failure.
    static bool answered(int16_t result);

    // The port or the line went away under a request of this run (comm::exchange): nothing more
    // is asked, and the user is told so instead of that no controller answers.
    static bool lineLost();
    // The value register 0 gave IdentifyDevice; the protocol indexes of registers 2 to 4.
    int16_t idRegister_ = 0;
    std::array<int16_t, 3> protocolIndexes_{};
};
