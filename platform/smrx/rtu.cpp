/*
 * Builds Modbus RTU request frames and checks replies against the request they answer. Each
 * builder writes its fields big-endian through put16 and ends with withCrc, which appends the CRC
 * low byte first. checkReply recomputes the CRC over all but the last two reply bytes. It then
 * compares slave, function and exception form, and takes the normal reply length from
 * expectedReplyLength.
 */
#include "platform/smrx/rtu.h"

namespace smrx {

uint16_t crc16(const uint8_t* data, std::size_t n)
{
    uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

uint16_t crc16(const QByteArray& bytes)
{
    return crc16(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
}

QByteArray withCrc(QByteArray bytes)
{
    const uint16_t crc = crc16(bytes);
    // Low byte first here, unlike the big-endian register fields.
    bytes.append(static_cast<char>(crc & 0xFF));
    bytes.append(static_cast<char>(crc >> 8));
    return bytes;
}

namespace {
void put16(QByteArray& b, uint16_t v)
{
    b.append(static_cast<char>(v >> 8));
    b.append(static_cast<char>(v & 0xFF));
}
uint8_t at(const QByteArray& b, qsizetype i)
{
    return static_cast<uint8_t>(b[i]);
}
uint16_t get16(const QByteArray& b, qsizetype i)
{
    return static_cast<uint16_t>((at(b, i) << 8) | at(b, i + 1));
}
} // namespace

QByteArray readRequest(uint8_t slave, uint8_t function, uint16_t first, uint16_t count)
{
    QByteArray b;
    b.append(static_cast<char>(slave));
    b.append(static_cast<char>(function));
    put16(b, first);
    put16(b, count);
    return withCrc(b);
}

QByteArray writeOneRequest(uint8_t slave, uint16_t reg, uint16_t value)
{
    QByteArray b;
    b.append(static_cast<char>(slave));
    b.append(char(6));
    put16(b, reg);
    put16(b, value);
    return withCrc(b);
}

QByteArray writeManyRequest(uint8_t slave, uint16_t first, const std::vector<uint16_t>& values)
{
    QByteArray b;
    b.append(static_cast<char>(slave));
    b.append(char(16));
    put16(b, first);
    put16(b, static_cast<uint16_t>(values.size()));
    // The byte count is two per register: 3 registers give 6.
    b.append(static_cast<char>(values.size() * 2));
    for (uint16_t v : values)
        put16(b, v);
    return withCrc(b);
}

int expectedReplyLength(const QByteArray& request)
{
    switch (at(request, 1)) {
    case 3:
    // Slave, function, byte count, two bytes per register and the CRC: a read of 10 registers
    // gives 5 + 20 = 25 bytes.
    case 4: return 5 + 2 * get16(request, 4);
    case 6:
    // A write reply echoes slave, function, address and value or count, then the CRC: 8 bytes.
    case 16: return 8;
    default: return 5;
    }
}

int16_t checkReply(const QByteArray& request, const QByteArray& reply, std::vector<uint16_t>* values)
{
    // Five bytes is the shortest frame (an exception reply), so anything shorter is rejected
    // before any byte is read.
    if (reply.size() < 5)
        return ErrBadReply;
    const qsizetype body = reply.size() - 2;
    const uint16_t crc = crc16(reinterpret_cast<const uint8_t*>(reply.constData()), static_cast<std::size_t>(body));
    // The stored CRC is read low byte first, matching withCrc.
    if (at(reply, body) != (crc & 0xFF) || at(reply, body + 1) != (crc >> 8))
        return ErrCrc;
    if (at(reply, 0) != at(request, 0))
        return ErrWrongSlave;
    const uint8_t fn = at(request, 1);
    // Masking 0x80 lets an exception reply pass here; the next test tells it apart.
    if ((at(reply, 1) & 0x7F) != fn)
        return ErrWrongFunction;
    if (at(reply, 1) & 0x80) {
        const uint8_t code = at(reply, 2);
        // Codes 1 to 8, 10 and 11 come back as results; 0, 9 and anything above 11 are not in
        // ResultCode and count as a bad reply.
        if (reply.size() != 5 || code == 0 || code == 9 || code > 11)
            return ErrBadReply;
        return static_cast<int16_t>(code);
    }
    if (reply.size() != expectedReplyLength(request))
        return ErrBadReply;
    switch (fn) {
    case 3:
    case 4: {
        const uint16_t count = get16(request, 4);
        // The byte count must be exactly two per requested register, e.g. 20 for 10 registers.
        if (at(reply, 2) != count * 2)
            return ErrBadReply;
        if (values) {
            values->resize(count);
            for (uint16_t i = 0; i < count; ++i)
                (*values)[i] = get16(reply, 3 + 2 * i);
        }
        return ResultOk;
    }
    case 6:
        // The reply must repeat the request's first six bytes; with the CRC already checked, its
        // last two bytes then agree as well.
        return reply.left(6) == request.left(6) ? ResultOk : ErrBadReply;
    case 16:
        return reply.left(6) == request.left(6) ? ResultOk : ErrBadReply;
    default:
        return ErrBadReply;
    }
}

} // namespace smrx
