// The installed test programs started as the main window starts them: their own process in
// FileInc/, the installation root in LADRIX40_ROOT, COM1 mapped by the installation's ports.ini
// to a simulated controller paced at the line's speed.
#include "tests/support/cputime.h"
#include "tests/support/installedprogram.h"
#include "tests/support/scopedenv.h"
#include "tests/support/simcontroller.h"
#include "tests/support/tempdir.h"
#include "tests/testtools/simlog.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <optional>
#include <gtest/gtest.h>

namespace testtoolstest {
namespace {

bool zero(int16_t v)
{
    return v == 0;
}

// RUN on, test inputs off.
bool running(int16_t v)
{
    return (v & 0x0001) != 0 && (v & 0x0020) == 0;
}

struct ProgramCase {
    const char* program;
    const char* controller;
    const char* settings;
    int lineSpeed;
    int maskRegister;
    int commandRegister;
    int typesRegister;       // written from the second cycle on
    int otherModelsRegister; // read by another program alone; -1: none
    // What the first cycle writes to commandRegister: RUN on and test inputs off unless said.
    bool (*commandWritten)(int16_t) = running;
};

void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.program;
}

class InstalledProgram : public ::testing::TestWithParam<ProgramCase> {};

// The case's program started as the main window starts it, its COM1 on a simulated controller of
// its model.
struct Started {
    explicit Started(const ProgramCase& c)
        : sim{testsupport::pacedConfig(c.controller), 9}
        , installation("LADRIX40_ROOT", root.path())
    {
        root.write(QStringLiteral("FileInc/ports.ini"), ("COM1=" + sim->portPath() + "\n").toLocal8Bit());
        program.emplace(QString::fromLatin1(c.program), QStringList{QStringLiteral("1"), QString::fromLatin1(c.settings)});
    }

    testsupport::SimulatedController sim;
    testsupport::TempDir root;
    const testsupport::ScopedEnv com1{"LADRIX_COM1", std::nullopt};
    const testsupport::ScopedEnv installation;
    std::optional<testsupport::InstalledProgram> program;
};

TEST_P(InstalledProgram, StartedWithPortAndSettingsItPollsAtOnceAtTheirSpeed)
{
    const ProgramCase& c = GetParam();
    Started started(c);
    testsupport::SimulatedController& sim = started.sim;
    testsupport::InstalledProgram& program = *started.program;
    ASSERT_TRUE(program.started()) << program.error().toStdString();

    // Until the first cycle has written the mask and the command word, and the second the input
    // types.
    auto wroteCommand = [&] {
        const std::vector<int16_t> words = writesTo(*sim, c.commandRegister);
        return std::any_of(words.begin(), words.end(), c.commandWritten);
    };
    auto done = [&] { return wrote(*sim, c.maskRegister, 0) && wroteCommand() && wrote(*sim, c.typesRegister, 0); };
    QDeadlineTimer deadline(15000);
    while (!done() && !deadline.hasExpired() && program.running())
        QTest::qWait(20);
    EXPECT_TRUE(program.end());

    EXPECT_TRUE(wrote(*sim, c.maskRegister, 0));
    EXPECT_TRUE(wroteCommand());
    EXPECT_TRUE(wrote(*sim, c.typesRegister, 0));
    const std::vector<ctlsim::LogEntry> log = sim->log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().first, 1); // the firmware version, read by the start
    for (const ctlsim::LogEntry& e : log) {
        EXPECT_EQ(e.slave, 255); // the address list's entry without a third word
        EXPECT_EQ(e.lineSpeed, c.lineSpeed);
        EXPECT_NE(e.first, c.otherModelsRegister);
    }
}

// The cable pulled while the program polls: the controller's side of the line closes. The program
// goes on ticking as on a silent controller and costs about what one costs: unloaded 1 to 2 % of a
// core in CPU time, where the spin it mends took two-thirds of one; the bound of 15 % is the margin
// for a loaded machine.
TEST_P(InstalledProgram, ALostLineCostsNoMoreThanASilentController)
{
    const ProgramCase& c = GetParam();
    Started started(c);
    testsupport::SimulatedController& sim = started.sim;
    testsupport::InstalledProgram& program = *started.program;
    ASSERT_TRUE(program.started()) << program.error().toStdString();
    // Polling: past the first cycle's writes.
    QDeadlineTimer deadline(15000);
    while (!wrote(*sim, c.maskRegister, 0) && !deadline.hasExpired() && program.running())
        QTest::qWait(20);
    ASSERT_TRUE(wrote(*sim, c.maskRegister, 0));

    sim->stop();
    // Over the program's own time: the clock's, less the time its main thread waited for a core,
    // which busy loops beside it make most of the clock's for a spin and none of it for a sleep.
    constexpr int kWindowMs = 4000;
    QElapsedTimer wall;
    wall.start();
    const double before = testsupport::processCpuSeconds(program.pid());
    const double queuedBefore = testsupport::processRunDelaySeconds(program.pid());
    QTest::qWait(kWindowMs);
    const double after = testsupport::processCpuSeconds(program.pid());
    const double ownSeconds = double(wall.elapsed()) / 1000.0 - (testsupport::processRunDelaySeconds(program.pid()) - queuedBefore);
    ASSERT_GE(before, 0);
    EXPECT_TRUE(program.running());
    EXPECT_LT(after - before, 0.15 * std::max(ownSeconds, 0.1)) << "over " << ownSeconds << " s of its own time";
    EXPECT_TRUE(program.end());
}

INSTANTIATE_TEST_SUITE_P(Programs, InstalledProgram,
                         ::testing::Values(ProgramCase{"testmt560", "MT560", "57600,n,8,1", 57600, 1120, 1000, 1123, -1},
                                           ProgramCase{"testkr470", "KR470A", "19200,n,8,1", 19200, 2008, 2000, 2040, -1},
                                           // The build variant with its own master reads the
                                           // version in every cycle, the first one included.
                                           ProgramCase{"kr470-1.02/testkr470", "KR470A", "19200,n,8,1", 19200, 2008, 2000, 2040, -1},
                                           ProgramCase{"testkr480", "KR480x1", "19200,n,8,1", 19200, 1037, 1000, 1040, 1060},
                                           ProgramCase{"testkr310", "KR310", "57600,n,8,1", 57600, 1037, 1000, 1040, 1070},
                                           // No command word (the KR470's 2000): the first cycle's
                                           // forcing masks, 20 first and 28 last.
                                           ProgramCase{"testrcq900", "RCQ900", "19200,n,8,1", 19200, 20, 28, 2040, 2000, zero},
                                           // No TR values (the KR470's 2069).
                                           ProgramCase{"testqkr303", "QKR303", "19200,n,8,1", 19200, 2008, 2000, 2040, 2069}),
                         [](const auto& info) {
                             std::string name = info.param.program;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace testtoolstest
