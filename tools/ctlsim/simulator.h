#pragma once
// A controller on the far side of a pseudo-terminal: it answers Modbus RTU requests at its
// slave address and at 255 with the register map of one model, runs the processor's serial
// boot mode (synchronisation, kernel upload, acknowledged 133-byte frames) and keeps the
// memory written by the frames in a file. It logs what it received and answered; faults can
// be injected and switched at run time, registers can move by themselves, and bytes can be
// paced at the line rate both ways so that transfer times are those of a real line.
#include "platform/smrx/accesscodes.h"
#include "tools/ctlsim/calibration.h"
#include "tools/ctlsim/models.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ctlsim {

// Counters of faults still to inject; -1 = on every occasion, 0 = off.
struct Faults {
    int silence = 0;          // Modbus requests left unanswered
    int corruptCrc = 0;       // replies sent with a broken CRC
    int wrongSlave = 0;       // replies sent with another slave address
    int wrongFunction = 0;    // replies sent with another function code (and a good CRC)
    int shortReplies = 0;     // replies sent without their last byte
    int longReplies = 0;      // replies followed by two more bytes
    int exceptionCount = 0;   // requests answered with exceptionCode
    uint8_t exceptionCode = 4;
    std::map<int, uint8_t> registerExceptions; // register -> exception code for requests touching it
    int ignoreSync = 0;       // boot-mode 0x00 bytes left unanswered
    int oddSyncAnswers = 0;   // boot-mode 0x00 bytes answered with oddSyncAnswer instead of 0x00
    QByteArray oddSyncAnswer = QByteArray(2, '\0'); // e.g. two bytes, or one other byte
    int ignoreErase = 0;      // 0x55 bytes left unanswered (the boot mode stays synchronising)
    bool refuseErase = false; // answer 0x55 with a byte other than 0xAA
    int badLengthEchoes = 0;  // kernel length bytes echoed as another value
    bool refuseKernel = false; // end the kernel upload with a byte other than 0xAA
    int withholdAcks = 0;     // frames left unacknowledged (the master sends them again)
    int lateAcks = 0;         // frames acknowledged only lateAckMs after they arrived
    int lateAckMs = 1200;
    int refuseFrameNumber = -1; // the n-th frame received (from 0) is refused
    // The n-th frame received (from 0; -1 = off) is stored, and its acknowledgement reaches the
    // master garbled (0x33 for 0x0F), as on a noisy line.
    int garbleAckFrame = -1;
    // Numbered from 0 like refuseFrameNumber; -1 = off. A controller that falls silent answers
    // nothing until it restarts bootIdleRestartMs later, back in its main program.
    int silentFromKernelByte = -1; // silent from this kernel byte (after the length) on
    // Silent as the n-th block arrives: a frame sent again after a late answer is the block
    // it repeats, so a loaded master's resends do not move the block the controller stops at.
    int silentFromFrame = -1;
    // The n-th frame's answer is held back and goes out only when the next frame arrives (the
    // master's resend), ahead of that frame's own answer, which follows kStaleAckGapMs later.
    int staleAckFrame = -1;
    // The n-th Modbus request received (from 0; -1 = off) is not answered: the simulator hangs up
    // its side of the line then, as a cable pulled out, so whatever the master sends after the
    // cut never arrives (compare the master's own count of requests with the log).
    int hangUpAtRequest = -1;
    // The n-th Modbus request received (from 0; -1 = off) is answered, and then the port's name
    // goes: the line stays up for the master that has it open, but the port can no longer be
    // opened, as an adapter pulled out between two requests.
    int vanishAfterRequest = -1;
    // The n-th Modbus request received (from 0; -1 = off) is carried out (a write is stored) and
    // left unanswered, and so is every request after it, as a controller whose reply is lost and
    // that then falls silent; with hangUpAfterCarryOut it hangs up its side of the line instead.
    int silentAfterRequest = -1;
    bool hangUpAfterCarryOut = false;
    // The n-th frame received (from 0; -1 = off) is stored and left unanswered, and the simulator
    // hangs up its side of the line: a cable pulled out while the frame's answer was due.
    int hangUpAfterFrame = -1;
};

inline constexpr int kStaleAckGapMs = 100;

