#pragma once
// A controller on the far side of a pseudo-terminal: it answers Modbus RTU requests at its
// slave address and at 255 with the register map of one model, runs the processor's serial
// boot mode (synchronisation, kernel upload, acknowledged 133-byte frames) and keeps the
// memory written by the frames in a file. Faults can be injected, and bytes can be paced at
// the line rate so that transfer times are those of a real line.
#include "platform/smrx/accesscodes.h"
#include "tools/ctlsim/calibration.h"
#include "tools/ctlsim/models.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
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
};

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
    int bootEntries = 0;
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

    uint16_t reg(int r) const;
    void setReg(int r, uint16_t v);
    void setFaults(const Faults& f);
    Faults faults() const;
    Stats stats() const;
    Mode mode() const;
    QByteArray memory() const;
    // The expansion image: a transfer from 0 that follows one from 0x20000 after the same kernel.
    QByteArray expansionMemory() const;
    QByteArray kernel() const;
    std::vector<TransferRecord> transfers() const;
    // Modbus frames as they came off the line, whatever their address or CRC, oldest first
    // (the latest kRequestLogSize of them).
    std::vector<QByteArray> requestLog() const;
    static constexpr std::size_t kRequestLogSize = 1000;
    int lineRate() const; // the speed used for pacing now (0: none)
    void flushMemory();

private:
    using Clock = std::chrono::steady_clock;
    void run();
    void onInput(const QByteArray& data, Clock::time_point now);
    void onSilence(Clock::time_point now);
    void handleModbus(Clock::time_point now, bool gapSeen);
    void answerRequest(const QByteArray& frame, Clock::time_point arrived);
    void handleBootByte(uint8_t b, Clock::time_point arrived);
    void handleFrames(Clock::time_point arrived);
    void enterBoot();
    void leaveBoot();
    void closeTransfer();
    void send(const QByteArray& bytes, Clock::time_point earliest);
    int paceRate() const;
    uint16_t readReg(int r) const;
    bool writeReg(int r, uint16_t v);
    void writeMemoryFileLocked();

    Config cfg_;
    Calibration calibration_;
    mutable std::mutex mutex_;
    std::vector<uint16_t> regs_;
    std::vector<bool> clockSet_;
    Faults faults_;
    Stats stats_;
    std::deque<QByteArray> requestLog_;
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

    QByteArray in_;
    Clock::time_point firstByteAt_{};
    Clock::time_point lastByteAt_{};
    Clock::time_point lastTrafficAt_{};

    int masterFd_ = -1;
    int slaveFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    QString slavePath_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

// CRC-16/MODBUS as the controllers compute it.
uint16_t modbusCrc(const QByteArray& bytes);
// Check value of a boot-mode frame: the byte sum of address and data, masked.
uint16_t frameCheck(const QByteArray& frame);

} // namespace ctlsim
