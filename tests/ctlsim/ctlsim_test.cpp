// The controller simulator: its boot mode played byte by byte as the loaders play it, its
// register map, its pacing and its life as a child process.
#include "platform/comm/framemask.h"
#include "platform/comm/imageheadermask.h"
#include "platform/comm/mscomm.h"
#include "platform/smrx/accesscodes.h"
#include "platform/smrx/smrx.h"
#include "tests/ctlsim/ctlsim_helpers.h"
#include "tests/support/simcontroller.h"
#include "tests/support/tempdir.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>

using ctlsimtest::openMaster;
using ctlsimtest::pattern;
using testsupport::SimulatedController;

namespace {

// The bytes of a boot-mode download, sent over the serial control with bounded waits.
class Loader {
public:
    // Opens the port at 19200, the speed the synchronisation bytes go at; kernel() moves it to
    // 57600. Binary input mode with an input length of 1 lets answer() take the controller's bytes
    // one at a time, with no text conversion.
    explicit Loader(int comPort)
    {
        com.setCommPort(comPort);
        com.setSettings(QStringLiteral("19200,N,8,1"));
        com.setPortOpen(true);
        com.setInputLen(1);
        com.setInputMode(comm::MSComm::comInputModeBinary);
    }
    // The answer byte, or -1 after ms of silence.
    int answer(int ms)
    {
        // Waits only while nothing has arrived, and never longer than the time left. A byte
        // already in the buffer is returned at once, even if it came before the request that is
        // now being answered.
        QDeadlineTimer deadline(ms);
        while (com.InBufferCount() == 0) {
            if (deadline.hasExpired())
                return -1;
            com.waitForInput(static_cast<int>(deadline.remainingTime()));
        }
        // Casting through uint8_t returns 0..255, so an answer of 0xFF cannot be mistaken for the
        // -1 of silence.
        return static_cast<uint8_t>(com.InputBytes()[0]);
    }
    // One byte out, then the first byte back within ms. The value of the answer is left for the
    // caller to check.
    int exchange(uint8_t b, int ms = 1000)
    {
        com.setOutput(QByteArray(1, static_cast<char>(b)));
        return answer(ms);
    }
    bool sync()
    {
        // Drops any stale byte, such as a late echo from an earlier session, so that it is not
        // read as the answer to this 0x00.
        com.setInBufferCount(0);
        // The first 0x00 gets a short 200 ms wait, and any answer byte passes. Only the 0x55 must
        // come back as 0xAA. With && the 0x55 is never sent after a silent 0x00.
        return exchange(0x00, 200) >= 0 && exchange(0x55) == 0xAA;
    }
    bool kernel(const QByteArray& k)
    {
        // The kernel phase runs at 57600, so a caller that had set another speed has it replaced
        // here.
        com.setSettings(QStringLiteral("57600,N,8,1"));
        const int n = static_cast<int>(k.size());
        // The length goes high byte first, and each byte must be echoed unchanged. A 300-byte
        // kernel sends 0x01 then 0x2C (1 × 256 + 44).
        if (exchange(static_cast<uint8_t>(n / 256)) != n / 256 || exchange(static_cast<uint8_t>(n % 256)) != n % 256)
            return false;
        // Every kernel byte needs some answer in time, but its value is not compared. The download
        // then stands only if a final 0xAA follows.
        for (char c : k)
            if (exchange(static_cast<uint8_t>(c)) < 0)
                return false;
        return answer(1000) == 0xAA;
    }
    // Builds 133 bytes: a 3-byte big-endian address (bits above 23 are dropped), 128 data bytes
    // and a 2-byte check, high byte first.
    static QByteArray frame(uint32_t address, const QByteArray& data, uint16_t mask = comm::kFrameChecksumMask)
    {
        QByteArray f;
        f.append(static_cast<char>(address >> 16));
        f.append(static_cast<char>(address >> 8));
        f.append(static_cast<char>(address));
        // leftJustified pads short data with 0xFF and, with truncate set, cuts longer data to 128.
        // A last slice of 72 bytes gets 56 bytes of 0xFF.
        f.append(data.leftJustified(128, char(0xFF), true));
        // The sum covers the address bytes as well as the data, 131 bytes in all. Only its low 16
        // bits survive the XOR with the mask.
        uint32_t sum = 0;
        for (char c : f)
            sum += static_cast<uint8_t>(c);
        const uint16_t check = static_cast<uint16_t>(sum ^ mask);
        f.append(static_cast<char>(check >> 8));
        f.append(static_cast<char>(check & 0xFF));
        return f;
    }
    // Up to n answer bytes, or those that came within ms.
    QByteArray collect(int n, int ms)
    {
        // Reads until n bytes have come or the deadline passes. It may return fewer bytes, or
        // none, for callers that expect a shortfall or silence.
        QByteArray got;
        QDeadlineTimer deadline(ms);
        // It waits only on an empty buffer, so bytes that are already queued are taken without
        // delay.
        while (got.size() < n && !deadline.hasExpired()) {
            if (com.InBufferCount() == 0)
                com.waitForInput(static_cast<int>(deadline.remainingTime()));
            got.append(com.InputBytes());
        }
        return got;
    }
    int sendFrame(const QByteArray& f, int ms = 1000)
    {
        // Clearing the input first keeps a late acknowledgement of an earlier frame from being
        // read as this frame's answer.
        com.setInBufferCount(0);
        com.setOutput(f);
        return answer(ms);
    }
    // Every frame of an image from start; true when each was acknowledged.
    bool image(uint32_t start, const QByteArray& img)
    {
        // Slices the image into 128-byte frames at start + off. A 200-byte image gives frames at
        // start and start + 128, the second padded by frame(). The loop stops at the first frame
        // whose answer is not 0x0F.
        for (qsizetype off = 0; off < img.size(); off += 128)
            if (sendFrame(frame(start + static_cast<uint32_t>(off), img.mid(off, 128))) != 0x0F)
                return false;
        return true;
    }
    // Public so that tests can put raw bytes on the line and gather the answers themselves,
    // bypassing the protocol helpers.
    comm::MSComm com;
};

// An 8-byte image header over the region [start, start + n), as the build writes it.
void writeHeader(QByteArray& img, uint32_t start, uint32_t n)
{
    // L is the length that follows the 8 header bytes. For n = 200 at start 0, L = 192.
    const uint32_t L = n - 8;
    uint32_t sum = 0;
    // The loop runs from start + 8 to start + 8 + L inclusive, which is L + 1 bytes. The min keeps
    // the index inside img, so a sum that reaches past the end reads the last byte again. For n =
    // 200, index 200 is read as 199.
    for (uint32_t i = start + 8; i <= start + 8 + L; ++i)
        sum += static_cast<uint8_t>(img[std::min<qsizetype>(i, img.size() - 1)]);
    // The sum is taken before the header bytes are written, and it does not cover them, so the two
    // writes below leave it valid.
    const uint32_t s = sum ^ comm::kImageHeaderMask;
    for (int k = 0; k < 4; ++k) {
        // L fills bytes start..start+3 and the masked sum fills start+4..start+7, both big-endian.
        img[start + k] = static_cast<char>(L >> (24 - 8 * k));
        img[start + 4 + k] = static_cast<char>(s >> (24 - 8 * k));
    }
}

TEST(CtlsimBoot, DownloadIsAcknowledgedKeptInTheMemoryFileAndHeaderChecked)
{
    testsupport::TempDir dir;
    // The memory file is given here so that the test can read back, from disk, what the controller
    // kept.
    ctlsim::Config cfg = testsupport::modelConfig("KR310");
    cfg.memoryFile = dir.file(QStringLiteral("memory.bin"));
    SimulatedController sim(cfg);
    const QByteArray kernel = pattern(300, 1);
    QByteArray img = pattern(200, 7); // two frames, the second with 72 image bytes
    writeHeader(img, 0, static_cast<uint32_t>(img.size()));
    {
        Loader l(sim.comPort());
        ASSERT_TRUE(l.sync());
        ASSERT_TRUE(l.kernel(kernel));
        ASSERT_TRUE(l.image(0, img));
    }
    // Flushing before the read makes the memory file hold the download.
    sim->flushMemory();
    EXPECT_EQ(sim->kernel(), kernel);
    const QByteArray mem = dir.read(QStringLiteral("memory.bin"));
    // Two whole frames cover 256 bytes, so the file is 256 long although the image is 200. The 56
    // bytes of padding lie past mem.left(200).
    ASSERT_EQ(mem.size(), 256);
    EXPECT_EQ(mem.left(200), img);
    ASSERT_EQ(sim->transfers().size(), 1u);
    EXPECT_EQ(sim->transfers()[0].frames, 2);
    EXPECT_EQ(sim->transfers()[0].header, ctlsim::TransferRecord::Valid);

    // A Modbus request after the transfer finds the controller running again.
    smrx::SMRX m;
    openMaster(m, sim.comPort());
    int16_t id = 0;
    EXPECT_EQ(m.ReadRegisters(255, 0, 1, &id), 0);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(sim->mode(), ctlsim::Mode::Modbus);
}

TEST(CtlsimBoot, FirmwareAndProgramRegionsOfOneImageAreBothChecked)
{
    SimulatedController sim(testsupport::modelConfig("KR470A"));
    // The first 0xF000 bytes form one headed region, and the last 0x300 bytes form a second one
    // that starts at 0xF000.
    QByteArray img = pattern(0xF000 + 0x300, 3); // the 64 KB program layout
    writeHeader(img, 0, 0xF000);
    writeHeader(img, 0xF000, static_cast<uint32_t>(img.size()) - 0xF000);
    QByteArray bad = img;
    bad[0xF100] = static_cast<char>(bad[0xF100] ^ 1); // inside the program region
    // Each image is a separate download with its own loader. The loader goes out of scope before
    // the next one opens the port, so the two show up as two transfer records.
    for (const QByteArray& image : {img, bad}) {
        Loader l(sim.comPort());
        ASSERT_TRUE(l.sync());
        ASSERT_TRUE(l.kernel(pattern(16, 2)));
        ASSERT_TRUE(l.image(0, image));
    }
    sim->flushMemory();
    const auto t = sim->transfers();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].header, ctlsim::TransferRecord::Valid);
    EXPECT_EQ(t[0].regions, 2);
    EXPECT_EQ(t[1].header, ctlsim::TransferRecord::Invalid);
    // The flipped byte lies only in the second region. The first region still checks, so one
    // region counts and the header as a whole is Invalid.
    EXPECT_EQ(t[1].regions, 1);
}

