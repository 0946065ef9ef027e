// The Modbus reply checker: any reply to any request the master builds. A reply it takes is
// exactly the reply the slave would build from the values it found.
#include "fuzz/support/harness.h"
#include "platform/smrx/rtu.h"

#include <vector>

namespace {

uint16_t get16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

QByteArray request(const uint8_t* head, std::vector<uint16_t>& writeValues)
{
    const uint8_t slave = head[0];
    // The count is limited to 0..129. The write-many case then takes count % 124; for example, a
    // raw 0x00FF gives count 125 and one written value.
    const uint16_t first = get16(head + 2), count = uint16_t(get16(head + 4) % 130);
    switch (head[1] % 4) {
    case 0: return smrx::readRequest(slave, 3, first, count);
    case 1: return smrx::readRequest(slave, 4, first, count);
    // The raw two bytes go in as the register value, so a single write can carry any 16-bit value.
    case 2: return smrx::writeOneRequest(slave, first, get16(head + 4));
    default:
        // Every written value is derived from the first address, which makes the values different
        // from one input to the next.
        writeValues.assign(size_t(count % 124), uint16_t(first ^ 0x5A5A));
        return smrx::writeManyRequest(slave, first, writeValues);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Six bytes choose the request; the rest is the reply.
    if (size < 6)
        return 0;
    std::vector<uint16_t> writeValues;
    const QByteArray req = request(data, writeValues);
    const QByteArray reply = fuzz::bytesOf(data + 6, size - 6);
    std::vector<uint16_t> values;
    // values receives the registers the checker read from a reply it takes.
    const int16_t result = smrx::checkReply(req, reply, &values);
    fuzz::require(result == smrx::ResultOk || (result >= 1 && result <= 11 && result != 9) || result == smrx::ErrCrc
                      || result == smrx::ErrWrongSlave || result == smrx::ErrWrongFunction || result == smrx::ErrBadReply,
                  "the checker answered a code no reply can give", QString::number(result));
    if (result == smrx::ResultOk) {
        // For reads, the expected reply is slave, function, a byte count of twice the value count,
        // then each value high byte first; for example, two values give a byte count of 4.
        QByteArray rebuilt = req.left(2);
        const uint8_t fn = uint8_t(req[1]);
        if (fn == 3 || fn == 4) {
            rebuilt += char(values.size() * 2);
            for (uint16_t v : values) {
                rebuilt += char(v >> 8);
                rebuilt += char(v & 0xFF);
            }
        } else {
            // For writes, a reply taken must echo the request's first six bytes: slave, function,
            // address, and value or count.
            rebuilt = req.left(6);
        }
        fuzz::require(smrx::withCrc(rebuilt) == reply, "a reply taken is not the reply of the values found", reply.toHex());
    } else if (result >= 1 && result <= 11) {
        // Any exception code must come from a five-byte reply whose function byte has its high bit
        // set.
        fuzz::require(reply.size() == 5 && (uint8_t(reply[1]) & 0x80), "an exception code from a reply that is no exception");
    }
    return 0;
}
