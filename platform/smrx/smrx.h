#pragma once
// SMRX: the Modbus RTU master the link, monitor, memory backup and test programs talk
// through. One instance holds one serial port; each request is synchronous and waits at most
// the reply time-out (plus the reply's own time on the line once it has started to arrive).
// Slave, register, count and value travel as 16-bit signed numbers, as the callers hold them:
// register 0x8010 is passed as -32752, a value as its 16-bit pattern.
//
// Requests are made from the GUI thread and yield to the event loop while they wait, so
// windows repaint and their timers run in the middle of a request; the user's input is held
// until the request has ended (comm::InputHold):
// - A window whose waits the user must be able to end (a Leave button, the window's close) has
//   its requests take no hold (setHoldsInput(false)): its handlers then run inside the wait, and
//   it keeps them from starting another exchange on the line itself.
// - A request made while another exchange is in flight on the same COM port number (a
//   monitor's timer tick during a read, through this master or any other object on that
//   number, or a comm::PortClaim held by another owner) returns ErrPortBusy (28) at once and
//   sends nothing. The request in flight goes on undisturbed and its caller gets its own result
//   and ErrorText (the refused caller reads the busy text right after its call). Callers that
//   count link failures must not count 28, nor 29: neither says anything about the controller
//   or the line.
// - A request ends with ErrAborted (29) within a wait slice (comm::kWaitSliceMs) of the caller
//   setting the abort flag (abortFlag(), or a flag of its own attached with setAbortFlag());
//   while the flag stays set every request returns 29 at once and sends nothing, until the
//   caller clears it. An aborted request is not a time-out.
// - A handler may close the port during a request (that request returns 22), but must not
//   destroy the master: set its abort flag and delete it once the request has returned.
// - A port or line that goes away under a request (an adapter pulled out, the far side hung up)
//   ends it with ErrLineLost (30) as soon as the wait sees it, not after the reply time-out.
#include "platform/comm/linkfailure.h"
#include "platform/comm/portwait.h"
#include "platform/smrx/linesilence.h"
#include "platform/smrx/rtu.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace comm {
class MSComm;
}

namespace smrx {

// The silence a broadcast keeps after its wire time, before the frame gap: no reply shows when it
// has left the line.
inline constexpr int64_t kBroadcastTurnaroundUs = 50000;

// One character's time on a line of these settings ("19200,n,8,1"), in microseconds, rounded up.
int64_t lineCharTimeUs(const QString& settings);

class SMRX {
public:
    SMRX();
    ~SMRX();
    SMRX(const SMRX&) = delete;
    SMRX& operator=(const SMRX&) = delete;

    int16_t CommPort() const { return commPort_; }
    void setCommPort(int16_t n);

    // Empty until put. A text the port cannot take leaves LastError 27 and the old settings.
    QString Settings() const { return settings_; }
    void setSettings(const QString& s);

    bool PortOpen() const;
    void setPortOpen(bool open); // never throws: a port that cannot be opened gives LastError 21
    // Times the port was opened since the master was made.
    int32_t PortOpenings() const { return openings_; }
    // Requests begun on the open port since the master was made (a request refused as busy or
    // with a bad argument is none).
    int32_t RequestsBegun() const { return requestsBegun_; }

    int32_t ReplyTimeout() const { return replyTimeoutMs_; }
    void setReplyTimeout(int32_t ms) { replyTimeoutMs_ = ms < 0 ? 0 : ms; }

    // Longest silence between two bytes of one reply once it has begun (0: no such limit).
    int32_t AuxTimeout() const { return auxTimeoutMs_; }
    void setAuxTimeout(int32_t ms) { auxTimeoutMs_ = ms < 0 ? 0 : ms; }

    // Function 3 and function 4: count registers into first[0 .. count-1]. 0 = done.
    int16_t ReadRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data);
    int16_t ReadInputRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data);
    // Function 6 and function 16. Slave 0 is a broadcast: sent, no reply awaited, 0; the next
    // request keeps its wire time, kBroadcastTurnaroundUs and the frame gap after it.
    int16_t WriteRegister(int16_t slave, int16_t reg, int16_t value);
    int16_t WriteRegisters(int16_t slave, int16_t first, int16_t count, const int16_t* data);

    // Status of the port after opening: 0 ready, 21 missing or in use.
    int16_t LastError() const { return lastError_; }
    // The code of the last request, or of the opening when none followed it. Its cause, if it
    // is one, is also in comm::exchange, where commands read it.
    int16_t LastResult() const { return lastResult_; }
    // Text of the last error of any request or of the opening.
    QString ErrorText() const { return errorText_; }

    // Speed the port object was last set to (0 while closed).
    int32_t appliedBaudRate() const;

    // Whether the requests hold the user's input while they wait (see above); true from the start.
    bool holdsInput() const { return holdsInput_; }
    void setHoldsInput(bool hold) { holdsInput_ = hold; }

    // Runs right before each request goes out, once the line has kept its silence after the last
    // frame: a caller's transmission delay comes on top of that silence. None from the start.
    void setBeforeTransmission(std::function<void()> run) { beforeTransmission_ = std::move(run); }

    // The flag that aborts the requests (see above); each master starts with a flag of its own.
    comm::AbortFlag abortFlag() const;
    void setAbortFlag(const comm::AbortFlag& flag);

    static QString textOf(int16_t code);

private:
    int16_t lineLost(const QString& detail);
    int16_t lineLostOr(int16_t code);
    int16_t read(uint8_t function, int16_t slave, int16_t first, int16_t count, int16_t* data);
    int16_t transact(const QByteArray& request, std::vector<uint16_t>* values);
    int16_t exchangeFrames(const QByteArray& request, std::vector<uint16_t>* values);
    int16_t finish(int16_t code);
    // The line falls quiet once what is on the wire now has left it (stillOnWireUs from now).
    void markLineQuiet(int64_t stillOnWireUs);
    int16_t waitLineIdle();
    int16_t codeOfWaitEnd() const;
    int64_t charTimeUs() const;

    std::unique_ptr<comm::MSComm> com_;
    int16_t commPort_ = 1;
    QString settings_;
    int32_t replyTimeoutMs_ = 1000;
    int32_t auxTimeoutMs_ = 0;
    bool holdsInput_ = true;
    int16_t lastError_ = 0;
    int16_t lastResult_ = 0;
    int32_t openings_ = 0;
    int32_t requestsBegun_ = 0;
    bool requestWentOut_ = false;
    QString errorText_;
    std::function<void()> beforeTransmission_;
    LineSilence silence_;
};

// The cause a result code stands for when a command reports it: 21 a port that did not open, 30 a
// port or line gone after the opening, 20 a silent controller. Nothing for a success, for an
// answer the controller gave, for a request that never reached the line (27, 28, 29), and for a
// port the program itself closed under a request (22): the program's own act says nothing about
// the port or the line.
std::optional<comm::LinkFailure> linkFailureOf(int16_t code);

} // namespace smrx