TEST(CtlsimBoot, ExpansionImageAfterTheExternalFlashDoesNotOverwriteTheProgram)
{
    testsupport::TempDir dir;
    ctlsim::Config cfg = testsupport::modelConfig("MT560");
    cfg.memoryFile = dir.file(QStringLiteral("memory.bin"));
    SimulatedController sim(cfg);
    QByteArray program = pattern(256, 1);
    writeHeader(program, 0, 256);
    QByteArray external = pattern(256, 2);
    writeHeader(external, 0, 256);
    const QByteArray fpga = pattern(256, 3);
    {
        // Program at 0, external flash at 0x20000, expansion at 0, as one download.
        Loader l(sim.comPort());
        ASSERT_TRUE(l.sync());
        ASSERT_TRUE(l.kernel(pattern(8, 0)));
        ASSERT_TRUE(l.image(0, program));
        ASSERT_TRUE(l.image(0x20000, external));
        ASSERT_TRUE(l.image(0, fpga));
    }
    sim->flushMemory();
    const QByteArray mem = dir.read(QStringLiteral("memory.bin"));
    // 0x20000 plus one 256-byte frame for the external flash. The third image, again at 0, does
    // not land here.
    ASSERT_EQ(mem.size(), 0x20100);
    EXPECT_EQ(mem.left(256), program);
    EXPECT_EQ(mem.mid(0x20000), external);
    EXPECT_EQ(sim->expansionMemory(), fpga);
    EXPECT_EQ(dir.read(QStringLiteral("memory.bin.exp")), fpga);
    const auto t = sim->transfers();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].header, ctlsim::TransferRecord::Valid);
    EXPECT_EQ(t[1].header, ctlsim::TransferRecord::Valid);
    EXPECT_TRUE(t[2].expansion);
    // The expansion image carries no header of its own, and its record shows it as not checked
    // rather than invalid.
    EXPECT_EQ(t[2].header, ctlsim::TransferRecord::NotChecked);
}

