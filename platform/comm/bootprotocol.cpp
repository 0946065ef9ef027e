#include "platform/comm/bootprotocol.h"

#include "platform/comm/framemask.h"
#include "platform/vb/err.h"
#include "platform/vb/runtime.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <chrono>

namespace comm {
namespace {

constexpr int kProgressMax = 32767;

// A run-time error of the control (a port that vanished, a speed the driver refuses) ends the
// phase as a port error, whichever phase it comes in.
template <class Body>
BootResult guarded(Body&& body)
{
    try {
        return body();
    } catch (const vb::Error& e) {
        return {BootOutcome::PortError, QStringLiteral("%1: %2").arg(e.number()).arg(e.description())};
    }
}

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

QByteArray bootFrame(uint32_t address, const QByteArray& data)
{
    if (uint64_t(address) + kBootFrameData > kBootAddressSpace)
        return {};
    QByteArray f(kBootFrameSize, char(0xFF));
    f[0] = char(uint8_t(address >> 16));
    f[1] = char(uint8_t(address >> 8));
    f[2] = char(uint8_t(address));
    const qsizetype n = std::min<qsizetype>(data.size(), kBootFrameData);
    for (qsizetype i = 0; i < n; ++i)
        f[3 + i] = data[i];
    uint32_t sum = 0;
    for (int i = 0; i < 3 + kBootFrameData; ++i)
        sum += uint8_t(f[i]);
    const uint16_t check = uint16_t(sum) ^ kFrameChecksumMask;
    f[131] = char(uint8_t(check >> 8));
    f[132] = char(uint8_t(check));
    return f;
}

BootLoaderProtocol::BootLoaderProtocol(MSComm& com, BootPolicy policy)
    : com_(com)
    , policy_(std::move(policy))
{
}

bool BootLoaderProtocol::aborted() const
{
    return (policy_.aborted && policy_.aborted()) || com_.abortFlag().isSet();
}

void BootLoaderProtocol::progress(int value, int max) const
{
    if (policy_.progress)
        policy_.progress(value, max);
}

void BootLoaderProtocol::send(const QByteArray& bytes)
{
    if (policy_.beforeTransmission)
        policy_.beforeTransmission();
    com_.setOutput(bytes);
}

uint8_t BootLoaderProtocol::takeByte()
{
    const QByteArray b = com_.InputBytes();
    return b.isEmpty() ? 0 : uint8_t(b[0]);
}

BootLoaderProtocol::Wait BootLoaderProtocol::waitByte(int ms)
{
    const QDeadlineTimer deadline(std::max(ms, 0));
    for (;;) {
        if (aborted())
            return Wait::Aborted;
        if (com_.InBufferCount() > 0)
            return Wait::Byte;
        // A dead line is silent too: without this its silence would be taken for the
        // controller's, and the frame sent again and again.
        if (const QString fault = com_.lineFault(); !fault.isEmpty()) {
            portError_ = QStringLiteral("the line was lost: ") + fault;
            return Wait::PortError;
        }
        const qint64 left = deadline.remainingTime();
        // An answer that came while this thread waited for a core came in time.
        if (left <= 0)
            return com_.InBufferCount() > 0 ? Wait::Byte : Wait::TimedOut;
        com_.waitForInput(static_cast<int>(std::min<qint64>(left, kWaitSliceMs)));
        switch (com_.lastWaitEnd()) {
        case WaitEnd::Aborted: return Wait::Aborted;
        case WaitEnd::PortClosed:
        case WaitEnd::PortBusy:
            portError_ = QStringLiteral("the port was closed or taken during the wait");
            return Wait::PortError;
        default: break;
        }
    }
}

void BootLoaderProtocol::pause(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !aborted()) {
        vb::DoEvents();
        const qint64 left = ms - t.elapsed();
        if (left > 0)
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, kWaitSliceMs)));
    }
}

