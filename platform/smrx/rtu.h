#pragma once
// Modbus RTU frames as the master builds and checks them: CRC-16/MODBUS, requests of the
// functions 3, 4, 6 and 16, and the reply checks that turn a reply into a result code.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace smrx {

// Result codes of the requests (0 = done). 1 to 11 are the slave's exception codes.
enum ResultCode : int16_t {
    ResultOk = 0,
    ExIllegalFunction = 1,
    ExIllegalDataAddress = 2,
    ExIllegalDataValue = 3,
    ExSlaveDeviceFailure = 4,
    ExAcknowledge = 5,
    ExSlaveBusy = 6,
    ExNegativeAcknowledge = 7,
    ExMemoryParity = 8,
    ExGatewayPath = 10,
    ExGatewayTarget = 11,
    ErrTimeout = 20,         // no reply within the reply time-out
    ErrPortUnavailable = 21, // port missing or in use
    ErrPortNotOpen = 22,
    ErrCrc = 23,
    ErrWrongSlave = 24,
    ErrWrongFunction = 25,
    ErrBadReply = 26,        // incomplete reply, wrong byte count or echo, unknown exception
    ErrBadArgument = 27,     // slave, count or settings out of range; nothing was sent
    ErrPortBusy = 28,        // another request is in flight on the port number; nothing was sent
    ErrAborted = 29,         // the caller's abort flag ended the request
    ErrLineLost = 30,        // the port or the line went away during the request
};

uint16_t crc16(const uint8_t* data, std::size_t n);
uint16_t crc16(const QByteArray& bytes);
// bytes followed by their CRC, low byte first.
QByteArray withCrc(QByteArray bytes);

QByteArray readRequest(uint8_t slave, uint8_t function, uint16_t first, uint16_t count);
QByteArray writeOneRequest(uint8_t slave, uint16_t reg, uint16_t value);
QByteArray writeManyRequest(uint8_t slave, uint16_t first, const std::vector<uint16_t>& values);

// The silence that tells RTU frames apart, in microseconds: 3.5 character times of charUs,
// and at least 1.75 ms (what they come to at 19200 bit/s; faster lines keep that time).
constexpr int64_t frameGapUs(int64_t charUs)
{
    return charUs * 35 / 10 > 1750 ? charUs * 35 / 10 : 1750;
}

// Length of the normal reply to request (an exception reply is 5 bytes).
int expectedReplyLength(const QByteArray& request);

// Judges a complete reply to request: CRC first, then slave, function, exception, byte count
// or echo. On success the registers of a read go to values.
int16_t checkReply(const QByteArray& request, const QByteArray& reply, std::vector<uint16_t>* values = nullptr);

} // namespace smrx