// The program region of an image as the build links it at origin: the header, the entry table,
// code, the program's name, and the (empty) data image that closes the region. Its header is
// written where the region ends up.
QByteArray programRegion(const QByteArray& name, uint32_t origin)
{
    // The region is 0x100 bytes of pattern. The replace below swaps name.size() + 1 bytes for the
    // name and its zero, so the size stays 0x100.
    QByteArray region = pattern(0x100, 5);
    // Writes v big-endian at offset `at`. The entries hold absolute addresses, so for origin
    // 0x10000 the name's entry is 0x10060.
    auto put32 = [&region](int at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            region[at + k] = static_cast<char>(v >> (24 - 8 * k));
    };
    constexpr int kNameAt = 0x60;
    region.replace(kNameAt, name.size() + 1, name + '\0');
    put32(0x1C, origin + kNameAt);                             // the name's entry
    // origin + 0x100 points just past the region. With 0x28 and 0x2C equal, the data image is
    // empty.
    put32(0x24, origin + static_cast<uint32_t>(region.size())); // the data image's load address
    put32(0x28, 0x400000);
    put32(0x2C, 0x400000); // no initialised data
    return region;
}

// The program name the controller reports (register 11 asks for it).
QByteArray reportedName(int comPort)
{
    smrx::SMRX m;
    openMaster(m, comPort);
    // 40 words carry up to 80 name characters, high byte first in each word.
    int16_t w[40] = {};
    // Any Modbus failure yields a fixed text, so the test's comparison fails and shows it instead
    // of reading stale words.
    if (m.WriteRegister(255, 11, 1) != 0 || m.ReadRegisters(255, static_cast<int16_t>(0x8010), 40, w) != 0)
        return "(no answer)";
    QByteArray name;
    for (int16_t v : w)
        name.append(static_cast<char>(static_cast<uint16_t>(v) >> 8)).append(static_cast<char>(v & 0xFF));
    // If there is no zero byte, indexOf returns -1 and left(-1) keeps all 80 bytes.
    return name.left(name.indexOf('\0'));
}

TEST(CtlsimBoot, TheNameOfTheProgramDownloadedIsReported)
{
    // The lambda builds the config in place, so the preset name is set before the simulator
    // starts.
    SimulatedController sim([] {
        ctlsim::Config cfg = testsupport::modelConfig("KR480x1");
        cfg.programName = QStringLiteral(".lxpOld 1111");
        return cfg;
    }());
    // Each download gets a fresh loader, destroyed on return, so reportedName() can then open the
    // port.
    auto download = [&sim](const QByteArray& image) {
        Loader l(sim.comPort());
        return l.sync() && l.kernel(pattern(16, 2)) && l.image(0, image);
    };

    // The program alone, linked at 0x10000 and sent from 0.
    QByteArray program = programRegion(".lxpPlant 8D1A", 0x10000);
    writeHeader(program, 0, static_cast<uint32_t>(program.size()));
    ASSERT_TRUE(download(program));
    EXPECT_EQ(reportedName(sim.comPort()), QByteArray(".lxpPlant 8D1A"));

    // Firmware and program in one image (the 64 KB layout): the program region tells.
    QByteArray both = pattern(0xF000, 3) + programRegion(".lxpPumps 0C2F", 0x10000);
    writeHeader(both, 0, 0xF000);
    writeHeader(both, 0xF000, static_cast<uint32_t>(both.size()) - 0xF000);
    ASSERT_TRUE(download(both));
    EXPECT_EQ(reportedName(sim.comPort()), QByteArray(".lxpPumps 0C2F"));

    // A firmware image alone leaves the program, and its name, as they were; so does a region
    // whose table points outside it.
    QByteArray firmware = pattern(0x2000, 9);
    writeHeader(firmware, 0, 0x2000);
    ASSERT_TRUE(download(firmware));
    QByteArray stray = programRegion(".lxpStray 0000", 0x10000);
    // This sets the top byte of the entry, turning 0x00010060 into 0x7F010060. The header is
    // written afterwards, so the image still checks and only the table is wrong.
    stray[0x1C] = 0x7F; // the name's entry far beyond the region
    writeHeader(stray, 0, static_cast<uint32_t>(stray.size()));
    ASSERT_TRUE(download(stray));
    EXPECT_EQ(reportedName(sim.comPort()), QByteArray(".lxpPumps 0C2F"));
}

