#include "tools/ctlsim/simulator.h"

#include "platform/comm/framemask.h"
#include "platform/comm/imageheadermask.h"
#include "platform/vb/record.h"
#include "tools/ctlsim/ptyspeed.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/prctl.h>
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
constexpr int kSlaveSelectRegister = 9;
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

// The name of the program a region of a download holds, found as the firmware finds it:
// through the program's entry table after the region header (the linker script's .phead).
// The table holds absolute addresses; the program area's origin follows from the end of the
// data image, which closes the region. Empty for a region that is no program (a firmware
// image) or whose table points outside it.
QByteArray programNameOf(const QByteArray& memory, uint32_t region, uint32_t length)
{
    constexpr uint32_t kNameEntry = 0x1C, kDataLoad = 0x24, kDataStart = 0x28, kDataEnd = 0x2C;
    constexpr qsizetype kNameSize = 80; // the generated NomePLC
    const uint32_t bytes = 8 + length;
    if (bytes < kDataEnd + 4)
        return {};
    const uint32_t dataStart = be32(memory, region + kDataStart);
    const uint32_t dataEnd = be32(memory, region + kDataEnd);
    if (dataEnd < dataStart)
        return {};
    const uint64_t end = uint64_t(be32(memory, region + kDataLoad)) + (dataEnd - dataStart);
    if (end < bytes)
        return {};
    const uint64_t origin = end - bytes;
    const uint32_t name = be32(memory, region + kNameEntry);
    if (name < origin + kDataEnd + 4 || name >= end)
        return {};
    QByteArray text;
    for (uint64_t i = region + (name - origin); i < uint64_t(region) + bytes && text.size() < kNameSize; ++i) {
        const uint8_t c = byteAt(memory, qsizetype(i));
        if (c == 0)
            break;
        if (c < 0x20 || c == 0x7F)
            return {};
        text.append(char(c));
    }
    return text;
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
    if (!cfg_.memoryFile.isEmpty())
        fileThread_ = std::thread([this] { writeFiles(); });
    const int id = cfg_.model.id;
    regs_[0] = static_cast<uint16_t>(cfg_.bootSoftware ? (0x8000 | id) : id);
    regs_[1] = static_cast<uint16_t>(cfg_.firmwareVersion);
    for (int i = 0; i < 3; ++i)
        regs_[2 + i] = static_cast<uint16_t>(cfg_.protocols[i]);
    regs_[5] = static_cast<uint16_t>(cfg_.deviceInfo);
    regs_[6] = static_cast<uint16_t>(cfg_.bootVersion);
    regs_[8] = cfg_.fastCable ? 1 : 0;
    regs_[15] = cfg_.expansion ? 1 : 0;
    setProgramName(cfg_.programName.toLatin1());
    for (const auto& [r, v] : calibration_.startValues())
        regs_[static_cast<size_t>(r)] = v;
    for (const auto& [r, v] : cfg_.presets)
        if (r >= 0 && r < kRegisters)
            regs_[r] = static_cast<uint16_t>(v);
    for (const Config& other : cfg_.neighbours)
        neighbours_.push_back(std::make_unique<Simulator>(other));
}

void Simulator::setProgramName(const QByteArray& text)
{
    const QByteArray name = text.left(2 * kNameCount);
    for (int i = 0; i < kNameCount; ++i) {
        const uint8_t hi = 2 * i < name.size() ? byteAt(name, 2 * i) : 0;
        const uint8_t lo = 2 * i + 1 < name.size() ? byteAt(name, 2 * i + 1) : 0;
        regs_[kNameFirst + i] = static_cast<uint16_t>((hi << 8) | lo);
    }
}

