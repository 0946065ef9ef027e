#include "platform/smrx/smrx.h"

#include "platform/comm/inputhold.h"
#include "platform/comm/mscomm.h"
#include "platform/vb/err.h"
#include "platform/vb/runtime.h"

#include <QDeadlineTimer>
#include <algorithm>

namespace smrx {

namespace {
// Longest a request waits on its line before it asks whether the line is still there.
constexpr qint64 kLineCheckMs = 50;
} // namespace

SMRX::SMRX()
    : com_(std::make_unique<comm::MSComm>())
{
}

SMRX::~SMRX() = default;

QString SMRX::textOf(int16_t code)
{
    switch (code) {
    case ResultOk: return QStringLiteral("No error");
    case ExIllegalFunction: return QStringLiteral("Slave exception 1: illegal function");
    case ExIllegalDataAddress: return QStringLiteral("Slave exception 2: illegal data address");
    case ExIllegalDataValue: return QStringLiteral("Slave exception 3: illegal data value");
    case ExSlaveDeviceFailure: return QStringLiteral("Slave exception 4: slave device failure");
    case ExAcknowledge: return QStringLiteral("Slave exception 5: acknowledge");
    case ExSlaveBusy: return QStringLiteral("Slave exception 6: slave device busy");
    case ExNegativeAcknowledge: return QStringLiteral("Slave exception 7: negative acknowledge");
    case ExMemoryParity: return QStringLiteral("Slave exception 8: memory parity error");
    case ExGatewayPath: return QStringLiteral("Slave exception 10: gateway path unavailable");
    case ExGatewayTarget: return QStringLiteral("Slave exception 11: gateway target failed to respond");
    case ErrTimeout: return QStringLiteral("No reply from the slave within the time-out");
    case ErrPortUnavailable: return QStringLiteral("Serial port missing or in use");
    case ErrPortNotOpen: return QStringLiteral("Serial port not open");
    case ErrCrc: return QStringLiteral("Reply with a wrong CRC");
    case ErrWrongSlave: return QStringLiteral("Reply from another slave");
    case ErrWrongFunction: return QStringLiteral("Reply with another function code");
    case ErrBadReply: return QStringLiteral("Incomplete or malformed reply");
    case ErrBadArgument: return QStringLiteral("Request not sent: argument or setting out of range");
    case ErrPortBusy: return QStringLiteral("Request not sent: another request is in flight on the port");
    case ErrAborted: return QStringLiteral("Request aborted by the caller");
    case ErrLineLost: return QStringLiteral("Serial line lost during the request");
    default: return QStringLiteral("Error %1").arg(code);
    }
}

void SMRX::setCommPort(int16_t n)
{
    // A number that names no port is kept as well: the next open then fails, where keeping the
    // port set before would open a line the caller did not choose.
    commPort_ = n;
    if (n < 1)
        lastError_ = finish(ErrBadArgument);
}

void SMRX::setSettings(const QString& s)
{
    if (!comm::parseSettings(s).ok) {
        lastError_ = finish(ErrBadArgument);
        return;
    }
    if (PortOpen()) {
        try {
            com_->setSettings(s);
        } catch (const vb::Error& e) {
            lastError_ = finish(ErrBadArgument);
            errorText_ += QStringLiteral(" (%1)").arg(e.description());
            return;
        }
    }
    settings_ = s;
}

bool SMRX::PortOpen() const
{
    return com_->PortOpen();
}

void SMRX::setPortOpen(bool open)
{
    if (!open) {
        com_->setPortOpen(false);
        return;
    }
    if (PortOpen())
        return;
    try {
        com_->setCommPort(commPort_);
        if (!settings_.isEmpty())
            com_->setSettings(settings_);
        com_->setInputLen(0);
        com_->setInputMode(comm::MSComm::comInputModeBinary);
        com_->setPortOpen(true);
        ++openings_;
        lastError_ = finish(ResultOk);
        markLineQuiet(0);
    } catch (const vb::Error& e) {
        lastError_ = finish(ErrPortUnavailable);
        errorText_ += QStringLiteral(" (%1)").arg(e.description());
    }
}

int32_t SMRX::appliedBaudRate() const
{
    return com_->appliedBaudRate();
}

comm::AbortFlag SMRX::abortFlag() const
{
    return com_->abortFlag();
}

void SMRX::setAbortFlag(const comm::AbortFlag& flag)
{
    com_->setAbortFlag(flag);
}

int16_t SMRX::finish(int16_t code)
{
    errorText_ = textOf(code);
    lastResult_ = code;
    // A request refused while another is in flight is the other exchange's business.
    if (code != ErrPortBusy) {
        if (const std::optional<comm::LinkFailure> cause = linkFailureOf(code))
            comm::exchange::failed(*cause);
        else
            comm::exchange::clear();
    }
    return code;
}

int16_t SMRX::lineLost(const QString& detail)
{
    finish(ErrLineLost);
    errorText_ += QStringLiteral(" (%1)").arg(detail);
    return ErrLineLost;
}

// A wait that ran out on a line that is gone has not seen the controller's silence.
int16_t SMRX::lineLostOr(int16_t code)
{
    const QString fault = com_->lineFault();
    return fault.isEmpty() ? finish(code) : lineLost(fault);
}

std::optional<comm::LinkFailure> linkFailureOf(int16_t code)
{
    switch (code) {
    case ErrPortUnavailable: return comm::LinkFailure::PortUnavailable;
    case ErrLineLost: return comm::LinkFailure::LineLost;
    case ErrTimeout: return comm::LinkFailure::NoAnswer;
    default: return std::nullopt;
    }
}

int64_t lineCharTimeUs(const QString& settings)
{
    const comm::LineSettings s = comm::parseSettings(settings);
    const int bits = 1 + s.dataBits + (s.parity == 'N' ? 0 : 1) + (s.stopBits == QLatin1String("1") ? 1 : 2);
    return (static_cast<int64_t>(bits) * 1000000 + s.baud - 1) / s.baud;
}

int64_t SMRX::charTimeUs() const
{
    return lineCharTimeUs(com_->Settings());
}

void SMRX::markLineQuiet(int64_t stillOnWireUs)
{
    silence_.quietAfter(stillOnWireUs);
}

int16_t SMRX::waitLineIdle()
{
    int16_t code = ResultOk;
    silence_.wait(charTimeUs(), [this, &code] {
        if (!PortOpen())
            code = ErrPortNotOpen;
        else if (com_->abortFlag().isSet())
            code = ErrAborted;
        return code == ResultOk;
    });
    return code;
}

// The result of a request whose wait ended early; 0 when the wait only ran out.
int16_t SMRX::codeOfWaitEnd() const
{
    switch (com_->lastWaitEnd()) {
    case comm::WaitEnd::Aborted: return ErrAborted;
    case comm::WaitEnd::PortClosed: return ErrPortNotOpen;
    case comm::WaitEnd::PortBusy: return ErrPortBusy;
    case comm::WaitEnd::Ready:
    case comm::WaitEnd::TimedOut: break;
    }
    return ResultOk;
}

// Every write that reached the line goes into the command's record with how it ended.
int16_t SMRX::transact(const QByteArray& request, std::vector<uint16_t>* values)
{
    requestWentOut_ = false;
    const int16_t code = exchangeFrames(request, values);
    const uint8_t function = static_cast<uint8_t>(request.at(1));
    const bool refusal = code >= ExIllegalFunction && code <= ExGatewayTarget;
    if (requestWentOut_ && request.at(0) != 0 && (code == ResultOk || refusal))
        comm::commandwrites::answered();
    if (requestWentOut_ && (function == 6 || function == 16)) {
        const int registers = function == 6 ? 1 : (static_cast<uint8_t>(request.at(4)) << 8) | static_cast<uint8_t>(request.at(5));
        // An exception answer is the controller's refusal; any other failure after the request
        // left (silence, a lost line, a spoilt answer, an abort) leaves it perhaps carried out.
        const comm::WriteEnd end = code == ResultOk ? (request.at(0) == 0 ? comm::WriteEnd::Broadcast : comm::WriteEnd::Acknowledged)
                                   : refusal ? comm::WriteEnd::Refused
                                             : comm::WriteEnd::Unanswered;
        comm::commandwrites::ended(request, registers, end);
    }
    return code;
}

int16_t SMRX::exchangeFrames(const QByteArray& request, std::vector<uint16_t>* values)
{
    if (!PortOpen())
        return finish(ErrPortNotOpen);
    // Taken before anything touches the port: a request refused here must not drop the input
    // of the one in flight.
    const comm::PortClaim claim(com_->CommPort(), com_.get());
    if (!claim)
        return finish(ErrPortBusy);
    std::optional<comm::InputHold> hold;
    if (holdsInput_)
        hold.emplace();
    if (com_->abortFlag().isSet())
        return finish(ErrAborted);
    ++requestsBegun_;
    const uint8_t slave = static_cast<uint8_t>(request[0]);
    const int expected = expectedReplyLength(request);
    const int64_t charUs = charTimeUs();
    // The bytes handed over are on the wire for their own length: the line falls quiet only after
    // that, whether or not a reply comes (a broadcast's never does) or the wait ends early.
    QElapsedTimer handed;
    const auto lineQuiet = [&] {
        markLineQuiet(handed.isValid() ? charUs * request.size() - handed.nsecsElapsed() / 1000 : 0);
    };
    try {
        com_->setInBufferCount(0); // whatever is left of an earlier reply is stale
        if (const int16_t code = waitLineIdle())
            return finish(code);
        if (beforeTransmission_)
            beforeTransmission_();
        com_->setOutput(request);
        requestWentOut_ = true;
        handed.start();
        const int sendMs = static_cast<int>((charUs * request.size()) / 1000) + 1;
        // In slices: bytes a dead line never takes are not waited for as a slow line's.
        const QDeadlineTimer sendDeadline(sendMs + replyTimeoutMs_);
        for (;;) {
            const bool sent = com_->waitForOutput(static_cast<int>(std::min<qint64>(sendDeadline.remainingTime(), kLineCheckMs)));
            if (const int16_t code = sent ? int16_t{ResultOk} : codeOfWaitEnd()) {
                lineQuiet();
                return finish(code);
            }
            if (!sent && !com_->lineFault().isEmpty()) {
                lineQuiet();
                return lineLostOr(ErrTimeout);
            }
            if (sent || sendDeadline.hasExpired())
                break;
        }
    } catch (const vb::Error& e) {
        // The port was open: whatever the control raises now is the port or the line failing.
        requestWentOut_ = com_->outputHanded();
        return lineLost(e.description());
    }
    // The request is on the wire for its own length; the reply time-out runs from its end.
    const int64_t requestWireMs = (charUs * request.size() + 999) / 1000;
    if (slave == 0) {
        // No reply shows when a broadcast has left the line: a driver, an adapter or a loaded
        // computer may deliver its bytes milliseconds after the hand-over, and on a line whose
        // frames run together the controllers hear neither. The turnaround covers that, as
        // Modbus masters keep one after a broadcast for the controllers to carry it out.
        markLineQuiet(charUs * request.size() - handed.nsecsElapsed() / 1000 + kBroadcastTurnaroundUs);
        return finish(ResultOk);
    }
    QDeadlineTimer deadline(requestWireMs + replyTimeoutMs_);
    QDeadlineTimer gapDeadline(QDeadlineTimer::Forever);
    QByteArray reply;
    int need = expected;
    bool started = false;
    while (reply.size() < need) {
        QDeadlineTimer limit = deadline;
        if (auxTimeoutMs_ > 0 && started && gapDeadline.deadline() < limit.deadline())
            limit = gapDeadline;
        const qint64 left = limit.remainingTime();
        // Once the time is up, what is in the buffer is still taken: on a busy computer this
        // thread may get a core only after the controller's reply, sent in time, has come.
        const bool ranOut = left <= 0;
        if (!ranOut) {
            const bool arrived = com_->waitForInput(static_cast<int>(std::min<qint64>(left, kLineCheckMs)));
            if (const int16_t code = arrived ? int16_t{ResultOk} : codeOfWaitEnd()) {
                lineQuiet();
                return finish(code);
            }
            // A dead line is silent too: told apart here, it is not waited out as a silent controller.
            if (!arrived && !com_->lineFault().isEmpty()) {
                lineQuiet();
                return lineLostOr(ErrTimeout);
            }
        }
        QByteArray got;
        try {
            got = com_->InputBytes();
        } catch (const vb::Error& e) {
            lineQuiet();
            return lineLost(e.description());
        }
        if (got.isEmpty()) {
            if (ranOut)
                break;
            continue;
        }
        reply.append(got);
        if (!started) {
            started = true;
            // Once the reply has begun it gets its own time on the line, with some slack for
            // the operating system's scheduling.
            const qint64 wireMs = (charUs * expected + 999) / 1000 + 50;
            if (deadline.remainingTime() < wireMs)
                deadline = QDeadlineTimer(wireMs);
        }
        if (auxTimeoutMs_ > 0)
            gapDeadline = QDeadlineTimer(auxTimeoutMs_);
        if (reply.size() >= 2 && (static_cast<uint8_t>(reply[1]) & 0x80))
            need = 5;
    }
    lineQuiet();
    if (reply.isEmpty())
        return lineLostOr(ErrTimeout);
    if (reply.size() < need)
        return lineLostOr(ErrBadReply);
    return finish(checkReply(request, reply.left(need), values));
}

int16_t SMRX::read(uint8_t function, int16_t slave, int16_t first, int16_t count, int16_t* data)
{
    if (slave < 1 || slave > 255 || count < 1 || count > 125 || !data)
        return finish(ErrBadArgument);
    std::vector<uint16_t> values;
    const int16_t code = transact(readRequest(static_cast<uint8_t>(slave), function, static_cast<uint16_t>(first),
                                              static_cast<uint16_t>(count)),
                                  &values);
    if (code == ResultOk)
        for (int16_t i = 0; i < count; ++i)
            data[i] = static_cast<int16_t>(values[static_cast<std::size_t>(i)]);
    return code;
}

int16_t SMRX::ReadRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data)
{
    return read(3, slave, first, count, data);
}

int16_t SMRX::ReadInputRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data)
{
    return read(4, slave, first, count, data);
}

int16_t SMRX::WriteRegister(int16_t slave, int16_t reg, int16_t value)
{
    if (slave < 0 || slave > 255)
        return finish(ErrBadArgument);
    return transact(writeOneRequest(static_cast<uint8_t>(slave), static_cast<uint16_t>(reg), static_cast<uint16_t>(value)),
                    nullptr);
}

int16_t SMRX::WriteRegisters(int16_t slave, int16_t first, int16_t count, const int16_t* data)
{
    if (slave < 0 || slave > 255 || count < 1 || count > 123 || !data)
        return finish(ErrBadArgument);
    std::vector<uint16_t> values(static_cast<std::size_t>(count));
    for (int16_t i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<uint16_t>(data[i]);
    return transact(writeManyRequest(static_cast<uint8_t>(slave), static_cast<uint16_t>(first), values), nullptr);
}

} // namespace smrx
