// The Modbus master against a simulated controller on a pseudo-terminal.
#include "platform/smrx/smrx.h"
#include "platform/comm/mscomm.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/paintcounter.h"
#include "tests/support/simcontroller.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

using namespace smrx;
using testsupport::SimulatedController;

namespace {

class SmrxLink : public ::testing::Test {
protected:
    SmrxLink()
        : sim(config())
    {
    }
    static ctlsim::Config config()
    {
        ctlsim::Config cfg = testsupport::modelConfig("KR470A");
        cfg.slave = 3;
        cfg.programName = QStringLiteral(".lxpPlant 1A2B");
        return cfg;
    }
    void open(const QString& settings = QStringLiteral("19200,n,8,1"))
    {
        m.setCommPort(static_cast<int16_t>(sim.comPort()));
        m.setSettings(settings);
        m.setReplyTimeout(testsupport::kLoadedAnswerMs);
        m.setPortOpen(true);
        ASSERT_EQ(m.LastError(), 0) << m.ErrorText().toStdString();
    }
    SimulatedController sim;
    SMRX m;
};

TEST_F(SmrxLink, ReadsAndWritesRegistersOfTheController)
{
    open();
    int16_t w[4] = {};
    ASSERT_EQ(m.ReadRegisters(255, 0, 1, w), 0);
    EXPECT_EQ(w[0], 2); // KR470A identifier

    ASSERT_EQ(m.WriteRegister(3, 2000, -32767), 0);
    EXPECT_EQ(sim->reg(2000), 0x8001);
    const int16_t block[3] = {10, -1, 300};
    ASSERT_EQ(m.WriteRegisters(3, 1500, 3, block), 0);
    ASSERT_EQ(m.ReadInputRegisters(3, 1500, 3, w), 0);
    EXPECT_EQ(w[0], 10);
    EXPECT_EQ(w[1], -1);
    EXPECT_EQ(w[2], 300);

    // Registers from 0x8000 up travel as negative numbers: the program name area.
    ASSERT_EQ(m.WriteRegister(255, 11, 1), 0);
    ASSERT_EQ(m.ReadRegisters(255, static_cast<int16_t>(0x8010), 2, w), 0);
    EXPECT_EQ(static_cast<uint16_t>(w[0]), ('.' << 8) | 'l');
    EXPECT_EQ(static_cast<uint16_t>(w[1]), ('x' << 8) | 'p');
}

TEST_F(SmrxLink, BroadcastIsExecutedWithoutAReply)
{
    open();
    const int repliesBefore = sim->stats().replies;
    EXPECT_EQ(m.WriteRegister(0, 9, 1), 0);
    int16_t w = 0;
    ASSERT_EQ(m.ReadRegisters(3, 9, 1, &w), 0); // the next request still lines up with its reply
    EXPECT_EQ(w, 1);
    EXPECT_EQ(sim->stats().broadcasts, 1);
    EXPECT_EQ(sim->stats().replies, repliesBefore + 1);
}

// What a command wrote, as the master records each write that reached the line: acknowledged,
// broadcast (never answered), refused, or left unanswered and then acknowledged when sent again;
// one that never went out is no write; the next command starts afresh.
TEST_F(SmrxLink, EveryWriteThatWentOutIsRecordedWithHowItEnded)
{
    open();
    {
        const comm::CommandScope command;
        ASSERT_EQ(m.WriteRegister(3, 2000, 1), 0);
        ASSERT_EQ(m.WriteRegister(0, 9, 1), 0);
        ctlsim::Faults f;
        f.registerExceptions[2001] = 2;
        sim->setFaults(f);
        EXPECT_EQ(m.WriteRegister(3, 2001, 5), ExIllegalDataAddress);
        f = {};
        f.silence = 1;
        sim->setFaults(f);
        const int16_t block[3] = {10, -1, 300};
        EXPECT_EQ(m.WriteRegisters(3, 1500, 3, block), ErrTimeout);
        comm::CommandWrites w = comm::commandwrites::current();
        EXPECT_EQ(w.sent, 4);
        EXPECT_EQ(w.acknowledged, 1);
        EXPECT_EQ(w.unconfirmed, 1 + 3);
        EXPECT_EQ(w.refused, 1);
        // Sent again and acknowledged: the controller holds it, once.
        ASSERT_EQ(m.WriteRegisters(3, 1500, 3, block), 0);
        EXPECT_EQ(m.WriteRegister(300, 2002, 1), ErrBadArgument);
        w = comm::commandwrites::current();
        EXPECT_EQ(w.sent, 5);
        EXPECT_EQ(w.acknowledged, 1 + 3);
        EXPECT_EQ(w.unconfirmed, 1);
        EXPECT_EQ(w.refused, 1);
        EXPECT_EQ(sim->reg(2001), 0) << "the refused write was not carried out";
    }
    const comm::CommandScope next;
    EXPECT_EQ(comm::commandwrites::current().sent, 0);
}

struct FaultCase {
    const char* name;
    void (*inject)(ctlsim::Faults&);
    int16_t slave;
    int16_t expected;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class SmrxFaults : public SmrxLink, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SmrxFaults, FailedRequestIsReportedAndTheNextOneSucceeds)
{
    open();
    ctlsim::Faults f;
    GetParam().inject(f);
    sim->setFaults(f);
    int16_t w = 99;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(m.ReadRegisters(GetParam().slave, 0, 1, &w), GetParam().expected);
    // Bounded by the reply time-out (with room for a loaded machine), never a second one.
    EXPECT_LT(t.elapsed(), 2 * testsupport::kLoadedAnswerMs);
    EXPECT_EQ(w, 99);                  // nothing written into the buffer
    EXPECT_FALSE(m.ErrorText().isEmpty());
    EXPECT_TRUE(m.PortOpen());         // a failed request leaves the port open
    sim->setFaults({});
    ASSERT_EQ(m.ReadRegisters(255, 0, 1, &w), 0);
    EXPECT_EQ(w, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SmrxFaults,
    ::testing::Values(
        FaultCase{"silence", [](ctlsim::Faults& f) { f.silence = 1; }, 255, ErrTimeout},
        FaultCase{"another_address_is_silent", [](ctlsim::Faults&) {}, 4, ErrTimeout},
        FaultCase{"corrupted_crc", [](ctlsim::Faults& f) { f.corruptCrc = 1; }, 255, ErrCrc},
        FaultCase{"wrong_slave", [](ctlsim::Faults& f) { f.wrongSlave = 1; }, 3, ErrWrongSlave},
        FaultCase{"wrong_function", [](ctlsim::Faults& f) { f.wrongFunction = 1; }, 3, ErrWrongFunction},
        FaultCase{"reply_cut_short", [](ctlsim::Faults& f) { f.shortReplies = 1; }, 255, ErrBadReply},
        FaultCase{"exception_reply", [](ctlsim::Faults& f) { f.exceptionCode = 2; f.exceptionCount = 1; }, 255, ExIllegalDataAddress},
        FaultCase{"register_exception", [](ctlsim::Faults& f) { f.registerExceptions[0] = 6; }, 3, ExSlaveBusy}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmrxLink, BytesAfterTheReplyDoNotSpoilTheNextRequest)
{
    open();
    ctlsim::Faults f;
    f.longReplies = -1;
    sim->setFaults(f);
    int16_t w = 0;
    ASSERT_EQ(m.ReadRegisters(255, 0, 1, &w), 0);
    EXPECT_EQ(w, 2);
    ASSERT_EQ(m.ReadRegisters(255, 2000, 1, &w), 0);
    EXPECT_EQ(w, 0);
}

TEST_F(SmrxLink, TimeOutOnSilenceWaitsTheReplyTimeOut)
{
    open();
    ctlsim::Faults f;
    f.silence = -1;
    sim->setFaults(f);
    int16_t w = 0;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(m.ReadRegisters(255, 0, 1, &w), ErrTimeout);
    EXPECT_GE(t.elapsed(), testsupport::kLoadedAnswerMs);
    EXPECT_LT(t.elapsed(), 2 * testsupport::kLoadedAnswerMs); // one time-out, with room for a loaded machine
    // The commands read the cause in one place; an answer clears it.
    EXPECT_TRUE(comm::exchange::failedBy(comm::LinkFailure::NoAnswer));
    sim->setFaults(ctlsim::Faults{});
    EXPECT_EQ(m.ReadRegisters(255, 0, 1, &w), ResultOk);
    EXPECT_FALSE(comm::exchange::lastFailure().has_value());
}

// On a busy computer the master may get a core only after the controller's reply, given in time,
// has come over the line and the reply time-out has passed: the reply is taken, not a time-out.
TEST_F(SmrxLink, AReplyThatCameWhileTheMasterWaitedForACoreIsTaken)
{
    // The reply comes over a line at 2400 bit/s, byte by byte, a while after the request.
    ctlsim::Config cfg = config();
    cfg.paceBaud = -1;
    SimulatedController paced(cfg, sim.comPort() + 1);
    constexpr int kReplyDelayRegister = 12;
    constexpr int kReplyDelayMs = 300;
    constexpr int kTimeoutMs = 600; // the reply starts well within it, and ends within it
    paced->setReg(kReplyDelayRegister, kReplyDelayMs);
    m.setCommPort(static_cast<int16_t>(paced.comPort()));
    m.setSettings(QStringLiteral("2400,n,8,1"));
    m.setPortOpen(true);
    ASSERT_EQ(m.LastError(), 0) << m.ErrorText().toStdString();
    m.setReplyTimeout(kTimeoutMs);
    const std::size_t before = paced->requestLog().size();
    // The master's look at its input that finds none once the request has reached the
    // controller, before the reply comes: the master loses its core right after it, until the
    // reply is in and the time-out long past.
    bool held = false;
    comm::onEmptyInputForTests([&] {
        if (held || paced->requestLog().size() == before)
            return;
        held = true;
        QThread::msleep(kReplyDelayMs + 2 * kTimeoutMs);
    });
    const auto unhook = qScopeGuard([] { comm::onEmptyInputForTests({}); });
    int16_t w[8] = {};
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(m.ReadRegisters(255, 0, 8, w), 0) << m.ErrorText().toStdString();
    EXPECT_TRUE(held);
    EXPECT_GT(t.elapsed(), kTimeoutMs) << "the hold did not outlast the reply time-out";
    EXPECT_EQ(w[0], 2);
    EXPECT_EQ(paced->requestLog().size(), before + 1);
    m.setPortOpen(false);
}

// A broadcast gets no reply to end its time on the line: the next request waits for the
// broadcast's own wire time, the turnaround and the frame gap after it, as every controller on an RTU line tells
// frames apart by that silence. Timed at each hand-over as the program sees it, so a loaded
// machine can only lengthen a gap; the controller, hearing frames by their silence, takes every
// broadcast and answers every read.
class BroadcastSilence : public ::testing::TestWithParam<int> {};

// A paced controller at address 3 and the master open on its line at baud.
struct PacedLine {
    explicit PacedLine(int baud)
        : sim(config())
    {
        m.setCommPort(static_cast<int16_t>(sim.comPort()));
        m.setSettings(QStringLiteral("%1,n,8,1").arg(baud));
        m.setReplyTimeout(testsupport::kLoadedAnswerMs);
        m.setPortOpen(true);
    }
    static ctlsim::Config config()
    {
        ctlsim::Config cfg = testsupport::pacedConfig("KR470A");
        cfg.slave = 3;
        return cfg;
    }
    SimulatedController sim;
    SMRX m;
};

TEST_P(BroadcastSilence, TheNextRequestWaitsForTheBroadcastsWireTimeTheTurnaroundAndTheFrameGap)
{
    const int baud = GetParam();
    PacedLine line(baud);
    SimulatedController& sim = line.sim;
    SMRX& m = line.m;
    ASSERT_EQ(m.LastError(), 0) << m.ErrorText().toStdString();
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<QByteArray, Clock::time_point>> handed;
    comm::onOutputForTests([&handed](const QByteArray& bytes) { handed.emplace_back(bytes, Clock::now()); });
    const auto unhook = qScopeGuard([] { comm::onOutputForTests({}); });

    constexpr int kRounds = 3;
    for (int16_t round = 0; round < kRounds; ++round) {
        // Two broadcasts back to back, then a read: the detection's order in either mode.
        ASSERT_EQ(m.WriteRegister(0, 1500, static_cast<int16_t>(100 + round)), 0);
        ASSERT_EQ(m.WriteRegister(0, 1501, static_cast<int16_t>(200 + round)), 0);
        int16_t w[2] = {};
        ASSERT_EQ(m.ReadRegisters(3, 1500, 2, w), 0) << m.ErrorText().toStdString();
        EXPECT_EQ(w[0], 100 + round);
        EXPECT_EQ(w[1], 200 + round);
    }
    m.setPortOpen(false);

    // Ten bits a character (start, eight data bits, stop); the gap is 3.5 characters, and at
    // least 1.75 ms above 19200 bit/s.
    const double charUs = 10e6 / baud;
    const double gapUs = std::max(3.5 * charUs, 1750.0);
    ASSERT_EQ(handed.size(), std::size_t{3 * kRounds});
    for (std::size_t i = 0; i + 1 < handed.size(); ++i) {
        if (handed[i].first.at(0) != 0)
            continue;
        const double apartUs = std::chrono::duration<double, std::micro>(handed[i + 1].second - handed[i].second).count();
        EXPECT_GE(apartUs, handed[i].first.size() * charUs + double(kBroadcastTurnaroundUs) + gapUs)
            << "frame " << i << " at " << baud << " bit/s";
    }
    EXPECT_EQ(sim->stats().badCrcRequests, 0) << "frames ran together on the line";
    EXPECT_EQ(sim->stats().broadcasts, 2 * kRounds);
}

INSTANTIATE_TEST_SUITE_P(Speeds, BroadcastSilence, ::testing::Values(9600, 19200, 115200));

// A long write stopped by its caller right as it is handed over is still on the wire for its own
// length: the next request (a broadcast, which waits for no reply) goes out only after that and
// the frame gap. Timed at each hand-over as the program sees it.
TEST(RequestSilence, ARequestStoppedOnTheWireKeepsItsWireTimeBeforeTheNext)
{
    constexpr int kBaud = 9600;
    PacedLine line(kBaud);
    SMRX& m = line.m;
    ASSERT_EQ(m.LastError(), 0) << m.ErrorText().toStdString();
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<QByteArray, Clock::time_point>> handed;
    comm::AbortFlag stop = m.abortFlag();
    comm::onOutputForTests([&](const QByteArray& bytes) {
        handed.emplace_back(bytes, Clock::now());
        if (handed.size() == 1)
            stop.set();
    });
    const auto unhook = qScopeGuard([] { comm::onOutputForTests({}); });

    // 100 registers: 209 bytes, about 218 ms on the wire.
    std::vector<int16_t> block(100, 7);
    EXPECT_EQ(m.WriteRegisters(3, 1500, 100, block.data()), ErrAborted);
    stop.clear();
    EXPECT_EQ(m.WriteRegister(0, 1500, 1), 0);
    m.setPortOpen(false);

    const double charUs = 10e6 / kBaud;
    ASSERT_EQ(handed.size(), std::size_t{2});
    const double apartUs = std::chrono::duration<double, std::micro>(handed[1].second - handed[0].second).count();
    EXPECT_GE(apartUs, handed[0].first.size() * charUs + 3.5 * charUs);
}

// A stop while the next request waits out the silence a long write left on the wire: that
// request ends with the stop's code and nothing more goes on the line.
TEST(RequestSilence, AStopDuringTheSilenceBeforeARequestSendsNothing)
{
    constexpr int kBaud = 9600;
    PacedLine line(kBaud);
    SMRX& m = line.m;
    ASSERT_EQ(m.LastError(), 0) << m.ErrorText().toStdString();
    int handed = 0;
    comm::AbortFlag stop = m.abortFlag();
    comm::onOutputForTests([&](const QByteArray&) {
        if (++handed == 1)
            stop.set();
    });
    const auto unhook = qScopeGuard([] { comm::onOutputForTests({}); });

    // 100 registers, about 218 ms on the wire, stopped as they are handed over.
    std::vector<int16_t> block(100, 7);
    EXPECT_EQ(m.WriteRegisters(3, 1500, 100, block.data()), ErrAborted);
    stop.clear();
    // The stop comes from the event loop, which only the silence's wait runs before the send.
    QTimer::singleShot(0, [&stop] { stop.set(); });
    EXPECT_EQ(m.WriteRegister(3, 1500, 1), ErrAborted);
    EXPECT_EQ(handed, 1) << "a request went out after the stop";
    m.setPortOpen(false);
}

// The controller's side hangs up while a request waits for its reply, and stays gone for the next
// request: each ends at once with the lost line's code, not after the reply time-out as a silent
// controller, and each code names its cause.
TEST_F(SmrxLink, ALineLostUnderARequestIsNotTakenForSilence)
{
    open();
    m.setReplyTimeout(5 * testsupport::kLoadedAnswerMs);
    ctlsim::Faults f;
    f.silence = -1;
    sim->setFaults(f);
    QTimer::singleShot(100, [this] { sim->stop(); });
    int16_t w = 0;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(m.ReadRegisters(255, 0, 1, &w), ErrLineLost);
    EXPECT_LT(t.elapsed(), 2 * testsupport::kLoadedAnswerMs);
    t.restart();
    EXPECT_EQ(m.ReadRegisters(255, 0, 1, &w), ErrLineLost);
    EXPECT_LT(t.elapsed(), testsupport::kLoadedAnswerMs);
    EXPECT_EQ(m.LastResult(), ErrLineLost);
    EXPECT_TRUE(comm::exchange::failedBy(comm::LinkFailure::LineLost));

    EXPECT_EQ(linkFailureOf(ErrLineLost), comm::LinkFailure::LineLost);
    EXPECT_FALSE(linkFailureOf(ErrPortNotOpen).has_value()); // the program closed its own port
    EXPECT_EQ(linkFailureOf(ErrPortUnavailable), comm::LinkFailure::PortUnavailable);
    EXPECT_EQ(linkFailureOf(ErrTimeout), comm::LinkFailure::NoAnswer);
    for (const int16_t other : std::initializer_list<int16_t>{ResultOk, ExSlaveDeviceFailure, ErrCrc, ErrPortBusy, ErrAborted})
        EXPECT_FALSE(linkFailureOf(other).has_value()) << other;
}

TEST_F(SmrxLink, FastLineSpeedIsSetOnThePort)
{
    open(QStringLiteral("625000,n,8,1"));
    EXPECT_EQ(m.appliedBaudRate(), 625000);
    int16_t w = 0;
    EXPECT_EQ(m.ReadRegisters(255, 0, 1, &w), 0);
    m.setSettings(QStringLiteral("57600,n,8,1")); // also while open, as the speed scan does
    EXPECT_EQ(m.appliedBaudRate(), 57600);
    EXPECT_EQ(m.Settings(), QStringLiteral("57600,n,8,1"));
}

TEST_F(SmrxLink, PortAndArgumentErrors)
{
    EXPECT_TRUE(m.Settings().isEmpty());
    int16_t w = 0;
    EXPECT_EQ(m.ReadRegisters(255, 0, 1, &w), ErrPortNotOpen);

    SMRX missing;
    qunsetenv("LADRIX_COM9");
    missing.setCommPort(9); // no such device on this machine: /dev/ttyS8 is not a pty we made
    missing.setSettings(QStringLiteral("19200,n,8,1"));
    qputenv("LADRIX_COM9", "/nonexistent/tty");
    missing.setPortOpen(true);
    EXPECT_EQ(missing.LastError(), ErrPortUnavailable);
    EXPECT_FALSE(missing.PortOpen());
    qunsetenv("LADRIX_COM9");

    open();
    SMRX second;
    second.setCommPort(static_cast<int16_t>(sim.comPort()));
    second.setPortOpen(true);
    EXPECT_EQ(second.LastError(), ErrPortUnavailable); // in use

    EXPECT_EQ(m.ReadRegisters(256, 0, 1, &w), ErrBadArgument);
    EXPECT_EQ(m.ReadRegisters(1, 0, 126, &w), ErrBadArgument);
    EXPECT_EQ(m.ReadRegisters(0, 0, 1, &w), ErrBadArgument); // a read cannot be broadcast
    m.setSettings(QStringLiteral("fast"));
    EXPECT_EQ(m.LastError(), ErrBadArgument);
    EXPECT_EQ(m.Settings(), QStringLiteral("19200,n,8,1"));
}

TEST_F(SmrxLink, APortNumberOfNoPortOpensNoOtherPort)
{
    // No port chosen (0), after the controller's port was set: nothing opens.
    m.setCommPort(static_cast<int16_t>(sim.comPort()));
    m.setCommPort(0);
    EXPECT_EQ(m.LastError(), ErrBadArgument);
    m.setSettings(QStringLiteral("19200,n,8,1"));
    m.setPortOpen(true);
    EXPECT_FALSE(m.PortOpen());
    EXPECT_EQ(m.LastError(), ErrPortUnavailable);
    int16_t w = 0;
    EXPECT_EQ(m.ReadRegisters(255, 0, 1, &w), ErrPortNotOpen);
    EXPECT_EQ(sim->stats().requests, 0) << "the controller heard nothing";
}

TEST_F(SmrxLink, ReplyDelayOfTheControllerIsWaitedFor)
{
    open();
    ASSERT_EQ(m.WriteRegister(0, 12, 60), 0); // controllers delay their replies by register 12
    int16_t w = 0;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(m.ReadRegisters(3, 0, 1, &w), 0);
    EXPECT_GE(t.elapsed(), 60);
}

// Requests yield to the event loop while they wait: what a window's handlers may do meanwhile.

struct NestedCase {
    const char* name;
    // Run by a timer during the first request: picks the master that asks for a second one on
    // the same port number.
    SMRX& (*asker)(SMRX& inFlight, SMRX& other);
    int16_t inFlightResult;
};

void PrintTo(const NestedCase& c, std::ostream* os)
{
    *os << c.name;
}

class SmrxNested : public SmrxLink, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(SmrxNested, SecondRequestOnThePortIsRefusedAndNothingIsSent)
{
    open();
    m.setReplyTimeout(1000);
    sim->setReg(12, 150); // slow replies: the timer fires in the wait
    if (GetParam().inFlightResult == ErrPortNotOpen) {
        // Its port is closed before the reply, which must not reach the master opened after it.
        ctlsim::Faults f;
        f.silence = 1;
        sim->setFaults(f);
    }
    const std::size_t logged = sim->requestLog().size();
    SMRX other;
    other.setCommPort(static_cast<int16_t>(sim.comPort()));
    other.setSettings(QStringLiteral("19200,n,8,1"));
    int16_t nested = -1;
    int16_t nestedValue = 99;
    QString nestedText;
    QTimer tick;
    tick.setSingleShot(true);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        SMRX& asker = GetParam().asker(m, other);
        nested = asker.ReadRegisters(255, 1, 1, &nestedValue);
        nestedText = asker.ErrorText();
    });
    tick.start(30);
    int16_t w[2] = {};
    EXPECT_EQ(m.ReadRegisters(3, 0, 2, w), GetParam().inFlightResult);
    EXPECT_EQ(nested, ErrPortBusy);
    EXPECT_EQ(nestedText, SMRX::textOf(ErrPortBusy));
    EXPECT_EQ(nestedValue, 99);
    // The caller of the request in flight gets its own result and text.
    EXPECT_EQ(m.ErrorText(), SMRX::textOf(GetParam().inFlightResult));
    if (GetParam().inFlightResult == ResultOk) {
        EXPECT_EQ(w[0], 2);
        EXPECT_EQ(w[1], 100);
        EXPECT_EQ(m.LastError(), 0);
    }
    // Once a later request has been answered the controller has seen all that was sent before.
    sim->setReg(12, 0);
    SMRX& open = m.PortOpen() ? m : other;
    ASSERT_EQ(open.ReadRegisters(255, 0, 1, w), 0);
    const std::vector<QByteArray> expected = {readRequest(3, 3, 0, 2), readRequest(255, 3, 0, 1)};
    const std::vector<QByteArray> log = sim->requestLog();
    EXPECT_EQ(std::vector<QByteArray>(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SmrxNested,
    ::testing::Values(
        NestedCase{"same_master", [](SMRX& inFlight, SMRX&) -> SMRX& { return inFlight; }, ResultOk},
        // A window closes its link and another one takes the port while the request is in flight.
        NestedCase{"another_master_on_the_number",
                   [](SMRX& inFlight, SMRX& other) -> SMRX& {
                       inFlight.setPortOpen(false);
                       other.setPortOpen(true);
                       return other;
                   },
                   ErrPortNotOpen}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmrxLink, AbortEndsARequestSoonWithItsOwnCode)
{
    open();
    m.setReplyTimeout(5000);
    ctlsim::Faults f;
    f.silence = -1;
    sim->setFaults(f);
    comm::AbortFlag cancel;
    m.setAbortFlag(cancel);
    EXPECT_TRUE(m.abortFlag().sharesWith(cancel));
    QElapsedTimer t;
    qint64 setAt = -1;
    QTimer::singleShot(100, [&] {
        setAt = t.elapsed();
        cancel.set();
    });
    int16_t w = 99;
    t.start();
    EXPECT_EQ(m.ReadRegisters(255, 0, 1, &w), ErrAborted);
    ASSERT_GE(setAt, 0);
    EXPECT_LT(t.elapsed() - setAt, 1000); // well inside the time-out, with room for a loaded machine
    EXPECT_EQ(m.ErrorText(), SMRX::textOf(ErrAborted));
    EXPECT_EQ(w, 99);

    // While the flag stays set nothing goes out; once cleared the link works again.
    sim->setFaults({});
    const std::size_t logged = sim->requestLog().size();
    EXPECT_EQ(m.WriteRegister(255, 2000, 1), ErrAborted);
    EXPECT_EQ(sim->requestLog().size(), logged);
    cancel.clear();
    ASSERT_EQ(m.ReadRegisters(255, 0, 1, &w), 0);
    EXPECT_EQ(w, 2);
}

TEST_F(SmrxLink, WindowRepaintsWhileARequestWaits)
{
    open();
    m.setReplyTimeout(1000);
    ctlsim::Faults f;
    f.silence = -1;
    sim->setFaults(f);
    testsupport::PaintCounter window;
    int16_t w = 0;
    EXPECT_EQ(m.ReadRegisters(255, 0, 1, &w), ErrTimeout);
    EXPECT_GT(window.paints(), 20);
}

} // namespace