Simulator::~Simulator()
{
    stop();
    if (fileThread_.joinable()) {
        {
            std::lock_guard lock(fileMutex_);
            fileStop_ = true;
        }
        fileWake_.notify_all();
        fileThread_.join();
    }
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
    makePortName();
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
    waitForFiles();
    for (int* fd : {&masterFd_, &slaveFd_, &wakePipe_[0], &wakePipe_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    removePortName();
}

void Simulator::makePortName()
{
    removePortName();
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ctlsim-XXXXXX"));
    if (!dir->isValid())
        return; // clients open the terminal by its own path
    const QString link = dir->filePath(QStringLiteral("tty"));
    if (::symlink(slavePath_.toLocal8Bit().constData(), link.toLocal8Bit().constData()) != 0)
        return;
    portDir_ = std::move(dir);
    portPath_ = link;
}

void Simulator::removePortName()
{
    if (!portDir_)
        return;
    // A client killed while it had the port open leaves its lock behind; under a name used once,
    // nothing else would clear it. Named and kept where the serial layer names and keeps its
    // locks (the first folder it can write to); a lock whose holder still runs stays (staleness
    // by age is off).
    QString lockName = portPath_;
    if (lockName.startsWith(QLatin1String("/dev/")))
        lockName.remove(0, 5);
    lockName = QStringLiteral("LCK..") + lockName.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const QString& dir : {QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"),
                               QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"), QDir::tempPath()}) {
        const QString file = dir + QLatin1Char('/') + lockName;
        if (!QFileInfo::exists(file))
            continue;
        QLockFile lock(file);
        lock.setStaleLockTime(0);
        if (lock.tryLock(0))
            lock.unlock();
    }
    portDir_.reset();
    portPath_.clear();
}

std::array<uint16_t, 7> advanceClock(std::array<uint16_t, 7> clock, int64_t seconds)
{
    if (seconds <= 0)
        return clock;
    const int64_t s = clock[0] + seconds;
    const int64_t m = clock[1] + s / 60;
    const int64_t h = clock[2] + m / 60;
    clock[0] = static_cast<uint16_t>(s % 60);
    clock[1] = static_cast<uint16_t>(m % 60);
    clock[2] = static_cast<uint16_t>(h % 24);
    int day = clock[3];
    int month = clock[4];
    int year = clock[5] % 100;
    int weekday = clock[6];
    for (int64_t d = h / 24; d > 0; --d) {
        // A month the controller never holds counts 31 days and runs into January.
        const bool validMonth = month >= 1 && month <= 12;
        const int inMonth = validMonth ? QDate(2000 + year, month, 1).daysInMonth() : 31;
        if (++day > inMonth) {
            day = 1;
            if (month >= 12 || !validMonth)
                year = (year + 1) % 100;
            month = validMonth && month < 12 ? month + 1 : 1;
        }
        weekday = weekday >= 7 || weekday < 1 ? 1 : weekday + 1;
    }
    clock[3] = static_cast<uint16_t>(day);
    clock[4] = static_cast<uint16_t>(month);
    clock[5] = static_cast<uint16_t>(year);
    clock[6] = static_cast<uint16_t>(weekday);
    return clock;
}

uint16_t Simulator::reg(int r) const
{
    std::lock_guard lock(mutex_);
    return r >= 0 && r < kRegisters ? readReg(r) : 0;
}

void Simulator::setReg(int r, uint16_t v)
{
    std::lock_guard lock(mutex_);
    if (r >= 0 && r < kRegisters) {
        ramps_.erase(r);
        regs_[static_cast<size_t>(r)] = v;
    }
}

int Simulator::Ramp::valueAt(Clock::time_point now) const
{
    const int64_t steps = now <= start ? 0 : (now - start) / every;
    const int64_t value = from + steps * step;
    return static_cast<int>(step > 0 ? std::min<int64_t>(value, to) : std::max<int64_t>(value, to));
}

bool Simulator::ramp(int reg, int from, int to, int step, int ms, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (reg < 0 || reg >= kRegisters)
        return fail(QStringLiteral("the register must lie in 0..65535"));
    if (from < -32768 || from > 65535 || to < -32768 || to > 65535)
        return fail(QStringLiteral("FROM and TO must lie in -32768..65535"));
    if (step == 0 || step < -65535 || step > 65535 || (to - from) * static_cast<int64_t>(step) < 0)
        return fail(QStringLiteral("STEP must be non-zero and lead from FROM to TO"));
    if (ms < 1 || ms > 3600000)
        return fail(QStringLiteral("MS must lie in 1..3600000"));
    std::lock_guard lock(mutex_);
    ramps_[reg] = Ramp{from, to, step, std::chrono::milliseconds(ms), Clock::now()};
    return true;
}

void Simulator::setFaults(const Faults& f)
{
    std::lock_guard lock(mutex_);
    faults_ = f;
}

void Simulator::changeFaults(const std::function<void(Faults&)>& change)
{
    std::lock_guard lock(mutex_);
    change(faults_);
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

std::vector<FrameAnswer> Simulator::frameAnswers() const
{
    std::lock_guard lock(mutex_);
    return frameAnswers_;
}

std::vector<LogEntry> Simulator::log() const
{
    std::lock_guard lock(mutex_);
    return {log_.begin(), log_.end()};
}

void Simulator::clearLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

std::vector<QByteArray> Simulator::requestLog() const
{
    std::lock_guard lock(mutex_);
    std::vector<QByteArray> frames;
    for (const LogEntry& e : log_)
        if (e.kind == LogEntry::Kind::Modbus)
            frames.push_back(e.frame);
    return frames;
}

LogEntry& Simulator::addLog(LogEntry entry)
{
    log_.push_back(std::move(entry));
    if (log_.size() > kRequestLogSize)
        log_.pop_front();
    return log_.back();
}


int Simulator::lineRate() const
{
    return paceRate();
}

void Simulator::flushMemory()
{
    {
        std::lock_guard lock(mutex_);
        if (transferOpen_)
            closeTransfer();
        writeMemoryFileLocked();
    }
    waitForFiles();
}

int Simulator::paceRate() const
{
    if (cfg_.paceBaud > 0)
        return cfg_.paceBaud;
    if (cfg_.paceBaud < 0 && slaveFd_ >= 0)
        return terminalLineRate(slaveFd_);
    return 0;
}

// Ten bits a byte: start, eight data bits, stop; rounded up, never faster than the line. Zero
// when nothing is paced.
Simulator::Clock::duration Simulator::charTime() const
{
    const int64_t rate = paceRate();
    return rate > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds((10'000'000'000LL + rate - 1) / rate))
                    : Clock::duration::zero();
}

// The silence that ends a Modbus frame: 3.5 characters, and never less than 1.75 ms, which is
// what the characters come to at 19200 bit/s (faster lines keep that time). Zero when nothing
// is paced.
Simulator::Clock::duration Simulator::frameGap() const
{
    if (paceRate() <= 0)
        return Clock::duration::zero();
    return std::max<Clock::duration>(charTime() * 7 / 2, 1750us);
}

Simulator::Clock::time_point Simulator::byteDoneAt(qsizetype index) const
{
    return inLineFreeAt_ - charTime() * (in_.size() - 1 - index);
}

// A file written to a disk another program keeps busy can take seconds to reach it: a
// controller's answers do not wait for that, so the line thread only hands the memory over.
void Simulator::writeMemoryFileLocked()
{
    memoryDirty_ = false;
    if (cfg_.memoryFile.isEmpty())
        return;
    {
        std::lock_guard lock(fileMutex_);
        fileMemory_ = memory_;
        fileExpansion_ = expansion_;
        ++fileQueued_;
    }
    fileWake_.notify_all();
}

void Simulator::writeFiles()
{
    std::unique_lock lock(fileMutex_);
    for (;;) {
        fileWake_.wait(lock, [this] { return fileStop_ || fileQueued_ != fileWritten_; });
        if (fileQueued_ == fileWritten_)
            return; // stopping, nothing left to write
        const QByteArray memory = fileMemory_;
        const QByteArray expansion = fileExpansion_;
        const uint64_t queued = fileQueued_;
        lock.unlock();
        try {
            vb::writeFileAtomically(cfg_.memoryFile, memory);
            if (!expansion.isEmpty())
                vb::writeFileAtomically(cfg_.memoryFile + QStringLiteral(".exp"), expansion);
        } catch (...) {
            qWarning("ctlsim: cannot write the memory file %s", qPrintable(cfg_.memoryFile));
        }
        lock.lock();
        fileWritten_ = queued;
        fileWake_.notify_all();
    }
}

void Simulator::waitForFiles()
{
    std::unique_lock lock(fileMutex_);
    fileWake_.wait(lock, [this] { return !fileThread_.joinable() || fileWritten_ == fileQueued_; });
}

// --- registers -------------------------------------------------------------------------

std::optional<uint16_t> Simulator::liveValue(int r, Clock::time_point now) const
{
    if (const auto it = ramps_.find(r); it != ramps_.end())
        return static_cast<uint16_t>(it->second.valueAt(now));
    const int base = cfg_.model.clockBase;
    if (cfg_.clockTicks && base >= 0 && r >= base && r < base + 7 && clockSet_[static_cast<size_t>(r - base)]) {
        const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now - clockWrittenAt_).count();
        return advanceClock(clockWritten_, seconds)[static_cast<size_t>(r - base)];
    }
    return std::nullopt;
}

void Simulator::endRamps(Clock::time_point now)
{
    for (auto it = ramps_.begin(); it != ramps_.end();) {
        const Ramp& ramp = it->second;
        if (ramp.valueAt(now) == ramp.to) {
            regs_[static_cast<size_t>(it->first)] = static_cast<uint16_t>(ramp.to);
            it = ramps_.erase(it);
        } else {
            ++it;
        }
    }
}

void Simulator::storeReg(int r, uint16_t v)
{
    ramps_.erase(r);
    const int base = cfg_.model.clockBase;
    if (cfg_.clockTicks && base >= 0 && r >= base && r < base + 7) {
        // The clock runs on from what it shows now, with the written field changed.
        std::array<uint16_t, 7> shown{};
        for (int i = 0; i < 7; ++i)
            shown[static_cast<size_t>(i)] = readReg(base + i);
        shown[static_cast<size_t>(r - base)] = v;
        clockWritten_ = shown;
        clockWrittenAt_ = Clock::now();
        std::fill(clockSet_.begin(), clockSet_.end(), true);
    }
    writeReg(r, v);
}

uint16_t Simulator::readReg(int r) const
{
    if (r >= kNameFirst && r < kNameFirst + kNameCount && regs_[kNameRegister] != 1)
        return 0; // the name is only mapped while the master asks for it
    if (const std::optional<uint16_t> live = liveValue(r, Clock::now()))
        return *live;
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

void Simulator::send(const QByteArray& bytes, Clock::time_point earliest, int frame)
{
    if (!bytes.isEmpty())
        out_.push_back({bytes, earliest, 0, frame});
}

// Each byte comes over the line one character time after the one before it, and no earlier
// than one character time after the moment it was sent.
QByteArray Simulator::takeDueBytes(Clock::time_point now, std::vector<int>& framesAnswered)
{
    const Clock::duration c = charTime();
    QByteArray bytes;
    while (!out_.empty()) {
        Outgoing& o = out_.front();
        const Clock::time_point due = std::max(o.earliest, outLineFreeAt_) + c;
        if (due > now)
            break;
        bytes.append(o.bytes[o.sent]);
        outLineFreeAt_ = due;
        if (++o.sent >= o.bytes.size()) {
            if (o.frame >= 0)
                framesAnswered.push_back(o.frame);
            out_.pop_front();
        }
    }
    return bytes;
}

Simulator::Clock::time_point Simulator::nextDue() const
{
    return std::max(out_.front().earliest, outLineFreeAt_) + charTime();
}

namespace {

// A controller answers in its own time whatever the computer beside it is doing. The simulator's
// thread, left at the normal priority, waits for a core behind every busy process and answers
// late where a real controller would not: it runs in real time where the system allows it, else
// ahead of normal threads, else (no privilege for either) as it is. It sleeps between bytes, so it
// takes little from the others either way.
void raiseThreadPriority()
{
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) != 0)
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), -10);
}

// Bytes the terminal holds that the thread has not read yet.
bool inputWaiting(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

} // namespace

void Simulator::run()
{
    // Each byte goes out when its character time is up: the kernel's default slack of 50 us on
    // every timed wait would stretch each answer by as much.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    raiseThreadPriority();
    char buf[4096];
    while (!stopping_) {
        Clock::duration wait = 200ms;
        {
            std::lock_guard lock(mutex_);
            if (!in_.isEmpty() || memoryDirty_ || mode_ != Mode::Modbus || silentUntil_ != Clock::time_point{})
                wait = 10ms;
            // A request is judged the moment the line has been silent for the frame gap.
            if (!in_.isEmpty() && mode_ == Mode::Modbus && silentUntil_ == Clock::time_point{} && paceRate() > 0)
                wait = std::clamp<Clock::duration>(lastByteAt_ + frameGap() - Clock::now(), Clock::duration::zero(), wait);
            if (!out_.empty())
                wait = std::clamp<Clock::duration>(nextDue() - Clock::now(), Clock::duration::zero(), wait);
        }
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        const timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        pollfd fds[2] = {{masterFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        const int rc = ::ppoll(fds, 2, &timeout, nullptr);
        if (stopping_)
            break;
        if (rc < 0 && errno != EINTR)
            break;
        QByteArray due;
        std::vector<int> answered;
        {
            std::lock_guard lock(mutex_);
            if (rc > 0 && (fds[0].revents & POLLIN)) {
                const ssize_t n = ::read(masterFd_, buf, sizeof buf);
                if (n > 0)
                    onInput(QByteArray(buf, static_cast<qsizetype>(n)), Clock::now());
            }
            const Clock::time_point now = Clock::now();
            // Bytes still waiting in the terminal came over the line before now: the line was not
            // silent, whatever time this thread lost before it could read them. Read first.
            if (!inputWaiting(masterFd_))
                onSilence(now);
            due = takeDueBytes(now, answered);
            if (!due.isEmpty())
                lastTrafficAt_ = now;
            if (hangUpNow_ && masterFd_ >= 0) {
                ::close(masterFd_);
                masterFd_ = -1;
            }
        }
        if (!due.isEmpty() && masterFd_ >= 0)
            writeAll(masterFd_, due.constData(), due.size(), stopping_);
        if (!answered.empty()) {
            // Timed once written: from then on the master can read it.
            const Clock::time_point wentOut = Clock::now();
            std::lock_guard lock(mutex_);
            for (const int frame : answered)
                frameAnswers_.push_back({frame, wentOut});
        }
    }
}

void Simulator::onInput(const QByteArray& data, Clock::time_point now)
{
    lastTrafficAt_ = now;
    if (silent(now))
        return; // it hears nothing until it has restarted
    const Clock::time_point start = std::max(now, inLineFreeAt_);
    inLineFreeAt_ = start + charTime() * data.size();
    in_.append(data);
    lastByteAt_ = inLineFreeAt_;
    switch (mode_) {
    case Mode::Modbus: handleModbus(false); break;
    case Mode::BootSync: break; // judged once the line falls silent: it may be a Modbus request
    case Mode::KernelLength:
    case Mode::Kernel:
        feedBootBytes();
        if (mode_ == Mode::Frames || mode_ == Mode::BootSync)
            in_.clear();
        break;
    case Mode::Frames: handleFrames(); break;
    }
}

// Hands the waiting bytes to the boot mode one by one, each as it came over the line.
void Simulator::feedBootBytes()
{
    std::vector<Clock::time_point> done;
    for (qsizetype i = 0; i < in_.size(); ++i)
        done.push_back(byteDoneAt(i));
    const QByteArray bytes = in_;
    in_.clear();
    for (qsizetype i = 0; i < bytes.size() && silentUntil_ == Clock::time_point{}; ++i)
        handleBootByte(byteAt(bytes, i), done[static_cast<size_t>(i)]);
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

// What a request asks, as far as its bytes tell.
LogEntry requestEntry(const QByteArray& frame, std::chrono::steady_clock::time_point at, int lineSpeed)
{
    LogEntry e;
    e.kind = LogEntry::Kind::Modbus;
    e.at = at;
    e.lineSpeed = lineSpeed;
    e.frame = frame;
    const qsizetype n = frame.size();
    if (n >= 1)
        e.slave = byteAt(frame, 0);
    if (n >= 2)
        e.function = byteAt(frame, 1);
    if (n >= 4)
        e.first = be16(frame, 2);
    if (e.function == 6 && n >= 6) {
        e.count = 1;
        e.values.push_back(be16(frame, 4));
    } else if ((e.function == 3 || e.function == 4 || e.function == 16) && n >= 6) {
        e.count = be16(frame, 4);
    }
    if (e.function == 16 && n >= 7)
        for (qsizetype i = 7; i + 1 < std::min<qsizetype>(n - 2, 7 + byteAt(frame, 6)); i += 2)
            e.values.push_back(be16(frame, i));
    return e;
}
} // namespace

void Simulator::onSilence(Clock::time_point now)
{
    if (silentUntil_ != Clock::time_point{}) {
        if (now < silentUntil_)
            return;
        // The controller that fell silent has restarted, in its main program.
        silentUntil_ = {};
        in_.clear();
        leaveBoot();
        return;
    }
    endRamps(now);
    // Paced, a request ends at the line's own frame gap; else at a silence no request has within.
    const bool gap = now - lastByteAt_ >= (mode_ == Mode::Modbus && paceRate() > 0 ? frameGap() : kGap);
    if (!in_.isEmpty() && gap) {
        switch (mode_) {
        case Mode::Modbus: handleModbus(true); break;
        case Mode::BootSync:
            if (looksLikeModbus(in_)) {
                leaveBoot();
                handleModbus(true);
            } else {
                feedBootBytes();
                if (mode_ != Mode::KernelLength && mode_ != Mode::Kernel)
                    in_.clear();
            }
            break;
        case Mode::Frames:
            if (in_.size() == 1 && byteAt(in_, 0) == 0x00) {
                // The master starts over: a new synchronisation.
                closeTransfer();
                enterBoot();
                feedBootBytes();
            } else if (looksLikeModbus(in_)) {
                leaveBoot();
                handleModbus(true);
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

// Paced, the line's timing tells frames apart, as a controller's receiver does: bytes with less
// than the frame gap between them are one frame, judged whole once the line has fallen silent, so
// two requests sent too close together are one frame with a wrong check. Unpaced, no line timing
// exists: frames are told apart by their lengths.
void Simulator::handleModbus(bool gapSeen)
{
    if (paceRate() > 0) {
        if (!gapSeen || in_.isEmpty())
            return;
        if (in_.size() == 1) {
            takeLoneByte();
            return;
        }
        const QByteArray frame = in_;
        const Clock::time_point arrived = byteDoneAt(in_.size() - 1);
        in_.clear();
        takeRequest(frame, arrived, wellFormed(frame));
        return;
    }
    while (!in_.isEmpty()) {
        if (in_.size() < 2) {
            if (gapSeen)
                takeLoneByte();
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
        const Clock::time_point arrived = byteDoneAt(need - 1);
        in_.remove(0, need);
        if (!takeRequest(frame, arrived, wellFormed(frame))) {
            in_.clear(); // lost framing, a hang-up or silence from now on
            return;
        }
    }
}

// A lone byte after a silence: a zero asks for the boot mode, any other is noise.
void Simulator::takeLoneByte()
{
    if (byteAt(in_, 0) == 0x00) {
        enterBoot();
        feedBootBytes();
        return;
    }
    in_.clear();
}

// A frame a controller takes: at least four bytes, its check right, and as long as its function
// makes it (the length of an unknown function's frame is the silence's).
bool Simulator::wellFormed(const QByteArray& frame)
{
    const qsizetype n = frame.size();
    if (n < 4)
        return false;
    const uint16_t crc = modbusCrc(frame.left(n - 2));
    if (byteAt(frame, n - 2) != (crc & 0xFF) || byteAt(frame, n - 1) != (crc >> 8))
        return false;
    const uint8_t fn = byteAt(frame, 1);
    if (fn == 3 || fn == 4 || fn == 6)
        return n == 8;
    if (fn == 16)
        return n >= 7 && n == 9 + byteAt(frame, 6);
    return true;
}

// False when nothing after this frame is to be heard as it stands: a frame dropped, a hang-up,
// or the controller silent from now on.
bool Simulator::takeRequest(const QByteArray& frame, Clock::time_point arrived, bool good)
{
    LogEntry entry = requestEntry(frame, arrived, terminalLineRate(slaveFd_));
    if (!good) {
        ++stats_.badCrcRequests;
        entry.answer = LogEntry::Answer::BadFrame;
        addLog(std::move(entry));
        return false;
    }
    const int index = modbusFrames_++;
    if (index == faults_.hangUpAtRequest) {
        entry.answer = LogEntry::Answer::Silence;
        entry.faults.append(QLatin1String("hangUp"));
        addLog(std::move(entry));
        hangUpNow_ = true;
        return false;
    }
    if (index == faults_.silentAfterRequest) {
        // Carried out, its reply never sent; nothing after it is answered either.
        answerRequest(frame, arrived, entry, false);
        entry.answer = LogEntry::Answer::Silence;
        entry.faults.append(QLatin1String(faults_.hangUpAfterCarryOut ? "silent-after:hangUp" : "silent-after"));
        addLog(std::move(entry));
        if (faults_.hangUpAfterCarryOut)
            hangUpNow_ = true;
        else
            faults_.silence = -1;
        return false;
    }
    answerRequest(frame, arrived, entry);
    if (index == faults_.vanishAfterRequest) {
        entry.faults.append(QLatin1String("vanish"));
        removePortName();
    }
    addLog(std::move(entry));
    return true;
}

bool Simulator::hears(uint8_t address, bool sharedLine) const
{
    if (address == 0 || address == cfg_.slave)
        return true;
    // Alone on its line a controller takes 255 as its own; among others only while selected.
    return address == 255 && (!sharedLine || regs_[kSlaveSelectRegister] == 1);
}

void Simulator::answerRequest(const QByteArray& frame, Clock::time_point arrived, LogEntry& entry, bool sendReply)
{
    const uint8_t addr = byteAt(frame, 0);
    std::optional<QByteArray> reply;
    uint16_t replyDelayMs = 0;
    int answering = 0;
    bool heard = false;
    auto take = [&](Simulator& controller) {
        if (!controller.hears(addr, !neighbours_.empty()))
            return;
        heard = true;
        if (std::optional<QByteArray> r = controller.carryOut(frame, entry)) {
            ++answering;
            reply = std::move(r);
            replyDelayMs = controller.regs_[kReplyDelayRegister];
            if (sendReply)
                ++controller.stats_.replies;
        }
    };
    take(*this);
    for (const std::unique_ptr<Simulator>& other : neighbours_) {
        std::lock_guard lock(other->mutex_);
        // A neighbour's own line settings never act: it hears what this line carries.
        take(*other);
    }
    if (!heard) {
        entry.answer = LogEntry::Answer::OtherSlave;
        return; // another controller's traffic
    }
    if (answering > 1) {
        entry.answer = LogEntry::Answer::Silence;
        entry.faults.append(QLatin1String("collision"));
        return;
    }
    if (!reply || !sendReply)
        return;
    entry.reply = *reply;
    // The controller keeps the frame gap after the request, and its reply delay.
    const auto delay = std::chrono::milliseconds(std::min<int>(replyDelayMs, 2000));
    send(*reply, arrived + delay + frameGap());
}

std::optional<QByteArray> Simulator::carryOut(const QByteArray& frame, LogEntry& entry)
{
    if (cfg_.lineSpeed > 0 && entry.lineSpeed != cfg_.lineSpeed) {
        // At another speed the controller receives only garbled characters.
        ++stats_.wrongSpeedRequests;
        entry.answer = LogEntry::Answer::WrongSpeed;
        return std::nullopt;
    }
    const uint8_t addr = byteAt(frame, 0);
    const uint8_t fn = byteAt(frame, 1);
    const bool broadcast = addr == 0;
    if (broadcast)
        ++stats_.broadcasts;
    else
        ++stats_.requests;
    auto take = [&entry](int& counter, const char* fault) {
        if (counter == 0)
            return false;
        if (counter > 0)
            --counter;
        entry.faults.append(QLatin1String(fault));
        return true;
    };
    if (!broadcast && take(faults_.silence, "silence")) {
        entry.answer = LogEntry::Answer::Silence;
        return std::nullopt;
    }

    QByteArray reply;
    reply.append(static_cast<char>(addr));
    auto exception = [&](uint8_t code) {
        reply.truncate(1);
        reply.append(static_cast<char>(fn | 0x80));
        reply.append(static_cast<char>(code));
        entry.answer = LogEntry::Answer::Exception;
        entry.exception = code;
    };
    const int first = frame.size() >= 4 ? be16(frame, 2) : 0;
    int count = 1;
    if (fn == 3 || fn == 4 || fn == 16)
        count = be16(frame, 4);
    uint8_t injected = 0;
    if (!broadcast && take(faults_.exceptionCount, "exception"))
        injected = faults_.exceptionCode;
    bool registerException = false;
    for (const auto& [r, code] : faults_.registerExceptions)
        if (r >= first && r < first + count && (fn == 3 || fn == 4 || fn == 6 || fn == 16)) {
            injected = code;
            registerException = true;
        }
    if (registerException)
        entry.faults.append(QLatin1String("register-exception"));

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
        storeReg(first, be16(frame, 4));
        reply = frame.left(6);
    } else if (fn == 16) {
        if (count < 1 || count > 123 || byteAt(frame, 6) != 2 * count)
            exception(3);
        else if (first + count > kRegisters)
            exception(2);
        else {
            for (int i = 0; i < count; ++i)
                storeReg(first + i, be16(frame, 7 + 2 * i));
            reply = frame.left(6);
        }
    } else {
        exception(1);
    }
    if (broadcast) {
        entry.answer = LogEntry::Answer::Broadcast;
        return std::nullopt;
    }
    if (take(faults_.wrongSlave, "wrong-slave"))
        reply[0] = static_cast<char>(addr ^ 0x01);
    if (take(faults_.wrongFunction, "wrong-function"))
        reply[1] = static_cast<char>(reply[1] ^ 0x40);
    const uint16_t crc = modbusCrc(reply);
    reply.append(static_cast<char>(crc & 0xFF));
    reply.append(static_cast<char>(crc >> 8));
    if (take(faults_.corruptCrc, "corrupt-crc"))
        reply[reply.size() - 1] = static_cast<char>(reply[reply.size() - 1] ^ 0x5A);
    if (take(faults_.shortReplies, "short-replies"))
        reply.chop(1);
    else if (take(faults_.longReplies, "long-replies"))
        reply.append("\xA5\x5A", 2);
    return reply;
}

// --- boot mode ----------------------------------------------------------------------------

void Simulator::enterBoot()
{
    mode_ = Mode::BootSync;
    ++stats_.bootEntries;
    openPhase_.reset();
    heldAnswer_.reset();
}

void Simulator::leaveBoot()
{
    closeTransfer();
    mode_ = Mode::Modbus;
    openPhase_.reset();
    heldAnswer_.reset();
    writeMemoryFileLocked();
}

void Simulator::fallSilent(Clock::time_point now)
{
    ++stats_.silences;
    silentUntil_ = std::max(now, Clock::now()) + std::chrono::milliseconds(cfg_.bootIdleRestartMs);
    in_.clear();
    heldAnswer_.reset();
    if (LogEntry* e = phaseLog())
        e->answer = LogEntry::Answer::Silence;
}

LogEntry& Simulator::beginPhase(LogEntry::Kind kind, Clock::time_point at)
{
    LogEntry e;
    e.kind = kind;
    e.at = at;
    e.lineSpeed = terminalLineRate(slaveFd_);
    openPhase_ = kind;
    return addLog(std::move(e));
}

// The entry of the boot phase under way, while the log still ends with it.
LogEntry* Simulator::phaseLog()
{
    if (openPhase_ && !log_.empty() && log_.back().kind == *openPhase_)
        return &log_.back();
    return nullptr;
}

void Simulator::notePhaseFault(const char* fault)
{
    LogEntry* e = phaseLog();
    if (e && !e->faults.contains(QLatin1String(fault)))
        e->faults.append(QLatin1String(fault));
}

void Simulator::handleBootByte(uint8_t b, Clock::time_point arrived)
{
    auto answer = [&](uint8_t v) { send(QByteArray(1, static_cast<char>(v)), arrived); };
    auto closing = [&](uint8_t v) {
        answer(v);
        if (LogEntry* e = phaseLog())
            e->reply = QByteArray(1, static_cast<char>(v));
    };
    switch (mode_) {
    case Mode::BootSync: {
        LogEntry* sync = openPhase_ == LogEntry::Kind::Sync ? phaseLog() : nullptr;
        if (!sync)
            sync = &beginPhase(LogEntry::Kind::Sync, arrived);
        if (b == 0x00) {
            ++sync->count;
            if (faults_.ignoreSync != 0) {
                if (faults_.ignoreSync > 0)
                    --faults_.ignoreSync;
                notePhaseFault("ignore-sync");
                return;
            }
            ++stats_.syncAnswers;
            if (faults_.oddSyncAnswers != 0) {
                if (faults_.oddSyncAnswers > 0)
                    --faults_.oddSyncAnswers;
                notePhaseFault("odd-sync");
                send(faults_.oddSyncAnswer, arrived);
                return;
            }
            answer(0x00);
        } else if (b == 0x55) {
            if (faults_.ignoreErase != 0) {
                if (faults_.ignoreErase > 0)
                    --faults_.ignoreErase;
                notePhaseFault("ignore-erase");
                return;
            }
            if (faults_.refuseErase) {
                notePhaseFault("refuse-erase");
                closing(0x5A);
                return;
            }
            closing(0xAA);
            mode_ = Mode::KernelLength;
            kernelLength_ = 0;
            lengthBytes_ = 0;
            kernel_.clear();
        }
        return;
    }
    case Mode::KernelLength:
        if (lengthBytes_ == 0)
            beginPhase(LogEntry::Kind::Kernel, arrived);
        if (faults_.badLengthEchoes != 0) {
            if (faults_.badLengthEchoes > 0)
                --faults_.badLengthEchoes;
            notePhaseFault("bad-length-echo");
            answer(static_cast<uint8_t>(b ^ 0xFF));
        } else {
            answer(b);
        }
        kernelLength_ = kernelLength_ * 256 + b;
        if (++lengthBytes_ == 2) {
            if (kernelLength_ < 1 || kernelLength_ > 32767) {
                closing(0x00); // nothing to run
                mode_ = Mode::BootSync;
                openPhase_.reset();
            } else {
                mode_ = Mode::Kernel;
            }
        }
        return;
    case Mode::Kernel:
        if (faults_.silentFromKernelByte >= 0 && kernel_.size() >= faults_.silentFromKernelByte) {
            notePhaseFault("silent-from-kernel-byte");
            fallSilent(arrived);
            return;
        }
        answer(b);
        kernel_.append(static_cast<char>(b));
        ++stats_.kernelBytes;
        if (LogEntry* e = phaseLog())
            e->count = static_cast<int>(kernel_.size());
        if (kernel_.size() == kernelLength_) {
            if (faults_.refuseKernel) {
                notePhaseFault("refuse-kernel");
                closing(0x3C);
                mode_ = Mode::BootSync;
                openPhase_.reset();
            } else {
                closing(0xAA);
                mode_ = Mode::Frames;
                framesSeen_ = 0;
                frameAnswers_.clear();
                blocksSeen_ = 0;
                lastFrameHeard_.clear();
                transferOpen_ = false;
                externalSeen_ = false;
                heldAnswer_.reset();
            }
        }
        return;
    default: return;
    }
}

// A frame's answer byte, unless the stale-ack fault holds it back for the next frame.
void Simulator::answerFrame(uint8_t answer, Clock::time_point at, int number)
{
    if (number == faults_.staleAckFrame) {
        heldAnswer_ = answer;
        heldAnswerFrame_ = number;
        ++stats_.acksStale;
        notePhaseFault("stale-ack");
        return;
    }
    send(QByteArray(1, static_cast<char>(answer)), at, number);
}

void Simulator::handleFrames()
{
    while (in_.size() >= kFrameSize) {
        const Clock::time_point arrived = byteDoneAt(kFrameSize - 1);
        const QByteArray frame = in_.left(kFrameSize);
        in_.remove(0, kFrameSize);
        const int number = framesSeen_++;
        if (frame != lastFrameHeard_) {
            ++blocksSeen_;
            lastFrameHeard_ = frame;
        }
        if (faults_.silentFromFrame >= 0 && blocksSeen_ - 1 >= faults_.silentFromFrame) {
            notePhaseFault("silent-from-frame");
            fallSilent(arrived);
            return;
        }
        Clock::time_point answerAt = arrived;
        if (heldAnswer_) {
            // The answer held back from the frame before comes only now, after the resend,
            // and this frame's own answer follows it.
            send(QByteArray(1, static_cast<char>(*heldAnswer_)), arrived, heldAnswerFrame_);
            heldAnswer_.reset();
            answerAt += std::chrono::milliseconds(kStaleAckGapMs);
        }
        const uint32_t address = (uint32_t(byteAt(frame, 0)) << 16) | (uint32_t(byteAt(frame, 1)) << 8) | byteAt(frame, 2);
        const bool refused = faults_.refuseFrameNumber == number;
        bool ok = frameCheck(frame) == be16(frame, 131) && address % 128 == 0 && !refused;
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
                beginPhase(LogEntry::Kind::Transfer, arrived).first = static_cast<int>(address);
            } else {
                ok = false; // out of sequence
            }
        }
        if (!ok) {
            ++stats_.framesRefused;
            if (refused)
                notePhaseFault("refuse-frame");
            answerFrame(0xE1, answerAt, number);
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
            if (LogEntry* e = phaseLog())
                e->count = rec.frames;
        }
        lastAddress_ = address;
        if (number == faults_.hangUpAfterFrame) {
            notePhaseFault("hang-up-after-frame");
            hangUpNow_ = true;
            in_.clear();
            return;
        }
        if (faults_.withholdAcks != 0) {
            if (faults_.withholdAcks > 0)
                --faults_.withholdAcks;
            ++stats_.acksWithheld;
            notePhaseFault("withhold-acks");
            continue;
        }
        ++stats_.framesAccepted;
        if (faults_.lateAcks != 0) {
            if (faults_.lateAcks > 0)
                --faults_.lateAcks;
            ++stats_.acksLate;
            notePhaseFault("late-acks");
            answerFrame(0x0F, answerAt + std::chrono::milliseconds(faults_.lateAckMs), number);
            continue;
        }
        if (number == faults_.garbleAckFrame) {
            notePhaseFault("garble-ack");
            answerFrame(0x33, answerAt, number);
            continue;
        }
        answerFrame(0x0F, answerAt, number);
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
        // The controller runs the program it received, and reports that program's name.
        if (const QByteArray name = programNameOf(memory_, region, length); !name.isEmpty())
            setProgramName(name);
        region = (beyond + 0xFFF) & ~0xFFFu;
    }
}

} // namespace ctlsim