// Whether every frame the image takes from start, under the policy's end rules, lies below
// kBootAddressSpace.
bool BootLoaderProtocol::framesFit(qsizetype length, uint32_t start) const
{
    // The end address stops the frames; it never leaves bytes of the image unsent behind it (a
    // frame of fill alone may fall there).
    if (policy_.endAddress != 0 && qint64(start) + length > qint64(policy_.endAddress))
        return false;
    qint64 frames = policy_.endsOnShortFrame ? length / kBootFrameData + 1 : (length + kBootFrameData - 1) / kBootFrameData;
    if (policy_.endAddress != 0)
        frames = std::min<qint64>(frames, std::max<qint64>(0, (qint64(policy_.endAddress) - start + kBootFrameData - 1) / kBootFrameData));
    return frames == 0 || qint64(start) + frames * kBootFrameData <= qint64(kBootAddressSpace);
}

BootResult BootLoaderProtocol::sync()
{
    syncSends_ = 0;
    eraseSends_ = 0;
    eraseSentAt_ = -1;
    const int progressMax = std::max(policy_.syncTries - 1, 1);
    return guarded([&]() -> BootResult {
        progress(0, progressMax);
        int failed = 0;
        for (;;) {
            bool answered = false;
            while (!answered) {
                com_.setInBufferCount(0);
                // One byte by itself: the silence after it makes it a boot request, not a broadcast.
                send(QByteArray(1, char(kBootSyncByte)));
                ++syncSends_;
                const Wait w = waitByte(policy_.syncAnswerMs);
                if (w == Wait::Aborted)
                    return {BootOutcome::Aborted, {}};
                if (w == Wait::PortError)
                    return {BootOutcome::PortError, portError_};
                if (w == Wait::Byte) {
                    const uint8_t b = takeByte();
                    if (policy_.syncAnswer >= 0) {
                        answered = b == policy_.syncAnswer;
                    } else {
                        // A second byte a few character times behind the first still makes two.
                        const int baud = std::max<int>(com_.appliedBaudRate(), 1200);
                        com_.waitForInput(std::max(5, 30000 / baud + 1));
                        answered = com_.InBufferCount() == 0;
                    }
                }
                if (!answered) {
                    if (++failed >= policy_.syncTries)
                        return {BootOutcome::SyncNotAnswered, {}};
                    progress(failed, progressMax);
                }
            }
            for (;;) {
                if (eraseSends_ >= policy_.eraseSends)
                    return {BootOutcome::SyncNotAnswered, {}};
                send(QByteArray(1, char(kBootEraseByte)));
                ++eraseSends_;
                eraseSentAt_ = steadyMs();
                const Wait w = waitByte(policy_.times.eraseAnswerMs);
                if (w == Wait::Aborted)
                    return {BootOutcome::Aborted, {}};
                if (w == Wait::PortError)
                    return {BootOutcome::PortError, portError_};
                if (w == Wait::Byte)
                    return {takeByte() == kBootReadyByte ? BootOutcome::Ok : BootOutcome::EraseRefused, {}};
                if (policy_.resyncOnEraseSilence) {
                    // The silence fails the try: a controller that answers 0x00 but never 0x55
                    // ends the tries like one that answers nothing.
                    if (++failed >= policy_.syncTries)
                        return {BootOutcome::SyncNotAnswered, {}};
                    progress(failed, progressMax);
                    break;
                }
            }
        }
    });
}

BootResult BootLoaderProtocol::uploadKernel(const QByteArray& kernel)
{
    const int n = static_cast<int>(kernel.size());
    if (n < 1 || n > kBootKernelMax)
        return {BootOutcome::BadInput, {}};
    return guarded([&]() -> BootResult {
        progress(0, n);
        // The boot ROM counts the bytes it takes: a byte sent again would shift the kernel, so
        // nothing here is repeated.
        auto answer = [&](int ms, uint8_t* got) -> BootOutcome {
            const Wait w = waitByte(ms);
            if (w == Wait::Aborted)
                return BootOutcome::Aborted;
            if (w == Wait::PortError)
                return BootOutcome::PortError;
            if (w == Wait::TimedOut)
                return BootOutcome::KernelNotAnswered;
            *got = takeByte();
            return BootOutcome::Ok;
        };
        for (const uint8_t lengthByte : {uint8_t(n / 256), uint8_t(n % 256)}) {
            send(QByteArray(1, char(lengthByte)));
            uint8_t echo = 0;
            const BootOutcome o = answer(policy_.times.kernelAnswerMs, &echo);
            if (o != BootOutcome::Ok)
                return {o, o == BootOutcome::PortError ? portError_ : QString()};
            if (echo != lengthByte)
                return {BootOutcome::LengthNotEchoed, {}};
        }
        for (int i = 0; i < n; ++i) {
            progress(i + 1, n);
            send(kernel.mid(i, 1));
            uint8_t ignored = 0;
            const BootOutcome o = answer(policy_.times.kernelAnswerMs, &ignored);
            if (o != BootOutcome::Ok)
                return {o, o == BootOutcome::PortError ? portError_ : QString()};
        }
        uint8_t last = 0;
        const BootOutcome o = answer(policy_.times.kernelEndMs, &last);
        if (o != BootOutcome::Ok)
            return {o, o == BootOutcome::PortError ? portError_ : QString()};
        return {last == kBootReadyByte ? BootOutcome::Ok : BootOutcome::KernelRefused, {}};
    });
}

