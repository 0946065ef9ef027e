#pragma once
// The processor's serial boot mode, as every loader of the suite speaks it: synchronisation
// (0x00 tries, then 0x55 answered 0xAA), the kernel upload (length echoed, each byte answered,
// then 0xAA) and the image in acknowledged 133-byte frames. The loaders differ only in what
// they pass in a BootPolicy; opening the port and choosing the speeds stay with them.
//
// Every wait polls the control in short slices that yield to the event loop, and ends on the
// caller's abort test, its time-out or a port error; every resend has a bound.
#include "platform/comm/mscomm.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

namespace comm {

inline constexpr int kBootFrameSize = 133;
inline constexpr int kBootFrameData = 128;
inline constexpr uint8_t kBootSyncByte = 0x00;
inline constexpr uint8_t kBootEraseByte = 0x55;
inline constexpr uint8_t kBootReadyByte = 0xAA;
inline constexpr uint8_t kBootFrameAck = 0x0F;
inline constexpr int kBootKernelMax = 32767;
// A frame names its address in three bytes: every byte it carries must lie below this.
inline constexpr uint32_t kBootAddressSpace = 1u << 24;

// The waits a loader may shorten (its tests do). The 100 ms after each 0x00 is not here: the
// controller tells a lone 0x00 from the start of a broadcast frame by the silence after it.
struct BootTimes {
    int eraseAnswerMs = 2000;   // after each 0x55
    int kernelAnswerMs = 1000;  // each length echo and kernel byte answer
    int kernelEndMs = 3000;     // the 0xAA after the last kernel byte
    int pauseBeforeFramesMs = 1000;
    int frameAnswerMs = 1000;
    int lateAnswerQuietMs = 1000; // silence that ends the answers to a frame sent more than once
};

struct BootPolicy {
    int syncTries = 101;       // 0x00 sends at most
    int syncAnswerMs = 100;
    // -1: any single byte answers a 0x00, and a second byte close behind it fails the try;
    // else only this byte answers, and any other fails the try at once.
    int syncAnswer = -1;
    int eraseSends = 5;        // 0x55 sends at most
    // On silence after 0x55: the try failed, back to the 0x00 tries instead of sending 0x55
    // again.
    bool resyncOnEraseSilence = false;
    // Before the first frame, let the 0x55 answer time run out first.
    bool waitEraseTimeBeforeFrames = false;
    int frameSends = 10;       // sends of one frame at most
    // The transfer ends before the frame at this address (0: at the end of the image only). An
    // image whose bytes reach it is refused before anything is sent.
    uint32_t endAddress = 0;
    // The image ends after the frame whose read came short, so one of whole frames is followed
    // by a frame of fill alone (the controller's kernel expects that frame).
    bool endsOnShortFrame = false;
    BootTimes times;
    // Runs right before each transmission (a byte, or a frame); may be empty.
    std::function<void()> beforeTransmission;
    // The caller's abort test, asked at every slice of every wait; may be empty.
    std::function<bool()> aborted;
    // Progress of each phase: synchronisation 0..100 by failed tries, kernel 0..length by bytes
    // sent, frames 0..32767 by the share of the image acknowledged.
    std::function<void(int value, int max)> progress;
};

enum class BootOutcome {
    Ok,
    Aborted,
    SyncNotAnswered,     // every 0x00 try failed, or every 0x55 went unanswered
    EraseRefused,        // 0x55 answered by another byte than 0xAA
    LengthNotEchoed,     // a kernel length byte came back changed
    KernelNotAnswered,   // a kernel byte or the closing byte went unanswered
    KernelRefused,       // the kernel upload closed with another byte than 0xAA
    FrameNotAcknowledged, // a frame went unanswered at each of its sends
    FrameRefused,        // a frame answered by another byte than 0x0F
    PortError,           // the control raised an error, the port closed under the wait or the line was lost
    BadInput,            // a kernel outside 1..32767 bytes or an empty image: nothing sent
    AddressOutOfRange,   // the image would reach past the frame addresses or the end address: nothing sent
};

struct BootResult {
    BootOutcome outcome = BootOutcome::Ok;
    QString detail; // the control's error text for PortError
    bool ok() const { return outcome == BootOutcome::Ok; }
};

// The frame for address: 128 data bytes (0xFF beyond what data holds) and the masked check value.
// Empty for a frame that would not lie below kBootAddressSpace: its address would wrap.
QByteArray bootFrame(uint32_t address, const QByteArray& data);

class BootLoaderProtocol {
public:
    // com: open, at the speed of the phase to come; the caller switches speeds between phases.
    BootLoaderProtocol(MSComm& com, BootPolicy policy);

    BootResult sync();
    BootResult uploadKernel(const QByteArray& kernel);
    BootResult sendImage(const QByteArray& image, uint32_t start);

    // 0x00 and 0x55 sends of the last sync(); frames acknowledged and frame sends of the last sendImage().
    int syncTriesSent() const { return syncSends_; }
    int eraseSends() const { return eraseSends_; }
    int framesAcknowledged() const { return framesAcked_; }
    int frameSends() const { return frameSends_; }
    // The last sendImage() ended with a frame sent and no acknowledgement taken for it (no answer,
    // or another byte): the controller may have stored it.
    bool frameUnanswered() const { return frameUnanswered_; }
    const BootPolicy& policy() const { return policy_; }
    // For a loader whose images end at different addresses.
    void setEndAddress(uint32_t address) { policy_.endAddress = address; }

private:
    enum class Wait { Byte, TimedOut, Aborted, PortError };
    Wait waitByte(int ms);
    uint8_t takeByte();
    void send(const QByteArray& bytes);
    bool aborted() const;
    bool framesFit(qsizetype length, uint32_t start) const;
    void progress(int value, int max) const;
    void pause(int ms);

    MSComm& com_;
    BootPolicy policy_;
    QString portError_;
    int syncSends_ = 0;
    int eraseSends_ = 0;
    int framesAcked_ = 0;
    int frameSends_ = 0;
    bool frameUnanswered_ = false;
    qint64 eraseSentAt_ = -1; // steady clock ms of the last 0x55
};

} // namespace comm
