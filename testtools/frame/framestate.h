#pragma once
// The program state of a test program's monitor window: the serial set-up, the communication
// flags, what the operator asked for and what the last poll cycle read. One program-wide
// instance; tests start from a fresh one.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace testtools {

// Calibration points and raw value of one analog output.
struct OutputPoints {
    int32_t Zero = 0;
    int32_t Gain = 0;
    int32_t Raw = 0;
};

struct FrameState {
    // The program's command line without its own path.
    QString CommandLine;
    QStringList CommandArgs = QStringList(QString()); // entry 0 holds nothing

    int16_t PortNumber = 0;
    int16_t BaudIndex = 0;
    int16_t Communicating = 0;
    int16_t FirstCycle = 0;
    int16_t StopCalibration = 0;

    // Operator commands, written by the next cycle.
    int16_t TestInputsEnabled = 0;
    int16_t ModeChanged = 0;
    int32_t TestInputMask = 0;
    int32_t TestInputMask2 = 0;
    int16_t MaskChanged = 0;
    int32_t OutputWord = 0;
    int16_t OutputChanged = 0;
    std::array<int32_t, 5> DacValue{};   // 1..4, hundredths of a volt
    std::array<int16_t, 5> DacChanged{}; // 1..4

    // What the cycle read.
    std::array<int32_t, 5> AnalogValues{}; // 1..4
    int32_t ColdJunction = 0;
    int32_t InputWord = 0;
    int32_t OutputReadback = 0;
    int32_t DiagnosticWord = 0;
    std::array<OutputPoints, 5> OutputScale{}; // 1..4
    std::array<int32_t, 5> AnalogMin{};
    std::array<int32_t, 5> AnalogMax{};
    std::array<int32_t, 5> AnalogDeviation{};

    // Calibration: the access code while calibrating (0 otherwise), the point selected, the
    // command and the sum of step clicks the next calibration tick sends, and the status words
    // the last tick read, in the order of the variant's status registers.
    int32_t AccessCode = 0;
    int32_t CalibrationType = 0;
    int32_t CalibrationAction = 0;
    int32_t PendingSteps = 0;
    std::vector<int32_t> CalibrationStatusWords;

    // The window's position in twips at the previous tick. Wider than the 16 bits of old, so a
    // window far onto a second screen is still remembered and polled.
    int32_t LastLeft = 0;
    int32_t LastTop = 0;

    // The second input word (I17 to I20 in bits 0 to 3) and TR1, TR2 (1, 2).
    int32_t InputWord2 = 0;
    std::array<int32_t, 3> TrValues{};

    // Forcing masks: bit k stands for input or output k + 1. They keep their values across a
    // stop and a new start; a pending pair is written once by the next cycle.
    int32_t ForceInputsOff = 0;
    int32_t ForceInputsOn = 0;
    int32_t ForceOutputsOff = 0;
    int32_t ForceOutputsOn = 0;
    int16_t InputForcingPending = 0;
    int16_t OutputForcingPending = 0;
};

FrameState& frameState();

} // namespace testtools
