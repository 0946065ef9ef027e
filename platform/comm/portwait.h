#pragma once
// What every serial wait of the suite shares: waits run on the GUI thread and yield to the
// event loop in short slices, so a window's own handlers (a Cancel button, a monitor's timer)
// run in the middle of a request. Two things keep that safe: a caller's abort flag, which ends
// the waits, and one claim per COM port number, which keeps a second exchange from
// interleaving with the one in flight.
#include <atomic>
#include <memory>

namespace comm {

// Longest a wait blocks between two yields to the event loop.
inline constexpr int kWaitSliceMs = 10;

// How the last wait of a serial control ended.
enum class WaitEnd {
    Ready,      // the input arrived / the output left
    TimedOut,
    Aborted,    // the abort flag was set
    PortBusy,   // refused at once: another wait or exchange runs on the port
    PortClosed, // not open, or closed (or reopened) by an event handler during the wait
};

// A flag the caller owns: set it from a Cancel handler, a Stop command or a window's close, and
// every wait watching it ends within a slice; while it stays set, new waits end at once. Nobody
// but the caller clears it, when it starts again. A handle: copies share one flag, so one flag
// can watch a control and the masters the same window drives. set() may come from any thread.
class AbortFlag {
public:
    AbortFlag()
        : state_(std::make_shared<std::atomic<bool>>(false))
    {
    }
    void set() { state_->store(true); }
    void clear() { state_->store(false); }
    bool isSet() const { return state_->load(); }
    bool sharesWith(const AbortFlag& other) const { return state_ == other.state_; }

private:
    std::shared_ptr<std::atomic<bool>> state_;
};

// Holds a COM port number, program-wide, for one exchange (a request and the wait for its
// answer). While held, every other claim of that number fails, whoever asks: the master and any
// control on the same number refuse their requests and waits at once, send nothing and leave the
// exchange in flight alone. A control's own waits inside a claim whose owner is that control run
// as usual: callers that write and wait on an MSComm claim with (com.CommPort(), &com). The
// owner is any non-null address that names the holder.
class PortClaim {
public:
    PortClaim(int commPort, const void* owner);
    ~PortClaim();
    PortClaim(const PortClaim&) = delete;
    PortClaim& operator=(const PortClaim&) = delete;

    explicit operator bool() const { return held_; }

    // The owner holding the number, or nullptr when it is free.
    static const void* holder(int commPort);

private:
    int commPort_;
    const void* owner_;
    bool held_ = false;
};

} // namespace comm
