#include "tools/ctlsim/simulator.h"

#include "platform/comm/framemask.h"
#include "platform/comm/imageheadermask.h"
#include "platform/vb/record.h"
#include "tools/ctlsim/ptyspeed.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace ctlsim {
namespace {

using namespace std::chrono_literals;

constexpr int kRegisters = 65536;
constexpr int kNameRegister = 11;
constexpr int kNameFirst = 0x8010;
constexpr int kNameCount = 40;
constexpr int kReplyDelayRegister = 12;
constexpr int kCalibrationCommand = 61;
constexpr int kCalibrationAccess = 63;
constexpr int kFrameSize = 133;
constexpr auto kGap = 20ms;           // silence that ends a request of unknown length
constexpr auto kStalePartial = 500ms; // a frame cut short is dropped after this
constexpr auto kFlushAfter = 300ms;

uint8_t byteAt(const QByteArray& b, qsizetype i)
{
    return static_cast<uint8_t>(b[i]);
}

uint16_t be16(const QByteArray& b, qsizetype i)
{
    return static_cast<uint16_t>((byteAt(b, i) << 8) | byteAt(b, i + 1));
}

uint32_t be32(const QByteArray& b, qsizetype i)
{
    return (uint32_t(byteAt(b, i)) << 24) | (uint32_t(byteAt(b, i + 1)) << 16) | (uint32_t(byteAt(b, i + 2)) << 8)
        | uint32_t(byteAt(b, i + 3));
}

bool isTransferStart(uint32_t address)
{
    return address == 0 || address == 0x20000;
}

void writeAll(int fd, const char* data, qsizetype n, const std::atomic<bool>& stopping)
{
    while (n > 0 && !stopping) {
        const ssize_t w = ::write(fd, data, static_cast<size_t>(n));
        if (w > 0) {
            data += w;
            n -= w;
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            return;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
}

} // namespace

uint16_t modbusCrc(const QByteArray& bytes)
{
    uint16_t crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int i = 0; i < 8; ++i) {
            const bool lsb = crc & 1u;
            crc >>= 1;
            if (lsb)
                crc ^= 0xA001;
        }
    }
    return crc;
}

uint16_t frameCheck(const QByteArray& frame)
{
    uint32_t sum = 0;
    for (int i = 0; i < 131; ++i)
        sum += byteAt(frame, i);
    return static_cast<uint16_t>(sum ^ comm::kFrameChecksumMask);
}

Simulator::Simulator(Config config)
    : cfg_(std::move(config))
    , calibration_(cfg_.model.name, cfg_.analogInputs)
    , regs_(kRegisters, 0)
    , clockSet_(7, false)
    , faults_(cfg_.faults)
{
    const int id = cfg_.model.id;
    regs_[0] = static_cast<uint16_t>(cfg_.bootSoftware ? (0x8000 | id) : id);
    regs_[1] = static_cast<uint16_t>(cfg_.firmwareVersion);
    for (int i = 0; i < 3; ++i)
        regs_[2 + i] = static_cast<uint16_t>(cfg_.protocols[i]);
    regs_[5] = static_cast<uint16_t>(cfg_.deviceInfo);
    regs_[6] = static_cast<uint16_t>(cfg_.bootVersion);
    regs_[8] = cfg_.fastCable ? 1 : 0;
    regs_[15] = cfg_.expansion ? 1 : 0;
    const QByteArray name = cfg_.programName.toLatin1().left(2 * kNameCount);
    for (int i = 0; i < kNameCount; ++i) {
        const uint8_t hi = 2 * i < name.size() ? byteAt(name, 2 * i) : 0;
        const uint8_t lo = 2 * i + 1 < name.size() ? byteAt(name, 2 * i + 1) : 0;
        regs_[kNameFirst + i] = static_cast<uint16_t>((hi << 8) | lo);
    }
    for (const auto& [r, v] : calibration_.startValues())
        regs_[static_cast<size_t>(r)] = v;
    for (const auto& [r, v] : cfg_.presets)
        if (r >= 0 && r < kRegisters)
            regs_[r] = static_cast<uint16_t>(v);
}