struct Config {
    ModelInfo model = genericModel(2);
    int slave = 1;              // its RS485 address; 255 is always answered as well
    int lineSpeed = 0;          // Modbus is understood only at this speed (0: at any); the boot
                                // mode finds the speed of the 0x00 bytes by itself
    bool bootSoftware = false;  // only the boot software runs (register 0 has bit 15 set)
    int firmwareVersion = 100;
    int bootVersion = 4;
    int protocols[3] = {1, 0, 0};
    int deviceInfo = 0;
    bool fastCable = false;
    bool expansion = false;
    QString programName;        // as the build stores it, e.g. ".lxpPlant 1A2B"
    int16_t accessCode = smrx::kDefaultCalibrationAccessCode; // calibration access code it accepts
    AnalogInputs analogInputs = AnalogInputs::Bits16; // of the models that come with either
    int paceBaud = 0;           // 0: no pacing; -1: the speed the port is set to; else that speed
    QString memoryFile;         // where the written memory is kept (the expansion image in the
                                // same name + ".exp"); empty: memory only
    std::vector<std::pair<int, int>> presets; // register values set at start
    Faults faults;
    int bootIdleRestartMs = 2500; // silence after a transfer that ends the boot mode
    bool clockTicks = false;      // the clock registers run on, once a second, from the values
                                  // last written (else they keep what was written)
    // Further controllers on the same RS485 line, each at its own slave address with its own
    // model and registers; the line (pacing, boot mode, log) is this one's. On a line of several
    // a request to 255 reaches the controllers whose slave-select register (9) holds 1, as the
    // detection leaves the one it addressed; two of them answering at once garble the line.
    std::vector<Config> neighbours;
};

enum class Mode { Modbus, BootSync, KernelLength, Kernel, Frames };

// One run of frames from a start address, and what its image header says.
struct TransferRecord {
    uint32_t start = 0;
    uint32_t bytes = 0;   // 128 per accepted frame
    int frames = 0;
    enum Header { NotChecked, Valid, Invalid, TooShort } header = NotChecked;
    int regions = 0;      // regions whose header was valid
    bool expansion = false; // the expansion (FPGA) image: kept apart, carries no header
};

struct Stats {
    int requests = 0;     // well-formed Modbus requests addressed to this controller
    int wrongSpeedRequests = 0; // requests sent at another speed than the controller's
    int replies = 0;
    int broadcasts = 0;
    int badCrcRequests = 0;
    int syncAnswers = 0;
    int kernelBytes = 0;
    int framesAccepted = 0;
    int framesRepeated = 0;
    int framesRefused = 0;
    int acksWithheld = 0;
    int acksLate = 0;
    int acksStale = 0;
    int bootEntries = 0;
    int silences = 0;     // times the controller fell silent in the boot mode
};

// One entry of the request log: a Modbus request as it came off the line with the answer or
// fault given, or one phase of the boot mode (synchronisation, kernel, a transfer).
struct LogEntry {
    enum class Kind { Modbus, Sync, Kernel, Transfer };
    enum class Answer {
        Reply,      // answered (reply holds what went out, faults included)
        Exception,  // answered with exception `exception`
        Broadcast,  // slave 0: carried out, never answered
        OtherSlave, // another controller's request: ignored
        BadFrame,   // bad CRC or cut short: dropped
        WrongSpeed, // sent at another speed than the controller's: not understood
        Silence,    // left unanswered by a fault
    };
    Kind kind = Kind::Modbus;
    std::chrono::steady_clock::time_point at; // when its last byte had come over the line
    int lineSpeed = 0;    // bit/s the port was set to; for a phase, when the phase began
    QByteArray frame;     // Modbus: the request's bytes
    int slave = -1;
    int function = -1;
    int first = -1;       // Modbus: first register; Transfer: start address
    int count = 0;        // Modbus: registers; Kernel: bytes received; Transfer: frames accepted
    std::vector<uint16_t> values; // values written
    Answer answer = Answer::Reply;
    int exception = 0;
    QByteArray reply;     // what went out in answer (boot phases: the closing answer byte)
    QStringList faults;   // the faults that acted on it, named as their options
};

// When the answer to a frame of the boot mode's transfers had gone out over the line: frames are
// numbered from 0 as Faults::refuseFrameNumber, since the kernel last came in.
struct FrameAnswer {
    int frame = -1;
    std::chrono::steady_clock::time_point wentOut;
};

