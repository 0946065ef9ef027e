// Frames of the Modbus RTU master: CRC vectors and the request/reply table.
#include "platform/smrx/rtu.h"

#include <gtest/gtest.h>

using namespace smrx;

namespace {

// Strips the spaces so frames can be written as spaced byte pairs: "01 03" becomes the two bytes
// 0x01, 0x03.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// These frames reappear as requests and replies in the table below, so a CRC fault shows up in
// both tests.
TEST(ModbusCrc, PublishedVectors)
{
    EXPECT_EQ(crc16(QByteArray("123456789")), 0x4B37); // the CRC-16/MODBUS check value
    EXPECT_EQ(withCrc(hex("01 03 00 01 00 01")), hex("01 03 00 01 00 01 D5 CA"));
    EXPECT_EQ(withCrc(hex("01 06 07 D0 00 21")), hex("01 06 07 D0 00 21 49 5F"));
    EXPECT_EQ(withCrc(hex("01 03 02 00 66")), hex("01 03 02 00 66 38 6E"));
    EXPECT_EQ(withCrc(hex("FF 03 00 00 00 01")), hex("FF 03 00 00 00 01 91 D4"));
    EXPECT_EQ(withCrc(hex("FF 03 02 00 29")), hex("FF 03 02 00 29 50 4E"));
}

// request comes from the builder under test and must equal expectedRequest. reply is fed to
// checkReply, whose verdict must be result. values are checked only when result is ResultOk.
struct FrameCase {
    const char* name;
    QByteArray request;
    const char* expectedRequest;
    const char* reply;
    int16_t result;
    std::vector<uint16_t> values;
};

// Makes gtest print just the case name instead of the raw bytes of each field.
void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << c.name;
}

class RtuFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(RtuFrames, RequestBytesAndReplyVerdict)
{
    const FrameCase& c = GetParam();
    // Comparing the spaced hex forms makes a mismatch print as readable bytes.
    EXPECT_EQ(c.request.toHex(' '), hex(c.expectedRequest).toHex(' '));
    std::vector<uint16_t> values;
    // Registers are decoded two bytes each, high byte first: in read_input_registers_fn4 the data
    // 2E 6C 78 70 gives {0x2E6C, 0x7870}.
    EXPECT_EQ(checkReply(c.request, hex(c.reply), &values), c.result);
    if (c.result == ResultOk) {
        EXPECT_EQ(values, c.values);
    }
}

// Only its count of three matters below, and even that leaves a write-several reply at 8 bytes.
const std::vector<uint16_t> kRegs = {0x0001, 0xFFFF, 0x8000};

// The lambda turns each name into the test name. bad_crc flips the last CRC byte from 6E to 6F.
// wrong_byte_count asks for 2 registers but the reply's byte count 02 covers only one. An
// exception reply sets the function's high bit (0x83, 0x86) and carries the code.
INSTANTIATE_TEST_SUITE_P(
    Table, RtuFrames,
    ::testing::Values(
        FrameCase{"read_holding_slave1", readRequest(1, 3, 1, 1), "01 03 00 01 00 01 D5 CA", "01 03 02 00 66 38 6E", ResultOk, {102}},
        FrameCase{"read_id_slave255", readRequest(255, 3, 0, 1), "FF 03 00 00 00 01 91 D4", "FF 03 02 00 29 50 4E", ResultOk, {41}},
        FrameCase{"read_ffff_is_65535", readRequest(1, 3, 5, 1), "01 03 00 05 00 01 94 0B", "01 03 02 FF FF B9 F4", ResultOk, {0xFFFF}},
        FrameCase{"read_input_registers_fn4", readRequest(1, 4, 0x8010, 2), "01 04 80 10 00 02 59 CE", "01 04 04 2E 6C 78 70 11 55", ResultOk, {0x2E6C, 0x7870}},
        FrameCase{"write_one", writeOneRequest(1, 2000, 33), "01 06 07 D0 00 21 49 5F", "01 06 07 D0 00 21 49 5F", ResultOk, {}},
        FrameCase{"write_one_broadcast", writeOneRequest(0, 12, 0), "00 06 00 0C 00 00 48 18", "00 06 00 0C 00 00 48 18", ResultOk, {}},
        FrameCase{"write_several", writeManyRequest(255, 63, {0x2F4B}), "FF 10 00 3F 00 01 02 2F 4B B7 3C", "FF 10 00 3F 00 01 24 1B", ResultOk, {}},
        FrameCase{"exception_illegal_address", readRequest(255, 3, 9999, 1), "FF 03 27 0F 00 01 AB 63", "FF 83 02 A1 01", ExIllegalDataAddress, {}},
        FrameCase{"exception_on_write", writeOneRequest(1, 61, 2), "01 06 00 3D 00 02 99 C7", "01 86 04 43 A3", ExSlaveDeviceFailure, {}},
        FrameCase{"bad_crc", readRequest(1, 3, 1, 1), "01 03 00 01 00 01 D5 CA", "01 03 02 00 66 38 6F", ErrCrc, {}},
        FrameCase{"other_slave", readRequest(1, 3, 1, 1), "01 03 00 01 00 01 D5 CA", "02 03 02 00 66 7C 6E", ErrWrongSlave, {}},
        FrameCase{"other_function", readRequest(1, 3, 1, 1), "01 03 00 01 00 01 D5 CA", "01 04 02 00 66 39 1A", ErrWrongFunction, {}},
        FrameCase{"wrong_byte_count", readRequest(1, 3, 1, 2), "01 03 00 01 00 02 95 CB", "01 03 02 00 66 38 6E", ErrBadReply, {}},
        FrameCase{"write_echo_differs", writeOneRequest(1, 2000, 33), "01 06 07 D0 00 21 49 5F", "01 06 07 D0 00 22 09 5E", ErrBadReply, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtuFrames, ExpectedReplyLengths)
{
    // 10 registers give 25 bytes: slave, function and byte count (3), plus 20 data bytes, plus 2
    // CRC bytes. One register gives 3 + 2 + 2 = 7. Both writes are answered with 6 bytes plus CRC,
    // so 8.
    EXPECT_EQ(expectedReplyLength(readRequest(1, 3, 0, 10)), 25);
    EXPECT_EQ(expectedReplyLength(readRequest(1, 4, 0, 1)), 7);
    EXPECT_EQ(expectedReplyLength(writeOneRequest(1, 0, 0)), 8);
    EXPECT_EQ(expectedReplyLength(writeManyRequest(1, 0, kRegs)), 8);
}

} // namespace
