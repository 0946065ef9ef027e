// Registers that move by themselves: ramps, and the clock running on from what was written.
#include "tests/ctlsim/ctlsim_helpers.h"
#include "tests/support/simcontroller.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <thread>

namespace {

using ctlsimtest::openMaster;

struct RampCase {
    const char* name;
    int from, to, step;
    // Values as int16_t, as the master reads them, so register values above 32767 appear negative.
    std::set<int16_t> values; // every value a read may see, as the master reads it
};

void PrintTo(const RampCase& c, std::ostream* os)
{
    *os << c.name;
}

class CtlsimRamp : public ::testing::TestWithParam<RampCase> {};

TEST_P(CtlsimRamp, RegisterMovesStepByStepToItsEndAndStaysThere)
{
    const RampCase& c = GetParam();
    testsupport::SimulatedController sim(testsupport::modelConfig("KR470A"));
    smrx::SMRX m;
    openMaster(m, sim.comPort());
    // Interval between ramp steps, in milliseconds.
    constexpr int kStepMs = 100;
    // The timer starts before the ramp, so firstReadMs measures time from its start.
    QElapsedTimer sinceStart;
    sinceStart.start();
    ASSERT_TRUE(sim->ramp(300, c.from, c.to, c.step, kStepMs));
    std::vector<int16_t> seen;
    QDeadlineTimer deadline(10000);
    int16_t v = 0;
    qint64 firstReadMs = -1;
    // Polls until the register reaches its end, or for at most 10 seconds.
    do {
        ASSERT_EQ(m.ReadRegisters(255, 300, 1, &v), 0);
        if (firstReadMs < 0)
            firstReadMs = sinceStart.elapsed();
        seen.push_back(v);
    } while (v != static_cast<int16_t>(c.to) && !deadline.hasExpired());
    ASSERT_EQ(v, static_cast<int16_t>(c.to));
    // A loaded machine may answer the first read only after the first step.
    if (firstReadMs < kStepMs) {
        EXPECT_EQ(seen.front(), static_cast<int16_t>(c.from));
    }
    // Each value read must be one of the case's values and must never move against the step's
    // direction.
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(c.values.count(seen[i])) << seen[i];
        if (i > 0) {
            EXPECT_TRUE(c.step > 0 ? seen[i] >= seen[i - 1] : seen[i] <= seen[i - 1]) << i;
        }
    }
    // Two step intervals after the end is reached, the register must still hold it, so the ramp
    // has stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kStepMs));
    ASSERT_EQ(m.ReadRegisters(255, 300, 1, &v), 0);
    EXPECT_EQ(v, static_cast<int16_t>(c.to));
}

