#pragma once
// What one test program's monitor window takes from its model: registers, the poll cycle as an
// ordered list of steps, the failure policy, the tick, the window's frames, texts and ranges.
// The monitor window's code is the same for every model; testtools/models/<model>.cpp fills one
// of these tables.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace testtools {

// The kinds of step a poll cycle is made of; each model orders the ones it uses.
enum class StepKind {
    ReadAnalogInputs,      // `count` words into AnalogValues(1..count)
    ReadAuxValues,         // first word: cold-junction temperature in tenths of a degree
    InputTypes,            // read into the type lists on the first cycle, else written from them
    ReadDigitalInputs,     // first word kept for the input lamps
    ReadDigitalOutputs,    // the outputs as the controller has them
    ReadEncoders,          // both encoders' four words, in one request, or in one per encoder when
                           // count is 2; shown as the model's encodersAsNumbers says
    FirstCycleMask,        // first cycle only: ends it, writes the test-input mask, asks for the command word
    CommandWord,           // when ModeChanged: the model's command word for the test-input mode
    ChangedMask,           // when MaskChanged: the test-input mask
    RefreshDisplays,       // cold junction, analog inputs with their extremes, input and output lamps
    Outputs,               // when OutputChanged: OutputWord
    ReadOutputZeros,       // OutputScale(n).Zero
    ReadOutputGains,       // OutputScale(n).Gain
    ReadOutputRaws,        // OutputScale(n).Raw
    AnalogOutputs,         // per output: a new entry written to first + n - 1, else its read-back shown
    ReadDiagnosticWord,    // DiagnosticWord, then the diagnostic lamps
    ReadTrValues,          // TR1 and TR2 into their boxes and gauges
    CommandWordReadBack,   // when ModeChanged: the controller's command word read, its test bits set, written
    ReadOutputPoints,      // count / 3 outputs: every zero, then every gain, then every raw value
    ReadFirmwareVersion,   // the firmware version into its box, every cycle
    EndUnlessCommunicating, // the cycle ends here once the user has stopped the link
    ForcingMasks,          // first cycle, or a forcing box changed: the pairs of forcing masks
};

struct PollStep {
    StepKind kind;
    int32_t first = 0; // first register; none for RefreshDisplays
    int16_t count = 0; // words of one request
};

// What a failed request does to the cycle.
struct FailurePolicy {
    bool failedReadEndsCycle = true;
    bool failedWriteEndsCycle = false;
    // The input types' write ends no cycle, whatever the other writes do.
    bool typeWriteIgnored = false;
    // An analog output whose write failed stays pending and is written again next cycle.
    bool failedOutputWriteStaysPending = false;
    // The command word goes out only as read with the mode's bits changed; else a failed read
    // gives the word built from zero, RUN on.
    bool failedCommandReadSkipsWrite = false;
};

struct AnalogOutput {
    QString label;  // beside its box, e.g. "AQ1 0-10V"
    QString prompt; // of the entry box
    QString title;
    int32_t limit = 0; // highest entry, hundredths of a volt
    // Highest read-back shown; nullopt: no upper bound.
    std::optional<int32_t> readbackLimit;
};

struct MonitorModel {
    QString programTitle; // "TestMT560"
    int versionMajor = 0;
    int versionMinor = 0;

    int16_t defaultBaudIndex = 4;
    QStringList analogInputTypes; // index = type code
    int32_t firmwareVersionRegister = 1;
    int16_t maskWords = 1;            // words of the test-input mask
    int16_t commandWordTestInputs = 0; // the command word while test inputs are enabled
    int16_t commandWordNormal = 0;

    std::vector<PollStep> cycle;
    FailurePolicy failurePolicy;
    int tickIntervalMs = 100;

    // Frames of the window.
    bool minMaxDisplay = true;     // "Max", "Min", "Var." rows and the "RESET" buttons
    bool encoderFrameEnabled = true;
    QString encoder1Label;
    QString encoder2Label;
    QString addressFrameCaption;   // "MT560 address"

    std::array<AnalogOutput, 4> analogOutputs;
    std::array<QString, 16> diagnosticCaptions;

    // Options of the later programs; the defaults keep the first program's window.
    // A type list of each input's own; an empty one takes analogInputTypes.
    std::array<QStringList, 4> channelInputTypes;
    // The encoders as signed 32-bit numbers, high word first; else "-".
    bool encodersAsNumbers = false;
    // The analog outputs the window has, from AQ1 on, and the caption of their frame.
    int analogOutputCount = 4;
    QString analogOutputFrameCaption = QStringLiteral("Analog outputs");
    // The cold-junction box with its label.
    bool coldJunctionBox = true;
    // The digital input frame wider than laid out by this many twips, its test-input button at
    // its right end.
    int inputFrameExtraWidth = 0;
    bool testInputButtonAtRight = false;
    int16_t inputCount = 16; // 20: I17 to I20 from bits 0 to 3 of the second input word
    QString inputsFrameCaption = QStringLiteral("Digital inputs I1..I16");
    QString enableTestCaption = QStringLiteral("ENABLE TEST INPUT");
    QString disableTestCaption = QStringLiteral("DISABLE TEST INPUT");
    bool trGauges = false;             // TR1 and TR2 with their gauges
    QStringList analogInputCaptions;   // over the four value boxes; empty: "AI1" to "AI4"
    // The program's own RTU master over the serial control instead of the Modbus control: no
    // communication lamp but the request and reply traces, the port opened by the start and
    // closed by the tick after the stop, a one-shot tick.
    bool rtuLink = false;
    // Forcing rows in place of the test inputs and the output boxes: each input and output can
    // be forced to 1 or to 0 through four masks written to these registers (inputs off, inputs
    // on, outputs off, outputs on).
    bool forcing = false;
    std::array<int32_t, 4> forcingRegisters{};
    // The analog output entry that stands for the full scale of the output's points.
    int32_t analogOutputFullScale = 1000;
    // The type lists take typed text. Text typed over the entry, or a type of -1 read from the
    // controller, leaves no entry chosen, and -1 is what the cycle writes back.
    bool editableTypeLists = false;
};

} // namespace testtools