Simulator::~Simulator()
{
    stop();
}

bool Simulator::start(QString* error)
{
    auto failWith = [&](const QString& what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(strerror(errno)));
        stop();
        return false;
    };
    masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (masterFd_ < 0)
        return failWith(QStringLiteral("posix_openpt"));
    if (::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0)
        return failWith(QStringLiteral("grantpt/unlockpt"));
    char name[128] = {};
    if (::ptsname_r(masterFd_, name, sizeof name) != 0)
        return failWith(QStringLiteral("ptsname"));
    slavePath_ = QString::fromLocal8Bit(name);
    // Holding the terminal side open keeps the line up between the master's opens and
    // closes, and lets it start raw.
    slaveFd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveFd_ < 0)
        return failWith(QStringLiteral("open %1").arg(slavePath_));
    termios t{};
    ::tcgetattr(slaveFd_, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B19200);
    ::tcsetattr(slaveFd_, TCSANOW, &t);
    ::fcntl(masterFd_, F_SETFL, ::fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return failWith(QStringLiteral("pipe"));
    lastTrafficAt_ = lastByteAt_ = Clock::now();
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void Simulator::stop()
{
    stopping_ = true;
    if (wakePipe_[1] >= 0) {
        const char c = 'q';
        (void)!::write(wakePipe_[1], &c, 1);
    }
    if (thread_.joinable())
        thread_.join();
    {
        std::lock_guard lock(mutex_);
        if (transferOpen_)
            closeTransfer();
        if (memoryDirty_)
            writeMemoryFileLocked();
    }
    for (int* fd : {&masterFd_, &slaveFd_, &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

uint16_t Simulator::reg(int r) const
{
    std::lock_guard lock(mutex_);
    return r >= 0 && r < kRegisters ? readReg(r) : 0;
}

void Simulator::setReg(int r, uint16_t v)
{
    std::lock_guard lock(mutex_);
    if (r >= 0 && r < kRegisters)
        regs_[static_cast<size_t>(r)] = v;
}

void Simulator::setFaults(const Faults& f)
{
    std::lock_guard lock(mutex_);
    faults_ = f;
}

Faults Simulator::faults() const
{
    std::lock_guard lock(mutex_);
    return faults_;
}

Stats Simulator::stats() const
{
    std::lock_guard lock(mutex_);
    return stats_;
}

Mode Simulator::mode() const
{
    std::lock_guard lock(mutex_);
    return mode_;
}

QByteArray Simulator::memory() const
{
    std::lock_guard lock(mutex_);
    return memory_;
}

QByteArray Simulator::expansionMemory() const
{
    std::lock_guard lock(mutex_);
    return expansion_;
}

QByteArray Simulator::kernel() const
{
    std::lock_guard lock(mutex_);
    return kernel_;
}

std::vector<TransferRecord> Simulator::transfers() const
{
    std::lock_guard lock(mutex_);
    std::vector<TransferRecord> out = transfers_;
    return out;
}

std::vector<QByteArray> Simulator::requestLog() const
{
    std::lock_guard lock(mutex_);
    return {requestLog_.begin(), requestLog_.end()};
}

int Simulator::lineRate() const
{
    return paceRate();
}

void Simulator::flushMemory()
{
    std::lock_guard lock(mutex_);
    if (transferOpen_)
        closeTransfer();
    writeMemoryFileLocked();
}

int Simulator::paceRate() const
{
    if (cfg_.paceBaud > 0)
        return cfg_.paceBaud;
    if (cfg_.paceBaud < 0 && slaveFd_ >= 0)
        return terminalLineRate(slaveFd_);
    return 0;
}

void Simulator::writeMemoryFileLocked()
{
    memoryDirty_ = false;
    if (cfg_.memoryFile.isEmpty())
        return;
    try {
        vb::writeFileAtomically(cfg_.memoryFile, memory_);
        if (!expansion_.isEmpty())
            vb::writeFileAtomically(cfg_.memoryFile + QStringLiteral(".exp"), expansion_);
    } catch (...) {
        qWarning("ctlsim: cannot write the memory file %s", qPrintable(cfg_.memoryFile));
    }
}

// --- registers -------------------------------------------------------------------------

uint16_t Simulator::readReg(int r) const
{
    if (r >= kNameFirst && r < kNameFirst + kNameCount && regs_[kNameRegister] != 1)
        return 0; // the name is only mapped while the master asks for it
    const int base = cfg_.model.clockBase;
    if (base >= 0 && r >= base && r < base + 7 && !clockSet_[static_cast<size_t>(r - base)]) {
        const QDateTime now = QDateTime::currentDateTime();
        switch (r - base) {
        case 0: return static_cast<uint16_t>(now.time().second());
        case 1: return static_cast<uint16_t>(now.time().minute());
        case 2: return static_cast<uint16_t>(now.time().hour());
        case 3: return static_cast<uint16_t>(now.date().day());
        case 4: return static_cast<uint16_t>(now.date().month());
        case 5: return static_cast<uint16_t>(now.date().year() % 100);
        default: return static_cast<uint16_t>(now.date().dayOfWeek());
        }
    }
    return regs_[static_cast<size_t>(r)];
}

bool Simulator::writeReg(int r, uint16_t v)
{
    regs_[static_cast<size_t>(r)] = v;
    const int base = cfg_.model.clockBase;
    if (base >= 0 && r >= base && r < base + 7)
        clockSet_[static_cast<size_t>(r - base)] = true;
    if (r == kCalibrationCommand && regs_[kCalibrationAccess] == static_cast<uint16_t>(cfg_.accessCode))
        calibration_.command(v, regs_);
    return true;
}

// --- the line ---------------------------------------------------------------------------

struct Outgoing {
    QByteArray bytes;
    std::chrono::steady_clock::time_point earliest;
};
static thread_local std::vector<Outgoing>* tOut = nullptr;

void Simulator::send(const QByteArray& bytes, Clock::time_point earliest)
{
    if (tOut)
        tOut->push_back({bytes, earliest});
}

void Simulator::run()
{
    std::vector<Outgoing> out;
    tOut = &out;
    char buf[4096];
    while (!stopping_) {
        int timeoutMs = 200;
        {
            std::lock_guard lock(mutex_);
            if (!in_.isEmpty() || memoryDirty_ || mode_ != Mode::Modbus)
                timeoutMs = 10;
        }
        pollfd fds[2] = {{masterFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        const int rc = ::poll(fds, 2, timeoutMs);
        if (stopping_)
            break;
        if (rc < 0 && errno != EINTR)
            break;
        const auto now = Clock::now();
        {
            std::lock_guard lock(mutex_);
            if (rc > 0 && (fds[0].revents & POLLIN)) {
                const ssize_t n = ::read(masterFd_, buf, sizeof buf);
                if (n > 0)
                    onInput(QByteArray(buf, static_cast<qsizetype>(n)), now);
            }
            onSilence(Clock::now());
        }
        const int rate = paceRate();
        for (const Outgoing& o : out) {
            if (rate <= 0) {
                std::this_thread::sleep_until(o.earliest);
                writeAll(masterFd_, o.bytes.constData(), o.bytes.size(), stopping_);
                continue;
            }
            // Each byte leaves when the line would have carried the ones before it.
            const auto charTime = std::chrono::nanoseconds(10'000'000'000LL / rate);
            const auto start = std::max(Clock::now(), o.earliest);
            qsizetype sent = 0;
            while (sent < o.bytes.size() && !stopping_) {
                const auto due = start + charTime * sent;
                std::this_thread::sleep_until(due);
                const auto elapsed = Clock::now() - start;
                qsizetype upTo = std::min<qsizetype>(o.bytes.size(), static_cast<qsizetype>(elapsed / charTime) + 1);
                upTo = std::max(upTo, sent + 1);
                writeAll(masterFd_, o.bytes.constData() + sent, upTo - sent, stopping_);
                sent = upTo;
            }
        }
        if (!out.empty()) {
            std::lock_guard lock(mutex_);
            lastTrafficAt_ = Clock::now();
        }
        out.clear();
    }
    tOut = nullptr;
}

void Simulator::onInput(const QByteArray& data, Clock::time_point now)
{
    if (in_.isEmpty())
        firstByteAt_ = now;
    in_.append(data);
    lastByteAt_ = lastTrafficAt_ = now;
    switch (mode_) {
    case Mode::Modbus: handleModbus(now, false); break;
    case Mode::BootSync: break; // judged once the line falls silent: it may be a Modbus request
    case Mode::KernelLength:
    case Mode::Kernel: {
        const QByteArray bytes = in_;
        in_.clear();
        for (char c : bytes)
            handleBootByte(static_cast<uint8_t>(c), now);
        if (mode_ == Mode::Frames || mode_ == Mode::BootSync)
            in_.clear();
        break;
    }
    case Mode::Frames: handleFrames(now); break;
    }
}

namespace {
// A complete request of the functions the controller knows, with a good CRC.
bool looksLikeModbus(const QByteArray& b)
{
    if (b.size() < 8)
        return false;
    const uint8_t fn = byteAt(b, 1);
    qsizetype need = 0;
    if (fn == 3 || fn == 4 || fn == 6)
        need = 8;
    else if (fn == 16 && b.size() >= 7)
        need = 9 + byteAt(b, 6);
    if (need == 0 || b.size() != need)
        return false;
    const uint16_t crc = modbusCrc(b.left(need - 2));
    return byteAt(b, need - 2) == (crc & 0xFF) && byteAt(b, need - 1) == (crc >> 8);
}
} // namespace

void Simulator::onSilence(Clock::time_point now)
{
    const bool gap = now - lastByteAt_ >= kGap;
    if (!in_.isEmpty() && gap) {
        switch (mode_) {
        case Mode::Modbus: handleModbus(now, true); break;
        case Mode::BootSync:
            if (looksLikeModbus(in_)) {
                leaveBoot();
                handleModbus(now, true);
            } else {
                const QByteArray bytes = in_;
                in_.clear();
                for (char c : bytes)
                    handleBootByte(static_cast<uint8_t>(c), firstByteAt_);
                if (mode_ != Mode::KernelLength && mode_ != Mode::Kernel)
                    in_.clear();
            }
            break;
        case Mode::Frames:
            if (in_.size() == 1 && byteAt(in_, 0) == 0x00) {
                // The master starts over: a new synchronisation.
                closeTransfer();
                in_.clear();
                enterBoot();
                handleBootByte(0x00, firstByteAt_);
            } else if (looksLikeModbus(in_)) {
                leaveBoot();
                handleModbus(now, true);
            } else if (now - lastByteAt_ >= kStalePartial) {
                in_.clear();
            }
            break;
        default: break;
        }
    }
    const auto quiet = now - lastTrafficAt_;
    if (mode_ != Mode::Modbus) {
        const auto restart = std::chrono::milliseconds(cfg_.bootIdleRestartMs);
        const bool transferred = mode_ == Mode::Frames && stats_.framesAccepted > 0 && transferOpen_;
        if ((transferred && quiet >= restart) || quiet >= restart * 10)
            leaveBoot();
    }
    if (memoryDirty_ && quiet >= kFlushAfter)
        writeMemoryFileLocked();
}

void Simulator::handleModbus(Clock::time_point now, bool gapSeen)
{
    while (!in_.isEmpty()) {
        if (in_.size() < 2) {
            if (gapSeen) {
                if (byteAt(in_, 0) == 0x00) {
                    // A lone zero byte: the master wants the boot mode.
                    in_.clear();
                    enterBoot();
                    handleBootByte(0x00, firstByteAt_);
                    return;
                }
                in_.clear();
            }
            return;
        }
        const uint8_t fn = byteAt(in_, 1);
        qsizetype need = -1;
        if (fn == 3 || fn == 4 || fn == 6)
            need = 8;
        else if (fn == 16) {
            if (in_.size() < 7) {
                if (gapSeen)
                    in_.clear();
                return;
            }
            need = 9 + byteAt(in_, 6);
        }
        if (need < 0) {
            if (!gapSeen)
                return;
            need = in_.size(); // unknown function: the frame ends at the silence
        }
        if (in_.size() < need) {
            if (gapSeen)
                in_.clear();
            return;
        }
        const QByteArray frame = in_.left(need);
        in_.remove(0, need);
        requestLog_.push_back(frame);
        if (requestLog_.size() > kRequestLogSize)
            requestLog_.pop_front();
        const uint16_t crc = modbusCrc(frame.left(need - 2));
        if (need < 4 || byteAt(frame, need - 2) != (crc & 0xFF) || byteAt(frame, need - 1) != (crc >> 8)) {
            ++stats_.badCrcRequests;
            in_.clear(); // lost framing: wait for the next silence
            return;
        }
        answerRequest(frame, firstByteAt_);
        firstByteAt_ = now;
    }
}

void Simulator::answerRequest(const QByteArray& frame, Clock::time_point arrived)
{
    if (cfg_.lineSpeed > 0 && terminalLineRate(slaveFd_) != cfg_.lineSpeed) {
        // At another speed the controller receives only garbled characters.
        ++stats_.wrongSpeedRequests;
        return;
    }
    const uint8_t addr = byteAt(frame, 0);
    const uint8_t fn = byteAt(frame, 1);
    const bool broadcast = addr == 0;
    if (!broadcast && addr != 255 && addr != cfg_.slave)
        return; // another controller's traffic
    if (broadcast)
        ++stats_.broadcasts;
    else
        ++stats_.requests;
    auto take = [](int& counter) {
        if (counter == 0)
            return false;
        if (counter > 0)
            --counter;
        return true;
    };
    if (!broadcast && take(faults_.silence))
        return;

    QByteArray reply;
    reply.append(static_cast<char>(addr));
    auto exception = [&](uint8_t code) {
        reply.truncate(1);
        reply.append(static_cast<char>(fn | 0x80));
        reply.append(static_cast<char>(code));
    };
    const int first = frame.size() >= 4 ? be16(frame, 2) : 0;
    int count = 1;
    if (fn == 3 || fn == 4 || fn == 16)
        count = be16(frame, 4);
    uint8_t injected = 0;
    if (!broadcast && take(faults_.exceptionCount))
        injected = faults_.exceptionCode;
    for (const auto& [r, code] : faults_.registerExceptions)
        if (r >= first && r < first + count && (fn == 3 || fn == 4 || fn == 6 || fn == 16))
            injected = code;

    if (injected) {
        exception(injected);
    } else if (fn == 3 || fn == 4) {
        if (count < 1 || count > 125)
            exception(3);
        else if (first + count > kRegisters)
            exception(2);
        else {
            reply.append(static_cast<char>(fn));
            reply.append(static_cast<char>(2 * count));
            for (int i = 0; i < count; ++i) {
                const uint16_t v = readReg(first + i);
                reply.append(static_cast<char>(v >> 8));
                reply.append(static_cast<char>(v & 0xFF));
            }
        }
    } else if (fn == 6) {
        writeReg(first, be16(frame, 4));
        reply = frame.left(6);
    } else if (fn == 16) {
        if (count < 1 || count > 123 || byteAt(frame, 6) != 2 * count)
            exception(3);
        else if (first + count > kRegisters)
            exception(2);
        else {
            for (int i = 0; i < count; ++i)
                writeReg(first + i, be16(frame, 7 + 2 * i));
            reply = frame.left(6);
        }
    } else {
        exception(1);
    }
    if (broadcast)
        return;
    if (take(faults_.wrongSlave))
        reply[0] = static_cast<char>(addr ^ 0x01);
    if (take(faults_.wrongFunction))
        reply[1] = static_cast<char>(reply[1] ^ 0x40);
    const uint16_t crc = modbusCrc(reply);
    reply.append(static_cast<char>(crc & 0xFF));
    reply.append(static_cast<char>(crc >> 8));
    if (take(faults_.corruptCrc))
        reply[reply.size() - 1] = static_cast<char>(reply[reply.size() - 1] ^ 0x5A);
    if (take(faults_.shortReplies))
        reply.chop(1);
    else if (take(faults_.longReplies))
        reply.append("\xA5\x5A", 2);
    ++stats_.replies;

    // The request took its own time on the line; the controller waits its reply delay.
    const int rate = paceRate();
    auto earliest = arrived + std::chrono::milliseconds(std::min<int>(regs_[kReplyDelayRegister], 2000));
    if (rate > 0)
        earliest += std::chrono::nanoseconds(10'000'000'000LL / rate) * (frame.size() + 4); // + 3.5 characters of silence
    send(reply, earliest);
}

// --- boot mode ----------------------------------------------------------------------------

void Simulator::enterBoot()
{
    mode_ = Mode::BootSync;
    ++stats_.bootEntries;
}

void Simulator::leaveBoot()
{
    closeTransfer();
    mode_ = Mode::Modbus;
    writeMemoryFileLocked();
}

void Simulator::handleBootByte(uint8_t b, Clock::time_point arrived)
{
    auto answer = [&](uint8_t v) { send(QByteArray(1, static_cast<char>(v)), arrived); };
    switch (mode_) {
    case Mode::BootSync:
        if (b == 0x00) {
            if (faults_.ignoreSync != 0) {
                if (faults_.ignoreSync > 0)
                    --faults_.ignoreSync;
                return;
            }
            ++stats_.syncAnswers;
            if (faults_.oddSyncAnswers != 0) {
                if (faults_.oddSyncAnswers > 0)
                    --faults_.oddSyncAnswers;
                send(faults_.oddSyncAnswer, arrived);
                return;
            }
            answer(0x00);
        } else if (b == 0x55) {
            if (faults_.ignoreErase != 0) {
                if (faults_.ignoreErase > 0)
                    --faults_.ignoreErase;
                return;
            }
            if (faults_.refuseErase) {
                answer(0x5A);
                return;
            }
            answer(0xAA);
            mode_ = Mode::KernelLength;
            kernelLength_ = 0;
            lengthBytes_ = 0;
            kernel_.clear();
        }
        return;
    case Mode::KernelLength:
        if (faults_.badLengthEchoes != 0) {
            if (faults_.badLengthEchoes > 0)
                --faults_.badLengthEchoes;
            answer(static_cast<uint8_t>(b ^ 0xFF));
        } else {
            answer(b);
        }
        kernelLength_ = kernelLength_ * 256 + b;
        if (++lengthBytes_ == 2) {
            if (kernelLength_ < 1 || kernelLength_ > 32767) {
                answer(0x00); // nothing to run
                mode_ = Mode::BootSync;
            } else {
                mode_ = Mode::Kernel;
            }
        }
        return;
    case Mode::Kernel:
        answer(b);
        kernel_.append(static_cast<char>(b));
        ++stats_.kernelBytes;
        if (kernel_.size() == kernelLength_) {
            if (faults_.refuseKernel) {
                answer(0x3C);
                mode_ = Mode::BootSync;
            } else {
                answer(0xAA);
                mode_ = Mode::Frames;
                framesSeen_ = 0;
                transferOpen_ = false;
                externalSeen_ = false;
            }
        }
        return;
    default: return;
    }
}

void Simulator::handleFrames(Clock::time_point arrived)
{
    while (in_.size() >= kFrameSize) {
        const QByteArray frame = in_.left(kFrameSize);
        in_.remove(0, kFrameSize);
        const int number = framesSeen_++;
        const uint32_t address = (uint32_t(byteAt(frame, 0)) << 16) | (uint32_t(byteAt(frame, 1)) << 8) | byteAt(frame, 2);
        bool ok = frameCheck(frame) == be16(frame, 131) && address % 128 == 0 && faults_.refuseFrameNumber != number;
        bool repeat = false;
        if (ok) {
            if (transferOpen_ && address == nextAddress_) {
            } else if (transferOpen_ && address == lastAddress_) {
                repeat = true;
            } else if (isTransferStart(address)) {
                closeTransfer();
                // After the external flash image a transfer from 0 goes to the expansion part,
                // not over the program.
                const bool expansion = address == 0 && externalSeen_;
                if (address == 0x20000)
                    externalSeen_ = true;
                transfers_.push_back(TransferRecord{address, 0, 0, TransferRecord::NotChecked, 0, expansion});
                transferOpen_ = true;
            } else {
                ok = false; // out of sequence
            }
        }
        if (!ok) {
            ++stats_.framesRefused;
            send(QByteArray(1, char(0xE1)), arrived);
            continue;
        }
        QByteArray& target = transfers_.back().expansion ? expansion_ : memory_;
        const qsizetype end = static_cast<qsizetype>(address) + 128;
        if (target.size() < end)
            target.append(QByteArray(end - target.size(), char(0xFF)));
        target.replace(static_cast<qsizetype>(address), 128, frame.mid(3, 128));
        memoryDirty_ = true;
        if (repeat) {
            ++stats_.framesRepeated;
        } else {
            TransferRecord& rec = transfers_.back();
            ++rec.frames;
            rec.bytes += 128;
            nextAddress_ = address + 128;
        }
        lastAddress_ = address;
        if (faults_.withholdAcks != 0) {
            if (faults_.withholdAcks > 0)
                --faults_.withholdAcks;
            ++stats_.acksWithheld;
            continue;
        }
        ++stats_.framesAccepted;
        if (faults_.lateAcks != 0) {
            if (faults_.lateAcks > 0)
                --faults_.lateAcks;
            ++stats_.acksLate;
            send(QByteArray(1, char(0x0F)), arrived + std::chrono::milliseconds(faults_.lateAckMs));
            continue;
        }
        send(QByteArray(1, char(0x0F)), arrived);
    }
}

// Checks the image header of the transfer just ended, and of the regions that follow it
// inside the same transfer on the next 4 KB boundary (firmware and program images).
void Simulator::closeTransfer()
{
    if (!transferOpen_)
        return;
    transferOpen_ = false;
    TransferRecord& rec = transfers_.back();
    if (rec.expansion)
        return;
    const uint32_t end = rec.start + rec.bytes;
    uint32_t region = rec.start;
    rec.header = TransferRecord::Valid;
    rec.regions = 0;
    if (rec.bytes < 8) {
        rec.header = TransferRecord::TooShort;
        return;
    }
    while (region + 8 <= end) {
        const uint32_t length = be32(memory_, region);
        const uint32_t stored = be32(memory_, region + 4);
        if (length == 0 || uint64_t(region) + 8 + length > end) {
            if (rec.regions == 0)
                rec.header = TransferRecord::Invalid;
            return; // padding after the last region
        }
        uint32_t sum = 0;
        for (uint32_t i = region + 8; i < region + 8 + length; ++i)
            sum += byteAt(memory_, i);
        const uint32_t beyond = region + 8 + length;
        // The sum also takes the byte one beyond the region: the last byte repeated when the
        // region ends the image, else the next byte; when a region header starts right there,
        // that byte was overwritten after the sum was taken, so any one byte stands for it.
        const uint32_t rest = (stored ^ comm::kImageHeaderMask) - sum;
        const bool match = rest == byteAt(memory_, beyond - 1)
            || (beyond < end && (rest == byteAt(memory_, beyond) || (beyond % 0x1000 == 0 && rest <= 0xFF)));
        if (!match) {
            rec.header = TransferRecord::Invalid;
            return;
        }
        ++rec.regions;
        region = (beyond + 0xFFF) & ~0xFFFu;
    }
}

} // namespace ctlsim