// Down: 5, then -5, then -15 would pass -12, so the last step stops at -12. Unsigned: 65000 reads
// as -536, then -336 and -136, and the step past 65535 stops at 65535, which reads as -1.
INSTANTIATE_TEST_SUITE_P(Table, CtlsimRamp,
                         ::testing::Values(RampCase{"up", 10, 50, 10, {10, 20, 30, 40, 50}},
                                           RampCase{"down_through_zero_past_the_last_step", 5, -12, -10, {5, -5, -12}},
                                           RampCase{"unsigned_values", 65000, 65535, 200, {-536, -336, -136, -1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CtlsimRamp, AWriteEndsTheRampAndArgumentsThatMakeNoRampAreRefused)
{
    testsupport::SimulatedController sim(testsupport::modelConfig("KR470A"));
    smrx::SMRX m;
    openMaster(m, sim.comPort());
    // A ramp of one unit per millisecond toward 30000. The write of 7 must end it, so 30 ms later
    // the register still reads 7.
    ASSERT_TRUE(sim->ramp(300, 0, 30000, 1, 1));
    ASSERT_EQ(m.WriteRegister(255, 300, 7), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    int16_t v = 0;
    ASSERT_EQ(m.ReadRegisters(255, 300, 1, &v), 0);
    EXPECT_EQ(v, 7);

    const std::array<std::array<int, 5>, 5> bad = {{{70000, 0, 10, 1, 10},   // no such register
                                                     {300, 0, 10, 0, 10},     // no step
                                                     {300, 0, 10, -1, 10},    // away from the end
                                                     {300, 0, 70000, 1, 10},  // not a 16-bit value
                                                     {300, 0, 10, 1, 0}}};    // no interval
    for (const auto& a : bad) {
        QString why;
        EXPECT_FALSE(sim->ramp(a[0], a[1], a[2], a[3], a[4], &why)) << a[0] << ' ' << a[3] << ' ' << a[4];
        // Each refused ramp gives a reason.
        EXPECT_FALSE(why.isEmpty());
    }
    // None of the refused ramps touched register 300, which still holds the written 7.
    EXPECT_EQ(sim->reg(300), 7);
}

// The seven clock registers as a date and time (years 2000 to 2099) and weekday.
QDateTime asDateTime(const std::array<uint16_t, 7>& c)
{
    // Register order: 0 seconds, 1 minutes, 2 hours, 3 day, 4 month, 5 year modulo 100, 6 weekday.
    // The weekday is not part of the QDateTime.
    return QDateTime(QDate(2000 + c[5], c[4], c[3]), QTime(c[2], c[1], c[0]));
}

struct CalendarCase {
    const char* name;
    QDateTime start;
    int weekday;
    int64_t seconds;
};

void PrintTo(const CalendarCase& c, std::ostream* os)
{
    *os << c.name;
}

class CtlsimClockCalendar : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(CtlsimClockCalendar, RunsAsTheCalendarDoes)
{
    const CalendarCase& c = GetParam();
    // Builds the clock registers in the order asDateTime reads them.
    const std::array<uint16_t, 7> start = {
        static_cast<uint16_t>(c.start.time().second()), static_cast<uint16_t>(c.start.time().minute()),
        static_cast<uint16_t>(c.start.time().hour()),   static_cast<uint16_t>(c.start.date().day()),
        static_cast<uint16_t>(c.start.date().month()),  static_cast<uint16_t>(c.start.date().year() % 100),
        static_cast<uint16_t>(c.weekday)};
    const std::array<uint16_t, 7> after = ctlsim::advanceClock(start, c.seconds);
    const QDateTime expected = c.start.addSecs(c.seconds);
    if (expected.date().year() >= 2100) // the controller keeps the year modulo 100
        EXPECT_EQ(asDateTime(after), expected.addYears(-100));
    else
        EXPECT_EQ(asDateTime(after), expected);
    const int64_t days = c.start.date().daysTo(expected.date());
    // Weekdays run from 1 to 7. For past_the_century, weekday 7 plus one day gives (6 + 1) % 7 + 1
    // = 1.
    EXPECT_EQ(after[6], (c.weekday - 1 + days) % 7 + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CtlsimClockCalendar,
    ::testing::Values(CalendarCase{"nothing_elapsed", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), 1, 0},
                      CalendarCase{"into_a_leap_day", QDateTime(QDate(2024, 2, 28), QTime(23, 59, 59)), 3, 1},
                      CalendarCase{"over_february_of_a_common_year", QDateTime(QDate(2023, 2, 28), QTime(23, 59, 59)), 2, 1},
                      CalendarCase{"into_a_new_year", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)), 2, 3},
                      CalendarCase{"past_the_century", QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)), 7, 1},
                      CalendarCase{"thirty_days_later", QDateTime(QDate(2024, 1, 31), QTime(12, 0, 0)), 3, 30 * 86400 + 61}),
    [](const auto& info) { return std::string(info.param.name); });

class CtlsimClock : public ::testing::TestWithParam<bool> {};

// Written as the clock command writes it, one register at a time; read back after a while.
TEST_P(CtlsimClock, WrittenClockTicksOnlyWhenAskedTo)
{
    const bool ticks = GetParam();
    ctlsim::Config cfg = testsupport::modelConfig("KR470A"); // clock at 2075
    cfg.clockTicks = ticks;
    testsupport::SimulatedController sim(cfg);
    smrx::SMRX m;
    openMaster(m, sim.comPort());
    const int16_t written[7] = {59, 59, 23, 31, 12, 24, 2}; // 2024-12-31 23:59:59, weekday 2
    // Timing starts once the seconds register is written and ends after the read-back. So most
    // bounds how long the clock can have run, and one second more allows for where the tick falls.
    QElapsedTimer elapsed;
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(m.WriteRegister(255, static_cast<int16_t>(2075 + i), written[i]), 0);
        if (i == 0)
            elapsed.start();
    }
    // Longer than one second, so a ticking clock must have moved at least once.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    int16_t r[7] = {};
    ASSERT_EQ(m.ReadRegisters(255, 2075, 7, r), 0);
    const double most = elapsed.elapsed() / 1000.0;
    std::array<uint16_t, 7> shown{};
    for (int i = 0; i < 7; ++i)
        shown[static_cast<size_t>(i)] = static_cast<uint16_t>(r[i]);
    const QDateTime start(QDate(2024, 12, 31), QTime(23, 59, 59));
    const int64_t ran = start.secsTo(asDateTime(shown));
    // A clock that does not tick keeps exactly what was written, weekday included.
    if (!ticks) {
        EXPECT_EQ(ran, 0);
        EXPECT_EQ(shown[6], 2);
        return;
    }
    EXPECT_GE(ran, 1);
    EXPECT_LE(ran, static_cast<int64_t>(most) + 1);
    // 23:59:59 on weekday 2 rolls into the next day, whose weekday is 3.
    EXPECT_EQ(shown[6], 3); // the new day's weekday
}

INSTANTIATE_TEST_SUITE_P(Table, CtlsimClock, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "ticking" : "still"); });

} // namespace