class Simulator {
public:
    explicit Simulator(Config config);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens the pseudo-terminal and starts answering; false with a message on failure.
    bool start(QString* error = nullptr);
    void stop(); // also writes the memory file
    QString slavePath() const { return slavePath_; }
    // The terminal under a name no later terminal takes, for the serial layers to open; gone once
    // the simulator stops. The system hands a freed terminal number to the next one at once: by
    // the number, a client could reach another simulator after this one stopped, and a client
    // that closes its port after the simulator stopped frees the number a moment before it
    // removes its lock file (named after the path it opened), so another simulator's client would
    // find its new terminal locked. The terminal's own path when the name could not be made.
    QString portPath() const { return portPath_.isEmpty() ? slavePath_ : portPath_; }

    uint16_t reg(int r) const;
    void setReg(int r, uint16_t v);
    void setFaults(const Faults& f);
    // Changes the faults in force in one step with the counters the line is using up.
    void changeFaults(const std::function<void(Faults&)>& change);
    Faults faults() const;
    Stats stats() const;
    Mode mode() const;
    QByteArray memory() const;
    // The expansion image: a transfer from 0 that follows one from 0x20000 after the same kernel.
    QByteArray expansionMemory() const;
    QByteArray kernel() const;
    std::vector<TransferRecord> transfers() const;
    // Every request received and boot phase, oldest first (the latest kRequestLogSize).
    std::vector<LogEntry> log() const;
    void clearLog();
    // The answers to the frames, oldest first; a frame left unanswered has none. A master that
    // sends a frame again because its answer went out later than it waited does so by the
    // simulator's doing, a loaded machine having kept its thread from a core.
    std::vector<FrameAnswer> frameAnswers() const;
    // The Modbus frames of the log as they came off the line, whatever their address or CRC.
    std::vector<QByteArray> requestLog() const;
    static constexpr std::size_t kRequestLogSize = 10000;
    // When the simulator was made: the origin of the log's times.
    std::chrono::steady_clock::time_point createdAt() const { return createdAt_; }
    // Moves register reg from `from` to `to` by `step` every `ms` milliseconds, then leaves it
    // at `to`; a write to the register, or another ramp on it, ends it. Values are 16-bit, given
    // signed or unsigned. False with a message when the arguments make no ramp.
    bool ramp(int reg, int from, int to, int step, int ms, QString* error = nullptr);
    int lineRate() const; // the speed used for pacing now (0: none)
    // The i-th controller of Config::neighbours, for its registers and statistics.
    Simulator& neighbour(std::size_t i) { return *neighbours_.at(i); }
    void flushMemory();

private:
    using Clock = std::chrono::steady_clock;
    void run();
    void onInput(const QByteArray& data, Clock::time_point now);
    void onSilence(Clock::time_point now);
    void handleModbus(bool gapSeen);
    void takeLoneByte();
    static bool wellFormed(const QByteArray& frame);
    bool takeRequest(const QByteArray& frame, Clock::time_point arrived, bool good);
    // Carries the request out in the controllers of the line it addresses and, with sendReply,
    // answers it.
    void answerRequest(const QByteArray& frame, Clock::time_point arrived, LogEntry& entry, bool sendReply = true);
    // What this controller does with a request addressed to it: the reply it gives, none for a
    // broadcast or a request it leaves unanswered.
    std::optional<QByteArray> carryOut(const QByteArray& frame, LogEntry& entry);
    bool hears(uint8_t address, bool sharedLine) const;
    void handleBootByte(uint8_t b, Clock::time_point arrived);
    void handleFrames();
    void answerFrame(uint8_t answer, Clock::time_point arrived, int number);
    void fallSilent(Clock::time_point now);
    bool silent(Clock::time_point now) const { return silentUntil_ > now; }
    void enterBoot();
    void leaveBoot();
    void closeTransfer();
    // The program name registers, as the controller reports the name of the program it runs.
    void setProgramName(const QByteArray& text);
    // frame: the boot frame the bytes answer, if they do.
    void send(const QByteArray& bytes, Clock::time_point earliest, int frame = -1);
    // Adds to framesAnswered the frames whose answers the bytes taken end.
    QByteArray takeDueBytes(Clock::time_point now, std::vector<int>& framesAnswered);
    Clock::time_point nextDue() const;
    int paceRate() const;
    Clock::duration charTime() const;
    Clock::duration frameGap() const;
    Clock::time_point byteDoneAt(qsizetype index) const;
    uint16_t readReg(int r) const;
    void storeReg(int r, uint16_t v); // a write from the line
    bool writeReg(int r, uint16_t v);
    std::optional<uint16_t> liveValue(int r, Clock::time_point now) const;
    void endRamps(Clock::time_point now);
    // Hands the memory to the file writer; the line thread never waits for a disk.
    void writeMemoryFileLocked();
    void writeFiles();
    void waitForFiles(); // until what was handed over is written; without mutex_
    void makePortName();
    void removePortName();
    LogEntry& addLog(LogEntry entry);
    LogEntry& beginPhase(LogEntry::Kind kind, Clock::time_point at);
    LogEntry* phaseLog();
    void notePhaseFault(const char* fault);
    void feedBootBytes();

