#include "testtools/frame/rtumaster.h"

#include "platform/smrx/rtu.h"
#include "platform/smrx/smrx.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "platform/vb/runtime.h"
#include "testtools/frame/framestate.h"
#include "testtools/frame/module1.h"

#include <algorithm>

namespace testtools {

RtuMaster::RtuMaster() = default;

void RtuMaster::setCommPort(int16_t port)
{
    lastError_ = 0;
    try {
        Com.setCommPort(port);
    } catch (const vb::Error& e) {
        lastError_ = int16_t(e.number());
    }
}

void RtuMaster::setSettings(const QString& settings)
{
    lastError_ = 0;
    try {
        Com.setSettings(settings);
    } catch (const vb::Error& e) {
        lastError_ = int16_t(e.number());
    }
}

bool RtuMaster::PortOpen() const
{
    return Com.PortOpen();
}

void RtuMaster::setPortOpen(bool open)
{
    lastError_ = 0;
    try {
        if (!open) {
            if (Com.PortOpen())
                Com.setPortOpen(false);
            return;
        }
        Com.setPortOpen(true);
        Com.setInBufferCount(0);
        Com.setInputLen(1);
    } catch (const vb::Error& e) {
        lastError_ = int16_t(e.number());
    }
}

void RtuMaster::raiseHandshakeLines()
{
    Com.setDTREnable(true);
    Com.setRTSEnable(true);
}

void RtuMaster::setTrace(std::function<void(const QString&)> tx, std::function<void(const QString&)> rx)
{
    tx_ = std::move(tx);
    rx_ = std::move(rx);
}

QString RtuMaster::hexTrace(const QByteArray& bytes)
{
    QString out;
    for (char c : bytes)
        out += QStringLiteral("%1 ").arg(uint8_t(c), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

void RtuMaster::showTx(const QByteArray& request)
{
    if (!tx_)
        return;
    QString text = hexTrace(request);
    // The calibration access code never shows: its value and the CRC that would give it away.
    const bool accessCode = request.size() == 8 && uint8_t(request[1]) == 6
                            && ((uint8_t(request[2]) << 8) | uint8_t(request[3])) == kAccessRegister;
    if (accessCode)
        text = hexTrace(request.left(4)) + QStringLiteral("** ** ** ** ");
    tx_(text);
}

void RtuMaster::showRx(const QByteArray& reply)
{
    if (rx_)
        rx_(hexTrace(reply));
}

bool RtuMaster::stopRequested() const
{
    return frameState().StopCalibration != 0;
}

// On a shared line another address is another device: once the window confirms a new one, what
// is left of a block or of a request's tries for the old one is not sent. Without a window
// sending through this master the caller's slave stands.
bool RtuMaster::stillAddressed(uint8_t slave)
{
    LinkTarget* target = vb::installed<LinkTarget>();
    if (!target || &target->link() != this)
        return true;
    return slaveAddressOf(target->addressText()) == slave;
}

// The request layer's silence between frames: short gaps slept, longer ones yield and end for
// a stop. False when the wait was ended.
bool RtuMaster::waitLineQuiet()
{
    return silence_.wait(smrx::lineCharTimeUs(Com.Settings()), [this] { return !stopRequested() && Com.PortOpen(); });
}

RtuMaster::End RtuMaster::exchange(const QByteArray& request, int replyLength, QByteArray& reply)
{
    int timeouts = 0;
    int sends = 0;
    for (;;) {
        reply.clear();
        if (!Com.PortOpen())
            return End::Failed;
        Com.setInBufferCount(0);
        showTx(request);
        if (stopRequested())
            return End::Abandoned;
        if (sends >= kMaxSends)
            return End::Failed;
        if (!waitLineQuiet())
            return stopRequested() ? End::Abandoned : End::Failed;
        // Checked here, after the last yield before the send. A request already on the line
        // keeps its wait: the old slave's late reply would be taken for the next request's.
        if (!stillAddressed(uint8_t(request[0])))
            return End::Abandoned;
        // Nothing goes on a lost line: the request waits out one time-out, slept, and fails.
        // Failing at once would let the 10 ms tick run the whole cycle without a pause.
        bool sent = false;
        try {
            if (Com.lineFault().isEmpty()) {
                Com.setOutput(request);
                sent = true;
            }
        } catch (const vb::Error&) {
            // The port went away under the request: it fails below like a lost line's.
            sent = false;
        }
        // What was handed over is on the wire for its own length, answered or not.
        silence_.quietAfter(sent ? smrx::lineCharTimeUs(Com.Settings()) * request.size() : 0);
        if (sent) {
            ++sends;
            ++sends_;
        }
        frameState().StopCalibration = 0;
        showRx(reply);
        QElapsedTimer clock;
        clock.start();
        bool timedOut = false;
        while (reply.size() < replyLength) {
            if (Com.InBufferCount() > 0) {
                reply += Com.InputBytes();
                silence_.quietAfter(0);
                showRx(reply);
                continue;
            }
            if (stopRequested())
                return End::Abandoned;
            const qint64 left = kReplyTimeoutMs - clock.elapsed();
            if (left <= 0) {
                timedOut = true;
                break;
            }
            Com.waitForInput(int(std::min<qint64>(left, comm::kWaitSliceMs)));
            if (Com.lastWaitEnd() == comm::WaitEnd::PortClosed)
                return End::Abandoned;
        }
        if (timedOut) {
            if (!Com.lineFault().isEmpty() || ++timeouts >= kTimeouts)
                return End::Failed;
            continue;
        }
        const uint16_t crc = smrx::crc16(reinterpret_cast<const uint8_t*>(reply.constData()), size_t(replyLength - 2));
        if (uint8_t(reply[replyLength - 2]) == (crc & 0xFF) && uint8_t(reply[replyLength - 1]) == (crc >> 8))
            return End::Reply;
        // A bad CRC is asked for again without counting a time-out.
    }
}

std::optional<uint16_t> RtuMaster::LeggiWord(uint8_t slave, uint16_t reg)
{
    if (busy_)
        return std::nullopt;
    busy_ = true;
    Com.setInputLen(1);
    QByteArray reply;
    const End end = exchange(smrx::readRequest(slave, 3, reg, 1), 7, reply);
    busy_ = false;
    commError_ = end == End::Failed;
    if (end != End::Reply)
        return std::nullopt;
    return uint16_t(uint8_t(reply[3]) << 8 | uint8_t(reply[4]));
}

std::optional<uint16_t> RtuMaster::ScriviWord(uint8_t slave, uint16_t reg, uint16_t value)
{
    if (busy_)
        return std::nullopt;
    busy_ = true;
    Com.setInputLen(1);
    QByteArray reply;
    const End end = exchange(smrx::writeOneRequest(slave, reg, value), 8, reply);
    busy_ = false;
    commError_ = end == End::Failed;
    if (end != End::Reply)
        return std::nullopt;
    return uint16_t(uint8_t(reply[4]) << 8 | uint8_t(reply[5]));
}

int16_t RtuMaster::ReadRegisters(int16_t slave, int16_t first, int16_t count, int16_t* data)
{
    if (slave < 1 || slave > 255 || count < 1)
        return smrx::ErrBadArgument;
    if (busy_)
        return smrx::ErrPortBusy;
    int16_t result = smrx::ResultOk;
    for (int i = 0; i < count; ++i)
        data[i] = 0;
    for (int i = 0; i < count; ++i) {
        if (!stillAddressed(uint8_t(slave)))
            return smrx::ErrAborted;
        const std::optional<uint16_t> v = LeggiWord(uint8_t(slave), uint16_t(uint16_t(first) + i));
        data[i] = v ? int16_t(*v) : int16_t(0);
        if (!v)
            result = commError_ ? smrx::ErrTimeout : smrx::ErrAborted;
    }
    return result;
}

int16_t RtuMaster::WriteRegister(int16_t slave, int16_t reg, int16_t value)
{
    return WriteRegisters(slave, reg, 1, &value);
}

int16_t RtuMaster::WriteRegisters(int16_t slave, int16_t first, int16_t count, const int16_t* data)
{
    if (slave < 1 || slave > 255 || count < 1)
        return smrx::ErrBadArgument;
    if (busy_)
        return smrx::ErrPortBusy;
    int16_t result = smrx::ResultOk;
    for (int i = 0; i < count; ++i) {
        if (!stillAddressed(uint8_t(slave)))
            return smrx::ErrAborted;
        if (!ScriviWord(uint8_t(slave), uint16_t(uint16_t(first) + i), uint16_t(data[i])))
            result = commError_ ? smrx::ErrTimeout : smrx::ErrAborted;
    }
    return result;
}

} // namespace testtools
