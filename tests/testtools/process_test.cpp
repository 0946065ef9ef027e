// The installed TestMT560 started as the main window starts it: its own process in FileInc/,
// the installation root in LADRIX40_ROOT, COM1 mapped by the installation's ports.ini to a
// simulated MT560 paced at the line's speed.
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

} // namespace
} // namespace testtoolstest
