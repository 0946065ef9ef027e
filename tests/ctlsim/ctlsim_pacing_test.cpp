// The boot mode paced both ways: what a loader of the tests' own sees of the line's time, and
// the speed of each phase in the simulator's log.
#include "tests/ctlsim/ctlsim_helpers.h"
#include "tests/support/rawloader.h"
#include "tests/support/simcontroller.h"
#include "tools/ctlsim/commands.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using ctlsim::LogEntry;
using ctlsimtest::pattern;

namespace {

// Nanoseconds a number of characters of 10 bits takes at a rate.
double lineNs(double chars, int rate)
{
    return chars * 1e10 / rate;
}

TEST(CtlsimPacing, BootModeTakesTheLineTimeBothWaysAndLogsEachPhaseSpeed)
{
    ctlsim::Config cfg = testsupport::modelConfig("MT560");
    cfg.paceBaud = -1; // the speed the port is set to
    testsupport::SimulatedController sim(cfg);
    testsupport::RawLoader loader(sim->slavePath());
    ASSERT_TRUE(loader.isOpen());
    ASSERT_TRUE(loader.sync());

    ASSERT_TRUE(loader.setSpeed(57600));
    QElapsedTimer t;
    t.start();
    const QByteArray kernel = pattern(32, 1);
    ASSERT_TRUE(loader.kernel(kernel));
    // Two length bytes and 32 kernel bytes, each out and its answer back, then the final 0xAA.
    EXPECT_GE(t.nsecsElapsed(), lineNs(34 * 2 + 1, 57600));

    struct Transfer {
        uint32_t start;
        int rate;
        int frames;
    };
    const Transfer transfers[] = {{0, 57600, 32}, {0x20000, 625000, 64}};
    for (const Transfer& x : transfers) {
        ASSERT_TRUE(loader.setSpeed(x.rate));
        t.restart();
        ASSERT_TRUE(loader.image(x.start, pattern(128 * x.frames, x.rate)));
        // Each frame's 133 bytes reach the controller, then its answer byte comes back.
        EXPECT_GE(t.nsecsElapsed(), lineNs(134.0 * x.frames, x.rate)) << x.rate;
    }

    const std::vector<LogEntry> log = sim->log();
    QStringList entries;
    for (const LogEntry& e : log)
        entries << ctlsim::formatLogEntry(e, log.front().at) + QLatin1Char(' ') + QString::fromLatin1(e.frame.toHex());
    ASSERT_EQ(log.size(), 4u) << entries.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log[0].kind, LogEntry::Kind::Sync);
    EXPECT_EQ(log[0].lineSpeed, 19200);
    EXPECT_EQ(log[0].reply, QByteArray(1, char(0xAA)));
    EXPECT_EQ(log[1].kind, LogEntry::Kind::Kernel);
    EXPECT_EQ(log[1].lineSpeed, 57600);
    EXPECT_EQ(log[1].count, 32);
    EXPECT_EQ(log[1].reply, QByteArray(1, char(0xAA)));
    for (int i = 0; i < 2; ++i) {
        const LogEntry& e = log[static_cast<size_t>(2 + i)];
        EXPECT_EQ(e.kind, LogEntry::Kind::Transfer);
        EXPECT_EQ(e.first, static_cast<int>(transfers[i].start));
        EXPECT_EQ(e.lineSpeed, transfers[i].rate);
        EXPECT_EQ(e.count, transfers[i].frames);
        EXPECT_TRUE(e.faults.isEmpty());
    }
    EXPECT_EQ(sim->kernel(), kernel);
}

} // namespace
