// The simulator's calibration as each test program reads it over Modbus: the status words in
// which a set bit marks a point not calibrated yet, the bits a save clears, the panels' flash
// commands, the live values the steps move and the analog outputs' factory points.
#include "platform/smrx/accesscodes.h"
#include "platform/smrx/smrx.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/simcontroller.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

using testsupport::SimulatedController;

namespace {

// Registers of the calibration window: 60 takes the point code, 61 the command and 63 the access
// code.
constexpr int kPoint = 60;
constexpr int kCommand = 61;
constexpr int kAccess = 63;
// Command codes: 1 carries out a point and 2 saves it. The step test uses other codes, 3 to 6.
constexpr int kExecute = 1;
constexpr int kSave = 2;

// The registers of a calibration window, at slave 255.
class CalibrationLink {
public:
    // The link talks at 57600 bit/s and allows a loaded machine's margin before a reply counts as
    // missing.
    explicit CalibrationLink(const SimulatedController& sim)
    {
        m_.setCommPort(static_cast<int16_t>(sim.comPort()));
        m_.setSettings(QStringLiteral("57600,n,8,1"));
        m_.setReplyTimeout(testsupport::kLoadedAnswerMs);
        m_.setPortOpen(true);
    }
    // Reads one register at slave 255. A failed read is recorded as a failure naming the register,
    // and the test goes on.
    uint16_t read(int reg)
    {
        int16_t w = 0;
        EXPECT_EQ(m_.ReadRegisters(255, static_cast<int16_t>(reg), 1, &w), 0) << reg;
        return static_cast<uint16_t>(w);
    }
    // An ordered map, so that whole sets of status words can be compared with one EXPECT_EQ.
    std::map<int, uint16_t> read(const std::vector<int>& regs)
    {
        std::map<int, uint16_t> values;
        for (int r : regs)
            values[r] = read(r);
        return values;
    }
    // Writes the default access code. Commands sent before this have no effect, as
    // CommandsActOnlyWithTheAccessCode shows.
    void enter()
    {
        const int16_t code = smrx::kDefaultCalibrationAccessCode;
        ASSERT_EQ(m_.WriteRegisters(255, kAccess, 1, &code), 0);
    }
    // The point register is written first and the command register second.
    void command(int point, int command)
    {
        ASSERT_EQ(m_.WriteRegister(255, kPoint, static_cast<int16_t>(point)), 0);
        ASSERT_EQ(m_.WriteRegister(255, kCommand, static_cast<int16_t>(command)), 0);
    }

private:
    smrx::SMRX m_;
};

// Inclusive on both ends: range(1985, 1990) gives six registers, and first > last gives an empty
// vector.
std::vector<int> range(int first, int last)
{
    std::vector<int> v;
    for (int r = first; r <= last; ++r)
        v.push_back(r);
    return v;
}

// A controller as one test program calibrates it: the words its window reads for the point
// colours and the point codes it offers.
struct Variant {
    const char* model;
    ctlsim::AnalogInputs inputs;
    // Registers in which a set bit marks a point still to be calibrated.
    std::vector<int> statusWords;
    // The highest point code offered; SavingEveryPointLeavesNoneUncalibrated saves every code from
    // 0 up to it.
    int lastPoint;
};

const Variant kMT560{"MT560", ctlsim::AnalogInputs::Bits16, [] {
                         std::vector<int> v = range(1985, 1990);
                         v.push_back(1001); // its bit 11 colours point 96
                         return v;
                     }(),
                     104};
// MT640 reads the same status words as MT560.
const Variant kMT640{"MT640", ctlsim::AnalogInputs::Bits16, kMT560.statusWords, 104};
const Variant kKR480{"KR480x1", ctlsim::AnalogInputs::Bits16, range(10085, 10090), 93};
// The 10-bit variants keep all their point bits in a single word.
const Variant kKR480TenBit{"KR480x2", ctlsim::AnalogInputs::Bits10, {10058}, 93};
const Variant kKR310{"KR310", ctlsim::AnalogInputs::Bits16, {10020, 10021}, 15};
const Variant kKR470{"KR470A", ctlsim::AnalogInputs::Bits16, range(245, 248), 52};
const Variant kKR470TenBit{"KR470Ax1", ctlsim::AnalogInputs::Bits10, {258}, 52};
const Variant kRCQ900{"RCQ900", ctlsim::AnalogInputs::Bits16, range(353, 356), 52};
const Variant kQKR303{"QKR303", ctlsim::AnalogInputs::Bits16, range(265, 270), 91};
// The same model name as kQKR303; only the input width tells the two apart, and nameOf shows it.
const Variant kQKR303TenBit{"QKR303", ctlsim::AnalogInputs::Bits10, {10058}, 91};

ctlsim::Config configOf(const Variant& v)
{
    ctlsim::Config cfg = testsupport::modelConfig(v.model);
    cfg.analogInputs = v.inputs;
    return cfg;
}

// Gives, for example, "KR480x2 10 bit" for the traces.
std::string nameOf(const Variant& v)
{
    return std::string(v.model) + (v.inputs == ctlsim::AnalogInputs::Bits10 ? " 10 bit" : " 16 bit");
}

TEST(CtlsimCalibration, SaveClearsExactlyTheBitsTheTestProgramReads)
{
    // One point's save: the bits it must clear in word. A word of 0 means the save must change no
    // status word at all.
    struct Case {
        const Variant& variant;
        int point;
        int word; // 0: the point has no status bit
        uint16_t bits;
    };
    // Some points clear a single bit (MT560 point 2: 0x0010), others four at once (point 1:
    // 0x000F, point 104: 0xF000).
    const Case cases[] = {
        {kMT560, 1, 1985, 0x000F},    {kMT560, 2, 1985, 0x0010},    {kMT560, 13, 1985, 0x8000},
        {kMT560, 18, 1986, 0x0010},   {kMT560, 41, 1987, 0x0800},   {kMT560, 100, 1987, 0x1000},
        {kMT560, 103, 1987, 0x8000},  {kMT560, 47, 1988, 0x0001},   {kMT560, 74, 1989, 0x0800},
        {kMT560, 92, 1989, 0x1000},   {kMT560, 95, 1989, 0x8000},   {kMT560, 75, 1987, 0x00F0},
        {kMT560, 78, 1986, 0x000F},   {kMT560, 91, 1989, 0x0F00},   {kMT560, 104, 1987, 0xF000},
        {kMT560, 96, 1001, 0x0800},   {kMT560, 42, 0, 0},           {kMT560, 0, 0, 0},
        {kMT560, 97, 0, 0},           {kMT640, 83, 1985, 0x00F0},   {kKR480, 42, 10087, 0x1000},
        {kKR480, 92, 10089, 0x1000},  {kKR480, 93, 10089, 0x2000},  {kKR480, 88, 10086, 0x0F00},
        {kKR480, 62, 10088, 0x8000},  {kKR480, 43, 0, 0},           {kKR480, 101, 0, 0},
        {kKR480TenBit, 1, 10058, 0x000F}, {kKR480TenBit, 43, 10058, 0x0010},
        {kKR480TenBit, 46, 10058, 0x0080}, {kKR480TenBit, 2, 0, 0}, {kKR310, 1, 10020, 0x0001},
        {kKR310, 12, 10020, 0x0800},  {kKR310, 13, 10020, 0x000F},  {kKR310, 15, 10020, 0x0F00},
        {kKR310, 0, 0, 0},            {kKR470, 1, 245, 0x000F},     {kKR470, 13, 245, 0x8000},
        {kKR470, 14, 246, 0x0001},    {kKR470, 52, 248, 0x0040},    {kKR470, 43, 247, 0x2000},
        {kKR470TenBit, 1, 258, 0x000F}, {kKR470TenBit, 43, 258, 0x0010},
        {kKR470TenBit, 44, 258, 0x0020}, {kKR470TenBit, 45, 0, 0}, {kRCQ900, 2, 353, 0x0010},
        {kRCQ900, 45, 355, 0x8000},   {kRCQ900, 49, 356, 0x0008},   {kQKR303, 2, 265, 0x0010},
        {kQKR303, 42, 267, 0x1000},   {kQKR303, 47, 268, 0x0001},   {kQKR303, 75, 267, 0x00F0},
        {kQKR303, 83, 265, 0x00F0},   {kQKR303, 43, 0, 0},          {kQKR303TenBit, 1, 10058, 0x000F},
        {kQKR303TenBit, 45, 10058, 0x0040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nameOf(c.variant) + ", point " + std::to_string(c.point));
        // A fresh simulator for each case, so saves from earlier cases do not carry over.
        SimulatedController sim(configOf(c.variant));
        CalibrationLink link(sim);
        const std::map<int, uint16_t> before = link.read(c.variant.statusWords);
        if (c.word != 0) {
            // The bits must be set at the start, or clearing them could not be told apart from
            // their never having been set.
            ASSERT_EQ(before.at(c.word) & c.bits, c.bits) << "not calibrated at start";
        }
        link.enter();
        link.command(c.point, kSave);
        // Only the case's bits may change. Every other word and bit must read as before, so a save
        // that clears too much also fails.
        std::map<int, uint16_t> expected = before;
        if (c.word != 0)
            expected[c.word] = static_cast<uint16_t>(before.at(c.word) & ~c.bits);
        EXPECT_EQ(link.read(c.variant.statusWords), expected);
    }
}

TEST(CtlsimCalibration, SavingEveryPointLeavesNoneUncalibrated)
{
    // MT640 is left out, since its words and points are MT560's.
    for (const Variant* v : {&kMT560, &kKR480, &kKR480TenBit, &kKR310, &kKR470, &kKR470TenBit, &kRCQ900, &kQKR303,
                             &kQKR303TenBit}) {
        SCOPED_TRACE(nameOf(*v));
        SimulatedController sim(configOf(*v));
        CalibrationLink link(sim);
        const std::map<int, uint16_t> start = link.read(v->statusWords);
        // At least one word is non-zero at the start, so the final check of all zeros proves
        // something.
        EXPECT_TRUE(std::any_of(start.begin(), start.end(), [](const auto& e) { return e.second != 0; }));
        link.enter();
        // Point 0 and codes with no status bit are saved too; the cases above show such saves
        // change nothing.
        for (int point = 0; point <= v->lastPoint; ++point)
            link.command(point, kSave);
        for (const auto& [word, value] : link.read(v->statusWords))
            EXPECT_EQ(value, 0) << word;
    }
}

TEST(CtlsimCalibration, CommandsActOnlyWithTheAccessCode)
{
    SimulatedController sim(configOf(kKR310));
    CalibrationLink link(sim);
    // Sent before the access code, this save must leave point 13's four bits set.
    link.command(13, kSave);
    EXPECT_EQ(link.read(10020) & 0x000F, 0x000F);
    link.enter();
    link.command(13, kSave);
    EXPECT_EQ(link.read(10020) & 0x000F, 0);
}

TEST(CtlsimCalibration, PanelExecutesFlashCopyEraseAndDefaults)
{
    SimulatedController sim(configOf(kMT560));
    CalibrationLink link(sim);
    link.enter();
    // Read after entering, since the later expectations compare against these values.
    const std::map<int, uint16_t> start = link.read(kMT560.statusWords);
    EXPECT_EQ(start.at(1001), 0x0800); // no copy in the flash yet

    link.command(2, kExecute); // an input point is measured; only its save marks it
    EXPECT_EQ(link.read(kMT560.statusWords), start);

    // Carrying out point 96 clears bit 11 of word 1001, which the MT560 variant uses for point 96.
    link.command(96, kExecute);
    EXPECT_EQ(link.read(1001), 0);
    link.command(2, kSave);
    link.command(75, kSave);
    // From 0xFFFF, saving point 2 clears 0x0010, giving 0xFFEF. In word 1987, point 75 clears
    // 0x00F0, giving 0xFF0F.
    EXPECT_EQ(link.read(1985), 0xFFEF);
    EXPECT_EQ(link.read(1987), 0xFF0F);

    // Point 97 sets bit 11 of word 1001 again.
    link.command(97, kExecute);
    EXPECT_EQ(link.read(1001), 0x0800);
    // Point 96 clears bit 11 again. Point 98 then restores every status word to its starting
    // value, except 1001, which stays clear.
    link.command(96, kExecute);
    link.command(98, kExecute); // default calibrations: every point is to be calibrated again
    std::map<int, uint16_t> expected = start;
    expected[1001] = 0;
    EXPECT_EQ(link.read(kMT560.statusWords), expected);
}

TEST(CtlsimCalibration, StepsMoveTheLiveValuesTheTestProgramReads)
{
    const std::pair<const Variant*, std::vector<int>> cases[] = {
        {&kKR470, {62}}, {&kRCQ900, {62}}, {&kQKR303, range(64, 67)}, {&kKR310, range(64, 67)}, {&kKR480, range(64, 67)}};
    for (const auto& [variant, live] : cases) {
        SCOPED_TRACE(nameOf(*variant));
        SimulatedController sim(configOf(*variant));
        CalibrationLink link(sim);
        link.enter();
        // From a live value of zero, the five steps add up to 10, which every listed register must
        // then show.
        for (int step : {5, 5, 4, 6, 3}) // +10 +10 -1 -10 +1
            link.command(1, step);
        // On QKR303, KR310 and KR480, all four registers 64 to 67 move together.
        for (int r : live)
            EXPECT_EQ(link.read(r), 10) << r;
    }
}

TEST(CtlsimCalibration, AnalogOutputsStartWithTheirFactoryPoints)
{
    struct Case {
        const char* model;
        int reg;
        uint16_t value;
    };
    // The factory points each model's analog outputs start with, read before any write.
    const Case cases[] = {
        {"MT560", 1156, 100},  {"MT560", 1159, 100},  {"MT560", 1160, 900},    {"MT560", 1163, 900},
        {"MT640", 1156, 100},  {"MT640", 1163, 900},  {"KR310", 1060, 0},      {"KR310", 1061, 400},
        {"KR470A", 2010, 100}, {"KR470A", 2011, 100}, {"KR470A", 2012, 3100},  {"KR470AUC", 2013, 3100},
        {"RCQ900", 2010, 100}, {"RCQ900", 2013, 3100}, {"QKR303", 2009, 1000}, {"QKR303", 2010, 11000},
        {"KR480x1", 1073, 0},  {"KR480x2", 1076, 0},  {"KR480x1", 1077, 4000}, {"KR480x2", 1080, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.reg));
        SimulatedController sim(testsupport::modelConfig(c.model));
        EXPECT_EQ(CalibrationLink(sim).read(c.reg), c.value);
    }
    // A preset still wins.
    ctlsim::Config cfg = testsupport::modelConfig("MT560");
    // A preset for register 1160 replaces the factory value of 900.
    cfg.presets = {{1160, 950}};
    SimulatedController sim(cfg);
    EXPECT_EQ(CalibrationLink(sim).read(1160), 950);
}