    Config cfg_;
    std::vector<std::unique_ptr<Simulator>> neighbours_; // never started: this one's line serves them
    Calibration calibration_;
    mutable std::mutex mutex_;
    std::vector<uint16_t> regs_;
    std::vector<bool> clockSet_;
    Faults faults_;
    Stats stats_;
    std::deque<LogEntry> log_;
    const Clock::time_point createdAt_ = Clock::now();
    Mode mode_ = Mode::Modbus;
    QByteArray memory_;
    QByteArray expansion_;
    bool externalSeen_ = false; // a transfer from 0x20000 ran since the kernel started
    bool memoryDirty_ = false;
    QByteArray kernel_;
    int kernelLength_ = 0;
    int lengthBytes_ = 0;
    std::vector<TransferRecord> transfers_;
    bool transferOpen_ = false;
    uint32_t nextAddress_ = 0;
    uint32_t lastAddress_ = 0;
    int framesSeen_ = 0;
    int blocksSeen_ = 0;       // frames less those that repeat the one before them
    QByteArray lastFrameHeard_;
    int kernelSpeed_ = 0;
    std::optional<uint8_t> heldAnswer_; // a frame answer held back by the stale-ack fault
    int heldAnswerFrame_ = -1;          // and the frame it answers
    std::vector<FrameAnswer> frameAnswers_;
    std::optional<LogEntry::Kind> openPhase_; // the boot phase the log's last entry stands for
    Clock::time_point silentUntil_{};

    struct Ramp {
        int from, to, step;
        Clock::duration every;
        Clock::time_point start;
        int valueAt(Clock::time_point now) const;
    };
    std::map<int, Ramp> ramps_;
    std::array<uint16_t, 7> clockWritten_{}; // the clock as last written, when it ticks
    Clock::time_point clockWrittenAt_{};

    QByteArray in_;
    Clock::time_point inLineFreeAt_{}; // when the last byte received had come over the line
    Clock::time_point lastByteAt_{};
    Clock::time_point lastTrafficAt_{};

    struct Outgoing {
        QByteArray bytes;
        Clock::time_point earliest;
        qsizetype sent = 0;
        int frame = -1;
    };
    std::deque<Outgoing> out_;
    Clock::time_point outLineFreeAt_{}; // when the last byte sent has come over the line

    int masterFd_ = -1;
    int modbusFrames_ = 0;  // Modbus requests received, for the faults that act on the n-th
    bool hangUpNow_ = false;
    int slaveFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    QString slavePath_;
    std::unique_ptr<QTemporaryDir> portDir_;
    QString portPath_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};

    // The memory file's own writer.
    std::mutex fileMutex_;
    std::condition_variable fileWake_;
    QByteArray fileMemory_;
    QByteArray fileExpansion_;
    uint64_t fileQueued_ = 0;
    uint64_t fileWritten_ = 0;
    bool fileStop_ = false;
    std::thread fileThread_;
};

// The seven clock registers (second, minute, hour, day, month, year mod 100, weekday 1..7)
// moved on by some seconds as the controller's clock runs: calendar months, leap years, the
// year wrapping after 99 and the weekday after 7.
std::array<uint16_t, 7> advanceClock(std::array<uint16_t, 7> clock, int64_t seconds);

// CRC-16/MODBUS as the controllers compute it.
uint16_t modbusCrc(const QByteArray& bytes);
// Check value of a boot-mode frame: the byte sum of address and data, masked.
uint16_t frameCheck(const QByteArray& frame);

} // namespace ctlsim
