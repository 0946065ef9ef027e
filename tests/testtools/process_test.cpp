// The installed test programs started as the main window starts them: their own process in
// FileInc/, the installation root in LADRIX40_ROOT, COM1 mapped by the installation's ports.ini to
// the simulated controller paced at the line's speed.
#include "tests/support/installedprogram.h"
#include "tests/support/scopedenv.h"
#include "tests/support/simcontroller.h"
#include "tests/support/tempdir.h"
#include "tests/testtools/simlog.h"

#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace testtoolstest {
namespace {

TEST(InstalledProgram, StartedWithPortAndSettingsItPollsAtOnceAtTheirSpeed)
{
    testsupport::SimulatedController sim{testsupport::pacedConfig("MT560"), 9};
    testsupport::TempDir root;
    root.write(QStringLiteral("FileInc/ports.ini"), ("COM1=" + sim->slavePath() + "\n").toLocal8Bit());
    const testsupport::ScopedEnv com1("LADRIX_COM1", std::nullopt);
    const testsupport::ScopedEnv installation("LADRIX40_ROOT", root.path());

    testsupport::InstalledProgram program(QStringLiteral("testmt560"), {QStringLiteral("1"), QStringLiteral("57600,n,8,1")});
    ASSERT_TRUE(program.started()) << program.error().toStdString();

    // Until the first cycle has written the mask and the command word (1: test inputs off).
    QDeadlineTimer deadline(15000);
    while (!(wrote(*sim, 1120, 0) && wrote(*sim, 1000, 1)) && !deadline.hasExpired()
           && program.running())
        QTest::qWait(20);
    EXPECT_TRUE(program.end());

    EXPECT_TRUE(wrote(*sim, 1120, 0));
    EXPECT_TRUE(wrote(*sim, 1000, 1));
    const std::vector<ctlsim::LogEntry> log = sim->log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().first, 1); // the firmware version, read by the start
    EXPECT_EQ(log.front().slave, 255);
    for (const ctlsim::LogEntry& e : log)
        EXPECT_EQ(e.lineSpeed, 57600);
}

// TestKR480 and TestKR310 alike, at the speeds of their projects.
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