BootResult BootLoaderProtocol::sendImage(const QByteArray& image, uint32_t start)
{
    framesAcked_ = 0;
    frameSends_ = 0;
    frameUnanswered_ = false;
    const qsizetype length = image.size();
    if (length < 1)
        return {BootOutcome::BadInput, {}};
    // A frame's address is three bytes: one past them would land at the bottom of the memory.
    if (!framesFit(length, start))
        return {BootOutcome::AddressOutOfRange, {}};
    return guarded([&]() -> BootResult {
        if (policy_.waitEraseTimeBeforeFrames && eraseSentAt_ >= 0)
            pause(static_cast<int>(std::max<qint64>(0, eraseSentAt_ + policy_.times.eraseAnswerMs - steadyMs())));
        pause(policy_.times.pauseBeforeFramesMs);
        if (aborted())
            return {BootOutcome::Aborted, {}};
        progress(0, kProgressMax);
        qsizetype offset = 0;
        uint32_t address = start;
        bool shortRead = false;
        auto more = [&] {
            const bool data = policy_.endsOnShortFrame ? !shortRead : offset < length;
            return data && (policy_.endAddress == 0 || address < policy_.endAddress);
        };
        while (more()) {
            const QByteArray chunk = image.mid(offset, kBootFrameData);
            shortRead = chunk.size() < kBootFrameData;
            const QByteArray frame = bootFrame(address, chunk);
            int sends = 0;
            for (;;) {
                if (sends >= policy_.frameSends)
                    return {BootOutcome::FrameNotAcknowledged, {}};
                com_.setInBufferCount(0);
                try {
                    send(frame);
                } catch (const vb::Error&) {
                    // The port failing right after the driver took the frame: it may have
                    // reached the controller and been stored.
                    frameUnanswered_ = com_.outputHanded();
                    throw;
                }
                ++sends;
                ++frameSends_;
                frameUnanswered_ = true;
                Wait w = waitByte(policy_.times.frameAnswerMs);
                if (w == Wait::Aborted)
                    return {BootOutcome::Aborted, {}};
                if (w == Wait::PortError)
                    return {BootOutcome::PortError, portError_};
                if (w == Wait::TimedOut)
                    continue;
                bool refused = takeByte() != kBootFrameAck;
                // After a resend the answer to an earlier send may still be on its way: take every
                // answer until the line stays quiet, so that none is taken for the next frame's and
                // none hides a refusal.
                while (sends > 1) {
                    w = waitByte(policy_.times.lateAnswerQuietMs);
                    if (w == Wait::Aborted)
                        return {BootOutcome::Aborted, {}};
                    if (w == Wait::PortError)
                        return {BootOutcome::PortError, portError_};
                    if (w == Wait::TimedOut)
                        break;
                    refused = takeByte() != kBootFrameAck || refused;
                }
                // An answer other than the acknowledgement (a refusal, or the acknowledgement
                // garbled on the line) says nothing of what the controller did with the frame: it
                // may have stored it.
                frameUnanswered_ = refused;
                if (refused)
                    return {BootOutcome::FrameRefused, {}};
                break;
            }
            ++framesAcked_;
            progress(static_cast<int>(std::min<qint64>(offset, length) * kProgressMax / length), kProgressMax);
            offset += kBootFrameData;
            address += kBootFrameData;
        }
        progress(kProgressMax, kProgressMax);
        return {BootOutcome::Ok, {}};
    });
}

} // namespace comm
