// The installed test programs started as the main window starts them: their own process in
// FileInc/, the installation root in LADRIX40_ROOT, COM1 mapped by the installation's ports.ini
// to a simulated controller paced at the line's speed.
#include "tests/support/installedprogram.h"
#include "tests/support/scopedenv.h"
#include "tests/support/simcontroller.h"
#include "tests/support/tempdir.h"

#include <QDeadlineTimer>
#include <QTest>
#include <cctype>
#include <gtest/gtest.h>

namespace testtoolstest {
namespace {

// Whether the controller received a write of reg whose first word passes the test.
template <class Test>
bool wrote(const ctlsim::Simulator& sim, int reg, Test test)
{
    for (const ctlsim::LogEntry& e : sim.log())
        if ((e.function == 6 || e.function == 16) && e.first == reg && !e.values.empty() && test(int16_t(e.values[0])))
            return true;
    return false;
}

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
};

void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.program;
}

class InstalledProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(InstalledProgram, StartedWithPortAndSettingsItPollsAtOnceAtTheirSpeed)
{
    const ProgramCase& c = GetParam();
    testsupport::SimulatedController sim{testsupport::pacedConfig(c.controller), 9};
    testsupport::TempDir root;
    root.write(QStringLiteral("FileInc/ports.ini"), ("COM1=" + sim->slavePath() + "\n").toLocal8Bit());
    const testsupport::ScopedEnv com1("LADRIX_COM1", std::nullopt);
    const testsupport::ScopedEnv installation("LADRIX40_ROOT", root.path());

    testsupport::InstalledProgram program(QString::fromLatin1(c.program),
                                          {QStringLiteral("1"), QString::fromLatin1(c.settings)});
    ASSERT_TRUE(program.started()) << program.error().toStdString();

    // Until the first cycle has written the mask and the command word.
    auto done = [&] { return wrote(*sim, c.maskRegister, zero) && wrote(*sim, c.commandRegister, running); };
    QDeadlineTimer deadline(15000);
    while (!done() && !deadline.hasExpired() && program.running())
        QTest::qWait(20);
    EXPECT_TRUE(program.end());

    EXPECT_TRUE(wrote(*sim, c.maskRegister, zero));
    EXPECT_TRUE(wrote(*sim, c.commandRegister, running));
    const std::vector<ctlsim::LogEntry> log = sim->log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().first, 1); // the firmware version, read by the start
    for (const ctlsim::LogEntry& e : log) {
        EXPECT_EQ(e.slave, 255); // the address list's entry without a third word
        EXPECT_EQ(e.lineSpeed, c.lineSpeed);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, InstalledProgram,
                         ::testing::Values(ProgramCase{"testmt560", "MT560", "57600,n,8,1", 57600, 1120, 1000},
                                           ProgramCase{"testkr470", "KR470A", "19200,n,8,1", 19200, 2008, 2000},
                                           // The build variant with its own master reads the
                                           // version in every cycle, the first one included.
                                           ProgramCase{"kr470-1.02/testkr470", "KR470A", "19200,n,8,1", 19200, 2008, 2000}),
                         [](const auto& info) {
                             std::string name = info.param.program;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace testtoolstest