TEST(CtlsimBoot, FramesAreChecked)
{
    SimulatedController sim(testsupport::modelConfig("MT640"));
    Loader l(sim.comPort());
    ASSERT_TRUE(l.sync());
    ASSERT_TRUE(l.kernel(pattern(8, 0)));
    const QByteArray data = pattern(128, 5);
    // XOR with the mask's lowest bit flips the lowest bit of the check value.
    EXPECT_NE(l.sendFrame(Loader::frame(0, data, comm::kFrameChecksumMask ^ 1)), 0x0F); // wrong check value
    EXPECT_NE(l.sendFrame(Loader::frame(0x1000, data)), 0x0F);                           // no transfer starts there
    // These data come after the transfer at 0 was refused twice. 0x20000 is accepted as a start,
    // which makes 0x20080 the only frame that may follow.
    EXPECT_EQ(l.sendFrame(Loader::frame(0x20000, data)), 0x0F);                          // the second image's start
    // Jumping to 0x20100 skips 0x20080 and is the third refusal counted below.
    EXPECT_NE(l.sendFrame(Loader::frame(0x20100, data)), 0x0F);                          // a frame skipped

    ctlsim::Faults f;
    f.withholdAcks = 1;
    sim->setFaults(f);
    const QByteArray next = Loader::frame(0x20080, data);
    // The 100 ms wait runs out on the withheld answer. The same frame sent again is then
    // acknowledged and counted as a repeat, not as a new frame.
    EXPECT_EQ(l.sendFrame(next, 100), -1);  // withheld: the master sends it again
    EXPECT_EQ(l.sendFrame(next), 0x0F);
    const ctlsim::Stats s = sim->stats();
    EXPECT_EQ(s.framesRefused, 3);
    EXPECT_EQ(s.framesRepeated, 1);
    EXPECT_EQ(s.acksWithheld, 1);
}

TEST(CtlsimBoot, SynchronisationAndKernelFaults)
{
    SimulatedController sim(testsupport::modelConfig("KR480x1"));
    ctlsim::Faults f;
    f.ignoreSync = 1;
    f.refuseErase = true;
    sim->setFaults(f);
    Loader l(sim.comPort());
    // With ignoreSync = 1 the first synchronisation byte alone goes unanswered, and the next 0x00
    // is echoed.
    EXPECT_EQ(l.exchange(0x00, 100), -1); // unanswered try
    EXPECT_EQ(l.exchange(0x00, 200), 0x00);
    // refuseErase keeps 0x55 from being answered with 0xAA.
    EXPECT_NE(l.exchange(0x55), 0xAA);

    // Resetting to {} first keeps the earlier sync and erase faults from carrying over into the
    // kernel check.
    f = {};
    f.refuseKernel = true;
    sim->setFaults(f);
    ASSERT_TRUE(l.sync());
    // The 4-byte kernel sends length bytes 0x00 and 0x04, and the refusal makes kernel() return
    // false.
    EXPECT_FALSE(l.kernel(pattern(4, 0)));
    sim->setFaults({});
    ASSERT_TRUE(l.sync());
    EXPECT_TRUE(l.kernel(pattern(4, 0)));
}