// Waits for a whole line until the deadline. If none comes, it returns an empty string, so the
// comparisons fail instead of hanging.
QString nextLine(QProcess& p)
{
    QDeadlineTimer deadline(testsupport::kLoadedEventMs);
    while (!p.canReadLine() && !deadline.hasExpired())
        p.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}

TEST(CtlsimCalibrationProcess, AnalogInputVariantComesFromTheCommandLine)
{
    QProcess p;
    // CTLSIM_EXE names the simulator program to start.
    p.start(QStringLiteral(CTLSIM_EXE),
            {QStringLiteral("--model"), QStringLiteral("KR480x1"), QStringLiteral("--analog-inputs"), QStringLiteral("10")});
    ASSERT_TRUE(p.waitForStarted(testsupport::kLoadedEventMs));
    // The first line the process prints names its pseudo-terminal.
    ASSERT_TRUE(nextLine(p).startsWith(QLatin1String("PTY /dev/")));
    // Commands go in on standard input, and each "get" answers with a line of register and value.
    p.write("get 10058\nget 10085\n");
    // With 10-bit inputs chosen on the command line, word 10058 reads 255, and the 16-bit
    // variant's first word, 10085, reads 0.
    EXPECT_EQ(nextLine(p), QStringLiteral("10058 255")); // the 10-bit points' word
    EXPECT_EQ(nextLine(p), QStringLiteral("10085 0"));
    // Closing standard input ends the simulator, which must then exit with code 0.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(testsupport::kLoadedEventMs));
    EXPECT_EQ(p.exitCode(), 0);
}

} // namespace
