// The boot-mode answer handling: synchronisation, kernel upload and frames against a device
// that answers each transmission with whatever bytes the input says. Whatever it answers, every
// phase ends within its bounds, sends no more than its policy allows, and reports success only
// for what was acknowledged.
#include "fuzz/support/harness.h"
#include "platform/comm/bootprotocol.h"
#include "platform/comm/mscomm.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

int master = -1;
comm::MSComm* com = nullptr;

// Takes what the loader sent, so the terminal never fills.
void drain()
{
    char buf[512];
    while (::read(master, buf, sizeof buf) > 0) {
    }
}

// The answers: chunks of up to three bytes, one per transmission, each after a length byte.
class Device {
public:
    Device(const uint8_t* data, size_t size)
        : data_(data)
        , size_(size)
    {
    }
    void answer()
    {
        drain();
        if (at_ >= size_)
            return;
        const size_t wanted = data_[at_] % 4;
        ++at_;
        const size_t n = std::min(wanted, size_ - at_);
        put(data_ + at_, n);
        at_ += n;
    }

private:
    // A write may be cut short by the fuzzer's timer signal; a full queue loses the rest, as a
    // line does when its receiver stops reading. Anything else is the harness's own failure.
    static void put(const uint8_t* bytes, size_t n)
    {
        size_t done = 0;
        for (int tries = 0; done < n && tries < 10; ++tries) {
            const ssize_t w = ::write(master, bytes + done, n - done);
            if (w > 0)
                done += size_t(w);
            else if (w < 0 && errno == EAGAIN)
                return;
            else if (w < 0 && errno != EINTR)
                fuzz::fail("the device could not answer", QString::fromLocal8Bit(std::strerror(errno)));
        }
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The terminal pair and the open control, made once for the whole run.
void openDevice()
{
    char name[128] = {};
    termios t{};
    cfmakeraw(&t);
    int slave = -1;
    if (openpty(&master, &slave, name, &t, nullptr) != 0)
        fuzz::fail("no terminal pair");
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    qputenv("LADRIX_COM7", name);
    com = new comm::MSComm;
    com->setCommPort(7);
    com->setSettings(QStringLiteral("625000,n,8,1"));
    com->setInputMode(comm::MSComm::comInputModeBinary);
    com->setPortOpen(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Three bytes of policy and sizes, then the answers.
    if (size < 3)
        return 0;
    if (!com)
        openDevice();
    const uint8_t p = data[0];
    comm::BootPolicy policy;
    policy.syncTries = 1 + (p & 3);
    policy.syncAnswerMs = 5;
    policy.syncAnswer = (p & 4) ? comm::kBootReadyByte : -1;
    policy.eraseSends = 1 + ((p >> 3) & 1) * 2;
    policy.resyncOnEraseSilence = p & 0x10;
    policy.waitEraseTimeBeforeFrames = p & 0x20;
    policy.frameSends = 1 + ((p >> 6) & 1) * 2;
    policy.times = {5, 5, 5, 0, 5, 5};
    const int kernelLength = 1 + data[1] % 6;
    const int frames = 1 + data[2] % 3;
    policy.endAddress = (data[2] & 0x80) ? 0x10000 + comm::kBootFrameData : 0;
    // An image of whole frames then ends with a frame of fill.
    policy.endsOnShortFrame = data[1] & 0x40;
    Device device(data + 3, size - 3);
    policy.beforeTransmission = [&device] { device.answer(); };

    drain();
    com->setInBufferCount(0);
    comm::BootLoaderProtocol loader(*com, policy);
    const comm::BootResult synced = loader.sync();
    const int sendsBound = policy.syncTries * (1 + policy.eraseSends);
    fuzz::require(loader.syncTriesSent() <= sendsBound && loader.eraseSends() <= policy.eraseSends,
                  "the synchronisation sent more than its bounds");
    fuzz::require(synced.outcome != comm::BootOutcome::PortError && synced.outcome != comm::BootOutcome::BadInput,
                  "the synchronisation failed on its own", synced.detail);
    if (!synced.ok())
        return 0;
    const comm::BootResult kernel = loader.uploadKernel(QByteArray(kernelLength, char(0x5A)));
    fuzz::require(kernel.outcome != comm::BootOutcome::PortError && kernel.outcome != comm::BootOutcome::BadInput,
                  "the kernel upload failed on its own", kernel.detail);
    if (!kernel.ok())
        return 0;
    const QByteArray image(frames * comm::kBootFrameData - (policy.endsOnShortFrame ? 0 : 7), char(0x33));
    const comm::BootResult sent = loader.sendImage(image, 0x10000);
    const int framesDue = policy.endAddress ? 1 : frames + (policy.endsOnShortFrame ? 1 : 0);
    fuzz::require(loader.frameSends() <= framesDue * policy.frameSends, "a frame was sent more often than its bound");
    fuzz::require(loader.framesAcknowledged() <= framesDue, "more frames acknowledged than sent");
    fuzz::require(!sent.ok() || loader.framesAcknowledged() == framesDue, "the image went through with frames missing",
                  QString::number(loader.framesAcknowledged()));
    fuzz::require(sent.outcome != comm::BootOutcome::PortError, "the frames failed on their own", sent.detail);
    return 0;
}