// Controller answers the loaders must cope with, byte by byte: what goes out, and what comes
// back within a short wait (nothing, where the controller stays silent).
struct BootAnswerCase {
    const char* name;
    // A captureless lambda from the table converts to this pointer and changes only the fields its
    // case needs.
    void (*inject)(ctlsim::Faults&);
    // An empty answer means the controller must stay silent after that byte.
    std::vector<std::pair<const char*, const char*>> steps; // sent, answered (hexadecimal)
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const BootAnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class CtlsimBootAnswers : public ::testing::TestWithParam<BootAnswerCase> {};

TEST_P(CtlsimBootAnswers, AnswersFollowTheInjectedFault)
{
    SimulatedController sim(testsupport::modelConfig("MT560"));
    ctlsim::Faults f;
    GetParam().inject(f);
    sim->setFaults(f);
    Loader l(sim.comPort());
    // The steps send raw bytes without clearing the input first, so a surplus byte left by one
    // step shows up in the next step's comparison.
    for (const auto& [sent, answered] : GetParam().steps) {
        const QByteArray expected = QByteArray::fromHex(answered);
        l.com.setOutput(QByteArray::fromHex(sent));
        // Silence is checked by waiting 150 ms for a single byte that must not come. An expected
        // answer is given up to 1000 ms to arrive in full.
        const QByteArray got = l.collect(expected.isEmpty() ? 1 : static_cast<int>(expected.size()), expected.isEmpty() ? 150 : 1000);
        EXPECT_EQ(got.toHex(' '), expected.toHex(' ')) << "after " << sent;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CtlsimBootAnswers,
    ::testing::Values(
        BootAnswerCase{"two_bytes_answer_a_sync_byte", [](ctlsim::Faults& f) { f.oddSyncAnswers = 1; },
                       {{"00", "0000"}, {"00", "00"}, {"55", "AA"}}},
        BootAnswerCase{"another_byte_answers_a_sync_byte",
                       [](ctlsim::Faults& f) {
                           f.oddSyncAnswers = 1;
                           f.oddSyncAnswer = QByteArray(1, char(0x7F));
                       },
                       {{"00", "7F"}, {"00", "00"}, {"55", "AA"}}},
        BootAnswerCase{"erase_byte_left_unanswered", [](ctlsim::Faults& f) { f.ignoreErase = 1; },
                       {{"00", "00"}, {"55", ""}, {"00", "00"}, {"55", "AA"}}},
        BootAnswerCase{"length_byte_echoed_as_another_value", [](ctlsim::Faults& f) { f.badLengthEchoes = 1; },
                       {{"00", "00"}, {"55", "AA"}, {"01", "FE"}, {"2C", "2C"}}},
        BootAnswerCase{"kernel_falls_silent_from_its_third_byte", [](ctlsim::Faults& f) { f.silentFromKernelByte = 2; },
                       {{"00", "00"}, {"55", "AA"}, {"00", "00"}, {"04", "04"}, {"11", "11"}, {"22", "22"}, {"33", ""},
                        {"44", ""}, {"00", ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CtlsimBoot, LateAcknowledgementMeetsTheRepeatedFrame)
{
    SimulatedController sim(testsupport::modelConfig("MT640"));
    Loader l(sim.comPort());
    ASSERT_TRUE(l.sync());
    ASSERT_TRUE(l.kernel(pattern(8, 0)));
    ctlsim::Faults f;
    f.lateAcks = 1;
    f.lateAckMs = 300;
    sim->setFaults(f);
    const QByteArray frame = Loader::frame(0, pattern(128, 9));
    // The late answer comes after about 300 ms, well past the master's 100 ms wait.
    EXPECT_EQ(l.sendFrame(frame, 100), -1); // the master's wait runs out first
    l.com.setInBufferCount(0);
    l.com.setOutput(frame); // the same frame again
    // Both bytes arrive within one collect: the late acknowledgement of the first sending, then
    // the answer to the repeat.
    EXPECT_EQ(l.collect(2, 1000).toHex(' '), QByteArray("0f 0f")); // the late answer, then the repeat's
    const ctlsim::Stats s = sim->stats();
    EXPECT_EQ(s.acksLate, 1);
    EXPECT_EQ(s.framesRepeated, 1);
}

// The acknowledgement of a frame arrives only after the master has sent the frame again, ahead
// of the answer to that resend: here a refusal.
TEST(CtlsimBoot, StaleAcknowledgementArrivesAfterTheResendAheadOfItsAnswer)
{
    ctlsim::Config cfg = testsupport::modelConfig("KR470A");
    cfg.faults.staleAckFrame = 1;
    // Here the resend is refused, so its answer differs from the stale 0x0F that comes before it.
    cfg.faults.refuseFrameNumber = 2; // the resend
    SimulatedController sim(cfg);
    Loader l(sim.comPort());
    ASSERT_TRUE(l.sync());
    ASSERT_TRUE(l.kernel(pattern(8, 0)));
    ASSERT_EQ(l.sendFrame(Loader::frame(0, pattern(128, 1))), 0x0F);
    const QByteArray second = Loader::frame(128, pattern(128, 2));
    EXPECT_EQ(l.sendFrame(second, 200), -1); // nothing within the master's wait
    l.com.setInBufferCount(0);
    l.com.setOutput(second);
    EXPECT_EQ(l.collect(1, 1000).toHex(), QByteArray("0f")); // the first sending's, stale
    QElapsedTimer gap;
    gap.start();
    EXPECT_EQ(l.collect(1, 1000).toHex(), QByteArray("e1")); // the resend's own answer
    // Half of the gap is enough to show that the two answers came separately, while a loaded
    // machine still passes.
    EXPECT_GE(gap.elapsed(), ctlsim::kStaleAckGapMs / 2);
    EXPECT_EQ(sim->stats().acksStale, 1);
    const std::vector<ctlsim::LogEntry> log = sim->log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().kind, ctlsim::LogEntry::Kind::Transfer);
    EXPECT_EQ(log.back().faults, (QStringList{QStringLiteral("stale-ack"), QStringLiteral("refuse-frame")}));
}

TEST(CtlsimBoot, FallenSilentFromAFrameItRestartsInItsMainProgram)
{
    ctlsim::Config cfg = testsupport::modelConfig("KR470A");
    cfg.faults.silentFromFrame = 2;
    // Once it falls silent, the controller leaves boot mode on its own after 400 ms of idle line.
    cfg.bootIdleRestartMs = 400;
    SimulatedController sim(cfg);
    QElapsedTimer sinceSilent;
    {
        Loader l(sim.comPort());
        ASSERT_TRUE(l.sync());
        ASSERT_TRUE(l.kernel(pattern(8, 0)));
        const QByteArray image = pattern(256, 1);
        ASSERT_TRUE(l.image(0, image));
        // The second block sent again, as after an answer that came late, is still the second.
        EXPECT_EQ(l.sendFrame(Loader::frame(128, image.mid(128))), 0x0F);
        const QByteArray third = Loader::frame(256, pattern(128, 3));
        sinceSilent.start();
        // Both tries of the third frame time out. The repeat of the second frame above did not
        // move the point where the silence begins.
        EXPECT_EQ(l.sendFrame(third, 150), -1);
        EXPECT_EQ(l.sendFrame(third, 150), -1);
        l.com.setOutput(QByteArray(1, '\0')); // nor does a new synchronisation wake it
        EXPECT_EQ(l.collect(1, 50), QByteArray());
    }
    smrx::SMRX m;
    // The short 100 ms reply timeout lets the loop below retry often until the controller is back
    // in Modbus mode.
    openMaster(m, sim.comPort(), 100);
    int16_t id = 0;
    int result = -1;
    QDeadlineTimer deadline(5000);
    // Retries for up to 5 s, because the restart comes only after the idle time has run out.
    while (result != 0 && !deadline.hasExpired())
        result = m.ReadRegisters(255, 0, 1, &id);
    ASSERT_EQ(result, 0);
    // The 50 ms allowance covers the timer starting slightly after the silence began.
    EXPECT_GE(sinceSilent.elapsed(), cfg.bootIdleRestartMs - 50);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(sim->mode(), ctlsim::Mode::Modbus);
    EXPECT_EQ(sim->stats().silences, 1);
    EXPECT_EQ(sim->stats().framesRepeated, 1);
    const std::vector<ctlsim::LogEntry> log = sim->log();
    const auto transfer = std::find_if(log.begin(), log.end(), [](const auto& e) { return e.kind == ctlsim::LogEntry::Kind::Transfer; });
    ASSERT_NE(transfer, log.end());
    // Two frames counted: the repeat is not counted again, and the frame met by silence is not
    // counted at all.
    EXPECT_EQ(transfer->count, 2);
    EXPECT_EQ(transfer->answer, ctlsim::LogEntry::Answer::Silence);
    EXPECT_EQ(transfer->faults, QStringList{QStringLiteral("silent-from-frame")});
}

TEST(CtlsimRegisters, IdentificationNameClockAndCalibration)
{
    ctlsim::Config cfg = testsupport::modelConfig("MT560");
    // With bootSoftware and fastCable set, register 0 reads 41 with its top bit set, and the
    // master talks at 57600.
    cfg.bootSoftware = true;
    cfg.fastCable = true;
    cfg.programName = QStringLiteral(".lxpPlant 1A2B");
    cfg.accessCode = smrx::calibrationAccessCode();
    cfg.presets = {{1030, 59}};
    SimulatedController sim(cfg);
    smrx::SMRX m;
    m.setCommPort(static_cast<int16_t>(sim.comPort()));
    m.setSettings(QStringLiteral("57600,n,8,1"));
    m.setReplyTimeout(testsupport::kLoadedAnswerMs);
    m.setPortOpen(true);
    int16_t w[40] = {};
    ASSERT_EQ(m.ReadRegisters(255, 0, 1, w), 0);
    EXPECT_EQ(static_cast<uint16_t>(w[0]), 0x8000 | 41);
    ASSERT_EQ(m.ReadRegisters(255, 8, 1, w), 0);
    EXPECT_EQ(w[0], 1);

    // 0x8010 is passed as int16_t because the master takes register addresses signed.
    ASSERT_EQ(m.ReadRegisters(255, static_cast<int16_t>(0x8010), 10, w), 0);
    EXPECT_EQ(w[0], 0); // the name shows only while register 11 asks for it
    ASSERT_EQ(m.WriteRegister(255, 11, 1), 0);
    ASSERT_EQ(m.ReadRegisters(255, static_cast<int16_t>(0x8010), 40, w), 0);
    QByteArray name;
    for (int16_t v : w) {
        name.append(static_cast<char>(static_cast<uint16_t>(v) >> 8));
        name.append(static_cast<char>(v & 0xFF));
    }
    EXPECT_TRUE(name.startsWith(".lxpPlant 1A2B"));

    // The clock runs on the host's time until the PC sets a field.
    ASSERT_EQ(m.ReadRegisters(255, 1030, 7, w), 0);
    // Register 1030 was preset to 59, but the clock follows the host's time, so only a bound is
    // checked. w[4] is checked as a month, 1 to 12.
    EXPECT_LE(w[0], 59);
    EXPECT_GE(w[4], 1);
    EXPECT_LE(w[4], 12);
    ASSERT_EQ(m.WriteRegister(255, 1035, 24), 0);
    ASSERT_EQ(m.ReadRegisters(255, 1035, 1, w), 0);
    EXPECT_EQ(w[0], 24);

    // Calibration commands act only after the access code.
    ASSERT_EQ(m.WriteRegister(255, 61, 5), 0);
    ASSERT_EQ(m.ReadRegisters(255, 64, 1, w), 0);
    EXPECT_EQ(w[0], 0);
    const int16_t code = smrx::calibrationAccessCode();
    // The code goes in through a multiple-register write to 63, after which the commands written
    // to 61 act.
    ASSERT_EQ(m.WriteRegisters(255, 63, 1, &code), 0);
    ASSERT_EQ(m.WriteRegister(255, 61, 5), 0);
    ASSERT_EQ(m.WriteRegister(255, 61, 4), 0);
    ASSERT_EQ(m.ReadRegisters(255, 64, 4, w), 0);
    EXPECT_EQ(w[0], 9);
    EXPECT_EQ(w[3], 9);
    ASSERT_EQ(m.WriteRegister(255, 60, 18), 0);
    ASSERT_EQ(m.WriteRegister(255, 61, 2), 0);
    ASSERT_EQ(m.ReadRegisters(255, 1986, 1, w), 0);
    EXPECT_EQ(static_cast<uint16_t>(w[0]), 0xFFEF); // point 18 saved: bit 4 of the second word
}

TEST(CtlsimLine, ModbusIsUnderstoodOnlyAtTheControllerSpeed)
{
    ctlsim::Config cfg = testsupport::modelConfig("MT560");
    // The controller answers only at 19200, so a 57600 master gets no reply.
    cfg.lineSpeed = 19200;
    SimulatedController sim(cfg);
    {
        smrx::SMRX m;
        m.setCommPort(static_cast<int16_t>(sim.comPort()));
        m.setSettings(QStringLiteral("57600,n,8,1"));
        // The simulator notes a request's speed when it takes it in: a loaded machine's margin
        // keeps that before the speed changes below.
        m.setReplyTimeout(testsupport::kLoadedAnswerMs);
        m.setPortOpen(true);
        int16_t id = 0;
        EXPECT_EQ(m.ReadRegisters(255, 0, 1, &id), smrx::ErrTimeout);
        EXPECT_EQ(sim->stats().wrongSpeedRequests, 1);
        m.setSettings(QStringLiteral("19200,n,8,1"));
        ASSERT_EQ(m.ReadRegisters(255, 0, 1, &id), 0);
        EXPECT_EQ(id, 41);
    }
    // The boot mode takes the speed of the synchronisation bytes.
    Loader l(sim.comPort());
    // The loader is opened at 19200 and moved to 57600 before synchronising. Boot mode follows the
    // bytes' speed, not lineSpeed.
    l.com.setSettings(QStringLiteral("57600,N,8,1"));
    EXPECT_TRUE(l.sync());
}

// Two controllers on one RS485 line: each answers at its own address from its own registers, a
// broadcast reaches both, and 255 only the one selected by register 9; two selected garble it.
TEST(CtlsimLine, ControllersSharingALineAnswerAtTheirOwnAddresses)
{
    ctlsim::Config cfg = testsupport::pacedConfig("KR480x1");
    cfg.slave = 2;
    ctlsim::Config other = testsupport::modelConfig("MT560");
    other.slave = 3;
    cfg.neighbours.push_back(other);
    SimulatedController sim(cfg);
    smrx::SMRX m;
    m.setCommPort(static_cast<int16_t>(sim.comPort()));
    m.setSettings(QStringLiteral("19200,n,8,1"));
    m.setReplyTimeout(testsupport::kLoadedAnswerMs);
    m.setPortOpen(true);
    int16_t id = 0;
    ASSERT_EQ(m.ReadRegisters(2, 0, 1, &id), 0);
    EXPECT_EQ(id, ctlsim::findModel(QStringLiteral("KR480x1"))->id);
    ASSERT_EQ(m.ReadRegisters(3, 0, 1, &id), 0);
    EXPECT_EQ(id, ctlsim::findModel(QStringLiteral("MT560"))->id);
    EXPECT_EQ(m.ReadRegisters(4, 0, 1, &id), smrx::ErrTimeout);
    ASSERT_EQ(m.WriteRegister(3, 1500, 33), 0);
    // A write to slave 3 must reach the neighbour alone.
    EXPECT_EQ(sim->reg(1500), 0) << "written into the controller at 2";
    EXPECT_EQ(sim->neighbour(0).reg(1500), 33);

    // Slave 0 is a broadcast and gets no reply, so the neighbour's copy may land later. The loop
    // below polls for it.
    EXPECT_EQ(m.WriteRegister(0, 1501, 7), 0);
    QDeadlineTimer carried(testsupport::kLoadedAnswerMs);
    while (sim->neighbour(0).reg(1501) != 7 && !carried.hasExpired())
        QThread::msleep(5);
    EXPECT_EQ(sim->reg(1501), 7);
    EXPECT_EQ(sim->neighbour(0).reg(1501), 7);

    // Register 9 is 0 in both controllers, so neither answers 255.
    EXPECT_EQ(m.ReadRegisters(255, 0, 1, &id), smrx::ErrTimeout) << "none selected";
    ASSERT_EQ(m.WriteRegister(3, 9, 1), 0);
    ASSERT_EQ(m.ReadRegisters(255, 0, 1, &id), 0);
    EXPECT_EQ(id, ctlsim::findModel(QStringLiteral("MT560"))->id);
    ASSERT_EQ(m.WriteRegister(2, 9, 1), 0);
    // With register 9 set in both, two replies meet on the line and the master gets none it can
    // use.
    EXPECT_EQ(m.ReadRegisters(255, 0, 1, &id), smrx::ErrTimeout) << "both selected";
    const std::vector<ctlsim::LogEntry> log = sim->log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().faults, QStringList{QStringLiteral("collision")});
    EXPECT_EQ(log.back().slave, 255);
}

TEST(CtlsimLine, RequestLogHoldsEveryFrameAsItCameOffTheLine)
{
    SimulatedController sim(testsupport::modelConfig("MT560"));
    Loader l(sim.comPort());
    QByteArray badCrc = smrx::readRequest(255, 3, 0, 1);
    // Byte 7 is the last byte of the 8-byte read request, so the XOR spoils the CRC.
    badCrc[7] = static_cast<char>(badCrc[7] ^ 0x5A);
    // The first frame is addressed to slave 4, not to this controller. Only the third one counts
    // as a request for it.
    const std::vector<QByteArray> sent = {smrx::readRequest(4, 3, 0, 1), badCrc, smrx::writeOneRequest(255, 2000, 7)};
    for (const QByteArray& frame : sent) {
        l.com.setOutput(frame);
        // Waiting for up to 8 bytes keeps each frame apart on the line and drains any reply before
        // the next frame.
        l.collect(8, 100);
    }
    // The log keeps all three frames as sent, the foreign and the damaged ones included.
    EXPECT_EQ(sim->requestLog(), sent);
    EXPECT_EQ(sim->stats().requests, 1);
    EXPECT_EQ(sim->stats().badCrcRequests, 1);
}

TEST(CtlsimPacing, RepliesTakeTheTimeOfTheLine)
{
    // The silence before the reply: 3.5 characters, 1.75 ms on the faster lines.
    struct Case {
        int rate;
        int paceBaud; // fixed, or the speed the port is set to
        double gapMs;
    };
    // 3.5 × 10 bits at 19200 is 1.823 ms, and at 9600 it is 3.646 ms. At 115200 it would be 0.30
    // ms, so the 1.75 ms floor applies. A paceBaud of -1 follows the speed the master sets.
    for (const Case c : {Case{19200, 19200, 1.823}, Case{9600, -1, 3.646}, Case{115200, -1, 1.75}}) {
        ctlsim::Config cfg = testsupport::modelConfig("KR310");
        cfg.paceBaud = c.paceBaud;
        SimulatedController sim(cfg);
        smrx::SMRX m;
        m.setCommPort(static_cast<int16_t>(sim.comPort()));
        m.setSettings(QStringLiteral("%1,n,8,1").arg(c.rate));
        m.setReplyTimeout(testsupport::kLoadedAnswerMs);
        m.setPortOpen(true);
        EXPECT_EQ(sim->lineRate(), c.rate);
        int16_t w[10] = {};
        // The quickest of a few reads: a busy machine only ever makes one slower.
        double quickestMs = 1e9;
        for (int i = 0; i < 5; ++i) {
            QThread::msleep(10); // the master's own gap before the request is over
            QElapsedTimer t;
            t.start();
            // Reading 10 registers gives a 25-byte reply: 3 header bytes, 20 data bytes and 2 CRC
            // bytes.
            ASSERT_EQ(m.ReadRegisters(255, 0, 10, w), 0);
            quickestMs = std::min(quickestMs, t.nsecsElapsed() / 1e6);
        }
        // 8 request bytes and 25 reply bytes at 10 bits a byte, and the gap.
        const double lineMs = (8 + 25) * 10.0 * 1000.0 / c.rate + c.gapMs;
        EXPECT_GE(quickestMs, lineMs * 0.95) << c.rate;
        EXPECT_LT(quickestMs, lineMs + 150) << c.rate;
    }
}

TEST(CtlsimProcess, AnswersOnItsTerminalAndEndsWithItsParent)
{
    testsupport::TempDir dir;
    // The same run is ended once by closing the child's input and once by SIGTERM, and both must
    // exit with code 0.
    for (bool viaStdin : {true, false}) {
        QProcess p;
        p.start(QStringLiteral(CTLSIM_EXE),
                {QStringLiteral("--model"), QStringLiteral("KR480x2"), QStringLiteral("--slave"), QStringLiteral("4"),
                 QStringLiteral("--set"), QStringLiteral("2000=0x8001"), QStringLiteral("--memory"),
                 dir.file(QStringLiteral("mem.bin"))});
        ASSERT_TRUE(p.waitForStarted(testsupport::kLoadedEventMs));
        QDeadlineTimer deadline(testsupport::kLoadedEventMs);
        while (!p.canReadLine() && !deadline.hasExpired())
            p.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        const QString line = QString::fromLocal8Bit(p.readLine()).trimmed();
        ASSERT_TRUE(line.startsWith(QLatin1String("PTY /dev/"))) << line.toStdString();
        // The child's first line names its terminal. The test points COM 8 at that path through
        // LADRIX_COM8 before the master opens port 8.
        qputenv("LADRIX_COM8", line.mid(4).toLocal8Bit());
        {
            smrx::SMRX m;
            m.setCommPort(8);
            m.setSettings(QStringLiteral("19200,n,8,1"));
            m.setReplyTimeout(testsupport::kLoadedAnswerMs);
            m.setPortOpen(true);
            int16_t w = 0;
            // Slave 4 comes from --slave. Register 0 reads 6 for this model.
            ASSERT_EQ(m.ReadRegisters(4, 0, 1, &w), 0);
            EXPECT_EQ(w, 6);
            ASSERT_EQ(m.ReadRegisters(4, 2000, 1, &w), 0);
            // --set's 0x8001 would be negative as int16_t, so it is compared unsigned.
            EXPECT_EQ(static_cast<uint16_t>(w), 0x8001);
            ASSERT_EQ(m.WriteRegister(4, 1500, 77), 0);
        }
        // The scope above has closed the port, and the variable is dropped so later tests do not
        // inherit it.
        qunsetenv("LADRIX_COM8");
        // Commands on standard input reach the same register map the Modbus master wrote to.
        p.write("get 1500\n");
        deadline = QDeadlineTimer(testsupport::kLoadedEventMs);
        while (!p.canReadLine() && !deadline.hasExpired())
            p.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        EXPECT_EQ(QString::fromLocal8Bit(p.readLine()).trimmed(), QStringLiteral("1500 77"));
        if (viaStdin)
            p.closeWriteChannel();
        else
            p.terminate();
        EXPECT_TRUE(p.waitForFinished(testsupport::kLoadedEventMs));
        // If the child did not end in time, it is killed so that it cannot outlive the test.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(2000);
        }
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
}

TEST(CtlsimProcess, RejectsBadOptions)
{
    for (const QStringList& args : {QStringList{QStringLiteral("--model"), QStringLiteral("MT560"),
                                                QStringLiteral("--analog-inputs"), QStringLiteral("10")},
                                    QStringList{QStringLiteral("--model"), QStringLiteral("QKR303"),
                                                QStringLiteral("--analog-inputs"), QStringLiteral("12")},
                                    QStringList{QStringLiteral("--model"), QStringLiteral("NOPE")},
                                    QStringList{QStringLiteral("--slave"), QStringLiteral("255")},
                                    QStringList{QStringLiteral("--neighbour"), QStringLiteral("NOPE:3")},
                                    QStringList{QStringLiteral("--neighbour"), QStringLiteral("MT560:1")},
                                    QStringList{QStringLiteral("--set"), QStringLiteral("70000=1")},
                                    QStringList{QStringLiteral("--odd-sync-answer"), QStringLiteral("zz")}}) {
        QProcess p;
        p.start(QStringLiteral(CTLSIM_EXE), args);
        ASSERT_TRUE(p.waitForFinished(testsupport::kLoadedEventMs));
        // Each bad option must end the process with code 2 and a message on standard error, and no
        // simulator may be left running.
        EXPECT_EQ(p.exitCode(), 2) << args.join(' ').toStdString();
        EXPECT_FALSE(p.readAllStandardError().isEmpty());
    }
}

} // namespace
