// The installed TestKR480 and TestKR310 started as the main window starts them: their own
// process in FileInc/, the port number and the project's settings on the command line, COM1
// mapped by the installation's ports.ini to the simulated controller paced at the line's speed.
#include "tests/support/installedprogram.h"
#include "tests/support/scopedenv.h"
#include "tests/support/simcontroller.h"
#include "tests/support/tempdir.h"

#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace testtoolstest {
namespace {

bool wrote(const ctlsim::Simulator& sim, int reg, int16_t value)
{
    for (const ctlsim::LogEntry& e : sim.log())
        if ((e.function == 6 || e.function == 16) && e.first == reg && !e.values.empty() && int16_t(e.values[0]) == value)
            return true;
    return false;
}

struct ProcessCase {
    const char* program;
    const char* controller;
    const char* settings;
    int speed;
    int otherModelsRegister; // read by the other program alone
};

void PrintTo(const ProcessCase& c, std::ostream* os)
{
    *os << c.program;
}

class KrInstalledProgram : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(KrInstalledProgram, StartedWithPortAndSettingsItPollsAtOnceAtTheirSpeed)
{
    const ProcessCase& c = GetParam();
    testsupport::SimulatedController sim{testsupport::pacedConfig(c.controller), 9};
    testsupport::TempDir root;
    root.write(QStringLiteral("FileInc/ports.ini"), ("COM1=" + sim->slavePath() + "\n").toLocal8Bit());
    const testsupport::ScopedEnv com1("LADRIX_COM1", std::nullopt);
    const testsupport::ScopedEnv installation("LADRIX40_ROOT", root.path());

    testsupport::InstalledProgram program(QString::fromLatin1(c.program), {QStringLiteral("1"), QString::fromLatin1(c.settings)});
    ASSERT_TRUE(program.started()) << program.error().toStdString();

    // Until the first cycle has written the mask and the command word (1: test inputs off) and
    // the second the input types.
    QDeadlineTimer deadline(15000);
    while (!(wrote(*sim, 1037, 0) && wrote(*sim, 1000, 1) && wrote(*sim, 1040, 0)) && !deadline.hasExpired()
           && program.running())
        QTest::qWait(20);
    EXPECT_TRUE(program.end());

    EXPECT_TRUE(wrote(*sim, 1037, 0));
    EXPECT_TRUE(wrote(*sim, 1000, 1));
    EXPECT_TRUE(wrote(*sim, 1040, 0));
    const std::vector<ctlsim::LogEntry> log = sim->log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().first, 1); // the firmware version, read by the start
    for (const ctlsim::LogEntry& e : log) {
        EXPECT_EQ(e.lineSpeed, c.speed);
        EXPECT_NE(e.first, c.otherModelsRegister);
    }
}

INSTANTIATE_TEST_SUITE_P(Kr, KrInstalledProgram,
                         ::testing::Values(ProcessCase{"testkr480", "KR480x1", "19200,n,8,1", 19200, 1060},
                                           ProcessCase{"testkr310", "KR310", "57600,n,8,1", 57600, 1070}),
                         [](const ::testing::TestParamInfo<ProcessCase>& info) { return std::string(info.param.program); });

} // namespace
} // namespace testtoolstest
