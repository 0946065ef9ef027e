// Kept apart from <termios.h>: the kernel's termios2, which sets any speed, clashes with it.
#include "tests/support/rawloader.h"

#include "platform/comm/framemask.h"

#include <asm/termbits.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

RawLoader::RawLoader(const QString& device)
{
    // Non-blocking, so reads and writes return at once and all waiting is left to poll; O_NOCTTY
    // keeps the device from becoming the controlling terminal. When the speed cannot be set the
    // descriptor is closed, so isOpen reports false.
    fd_ = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0 && !setSpeed(19200)) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawLoader::~RawLoader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RawLoader::setSpeed(int bitsPerSecond)
{
    // Read first, so the flags not changed below keep their current values.
    struct termios2 t {};
    if (::ioctl(fd_, TCGETS2, &t) != 0)
        return false;
    // Input, output and line processing are switched off so every byte passes unchanged: no CR/LF
    // translation, flow control, echo or signals.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Eight data bits, no parity and one stop bit. BOTHER for output and, shifted by IBSHIFT, for
    // input takes the rate from c_ospeed and c_ispeed instead of from a fixed speed code.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= CS8 | CLOCAL | CREAD | BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = t.c_ospeed = static_cast<speed_t>(bitsPerSecond);
    // With VMIN and VTIME at zero a read returns whatever is waiting, possibly nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ::ioctl(fd_, TCSETS2, &t) == 0;
}

void RawLoader::send(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // Writes may be partial. On EAGAIN, EINTR or a zero write it waits up to 100 ms for room and
    // tries again; any other error gives up on the rest.
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, static_cast<size_t>(left));
        if (n > 0) {
            p += n;
            left -= n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd w{fd_, POLLOUT, 0};
            ::poll(&w, 1, 100);
        }
    }
}

QByteArray RawLoader::receive(int n, int ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    QByteArray got;
    char buf[256];
    while (got.size() < n) {
        // The wait shrinks to what remains of ms. A poll that times out or fails loops back here,
        // and the negative remainder then ends the loop.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0)
            break;
        pollfd r{fd_, POLLIN, 0};
        if (::poll(&r, 1, static_cast<int>(left)) <= 0)
            continue;
        // Reads no more than is still missing and no more than the buffer holds: with n 300, the
        // first read asks for 256 bytes.
        const ssize_t got1 = ::read(fd_, buf, static_cast<size_t>(std::min<qsizetype>(n - got.size(), sizeof buf)));
        if (got1 > 0)
            got.append(buf, got1);
    }
    return got;
}

void RawLoader::drain()
{
    char buf[256];
    while (::read(fd_, buf, sizeof buf) > 0) {
    }
}

int RawLoader::exchange(uint8_t byte, int ms)
{
    send(QByteArray(1, static_cast<char>(byte)));
    const QByteArray answer = receive(1, ms);
    // The byte goes through uint8_t so that an answer of 0xAA gives 170 and not a negative number.
    return answer.isEmpty() ? -1 : static_cast<uint8_t>(answer[0]);
}

bool RawLoader::sync(int tries, int ms)
{
    for (int i = 0; i < tries; ++i) {
        // Stale bytes are dropped before each 0x00, so the answer read belongs to this one.
        drain();
        if (exchange(0x00, ms) >= 0)
            return exchange(0x55, 2000) == 0xAA;
    }
    return false;
}

bool RawLoader::kernel(const QByteArray& kernel, int ms)
{
    const int n = static_cast<int>(kernel.size());
    // The length goes high byte first, and each half must come back unchanged: a kernel of 300
    // bytes sends 0x01 and then 0x2C.
    if (exchange(static_cast<uint8_t>(n >> 8), ms) != (n >> 8) || exchange(static_cast<uint8_t>(n & 0xFF), ms) != (n & 0xFF))
        return false;
    for (char c : kernel)
        if (exchange(static_cast<uint8_t>(c), ms) < 0)
            return false;
    return receive(1, ms) == QByteArray(1, char(0xAA));
}

QByteArray RawLoader::frame(uint32_t address, const QByteArray& data)
{
    QByteArray f;
    f.append(static_cast<char>(address >> 16));
    f.append(static_cast<char>(address >> 8));
    f.append(static_cast<char>(address));
    f.append(data.left(128));
    // The 3 address bytes and up to 128 data bytes are padded with 0xFF to 131; data beyond 128
    // bytes is cut off.
    f.append(QByteArray(131 - f.size(), char(0xFF)));
    uint32_t sum = 0;
    for (char c : f)
        sum += static_cast<uint8_t>(c);
    // The sum of all 131 bytes is XORed with the mask and kept to its low 16 bits, which are sent
    // high byte first, for 133 bytes in all.
    const uint16_t check = static_cast<uint16_t>(sum ^ comm::kFrameChecksumMask);
    f.append(static_cast<char>(check >> 8));
    f.append(static_cast<char>(check & 0xFF));
    return f;
}

bool RawLoader::image(uint32_t start, const QByteArray& image, int ms, int sends)
{
    for (qsizetype off = 0; off < image.size(); off += 128) {
        // A 300-byte image goes out in frames at start, start+128 and start+256, the last one
        // holding 44 bytes.
        const QByteArray f = frame(start + static_cast<uint32_t>(off), image.mid(off, 128));
        bool acknowledged = false;
        for (int i = 0; i < sends && !acknowledged; ++i) {
            drain();
            send(f);
            const QByteArray answer = receive(1, ms);
            // Only 0x0F acknowledges a frame. Any other answer ends the load at once, while
            // silence sends the same frame again.
            if (!answer.isEmpty() && static_cast<uint8_t>(answer[0]) != 0x0F)
                return false;
            acknowledged = !answer.isEmpty();
        }
        if (!acknowledged)
            return false;
    }
    return true;
}

} // namespace testsupport
