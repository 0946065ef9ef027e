// TestKR470 1.02: its own RTU master over the serial control against a simulated KR470A paced
// at 19200 bit/s (frames, time-outs, resends, stops, one request at a time), the poll cycle of one
// register per request as the controller's log shows it, the calibration window over the master,
// and pictures of both windows.
#include "platform/comm/mscomm.h"
#include "platform/smrx/accesscodes.h"
#include "platform/smrx/rtu.h"
#include "platform/vb/numeric.h"
#include "testtools/frame/formtara.h"
#include "testtools/frame/lamp.h"
#include "testtools/frame/rtumaster.h"
#include "tests/support/scopedenv.h"
#include "tests/testtools/simfixture.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace testtoolstest {
namespace {

using testtools::RtuMaster;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// ---- Frames ------------------------------------------------------------------------------------

TEST(RtuFrames, RequestsAndReplyCarryTheModbusCrc)
{
    EXPECT_EQ(smrx::readRequest(1, 3, 1, 1), hex("01 03 00 01 00 01 D5 CA"));
    EXPECT_EQ(smrx::writeOneRequest(1, 2000, 33), hex("01 06 07 D0 00 21 49 5F"));
    const QByteArray reply = hex("01 03 02 00 66 38 6E");
    EXPECT_EQ(smrx::crc16(reply.left(5)), 0x6E38);
    EXPECT_EQ(RtuMaster::hexTrace(hex("01 1E 0A")), QStringLiteral("01 1E 0A "));
}

// ---- The master against the controller ----------------------------------------------------------

class MasterOnKr470 : public TestProgram {
protected:
    static constexpr int kPort = 3;

    MasterOnKr470()
    {
        master.setCommPort(kPort);
        master.setSettings(QStringLiteral("19200,n,8,1"));
        master.setPortOpen(true);
        EXPECT_TRUE(master.PortOpen());
        master.setTrace([this](const QString& t) { tx = t; }, [this](const QString& t) { rx = t; });
    }

    std::vector<ctlsim::LogEntry> modbusLog()
    {
        std::vector<ctlsim::LogEntry> out;
        for (const ctlsim::LogEntry& e : sim->log())
            if (e.kind == ctlsim::LogEntry::Kind::Modbus)
                out.push_back(e);
        return out;
    }

    testsupport::SimulatedController sim{testsupport::pacedConfig("KR470A"), kPort};
    RtuMaster master;
    QString tx;
    QString rx;
};

TEST_F(MasterOnKr470, ReadsAndWritesOneRegisterAndTracesBoth)
{
    sim->setReg(1, 102);
    EXPECT_EQ(master.LeggiWord(1, 1), std::optional<uint16_t>(102));
    EXPECT_EQ(tx, QStringLiteral("01 03 00 01 00 01 D5 CA "));
    EXPECT_EQ(rx, QStringLiteral("01 03 02 00 66 38 6E "));
    sim->setReg(2061, 0xFFFF);
    EXPECT_EQ(master.LeggiWord(1, 2061), std::optional<uint16_t>(65535));
    EXPECT_EQ(master.ScriviWord(1, 2000, 33), std::optional<uint16_t>(33));
    EXPECT_EQ(sim->reg(2000), 33);
    EXPECT_FALSE(master.CommError());
}

struct FaultCase {
    const char* name;
    void (*fault)(ctlsim::Faults&);
    bool answered;   // the read gives the register's value
    int sends;       // requests on the line
    int minMs;       // the read lasts at least
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class MasterFaults : public MasterOnKr470, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(MasterFaults, JudgesRepliesByLengthAndCrcOnly)
{
    const FaultCase& c = GetParam();
    sim->setReg(2060, 1234);
    sim->changeFaults(c.fault);
    QElapsedTimer clock;
    clock.start();
    const std::optional<uint16_t> v = master.LeggiWord(1, 2060);
    const qint64 ms = clock.elapsed();
    EXPECT_EQ(v.has_value(), c.answered);
    if (c.answered) {
        EXPECT_EQ(*v, 1234);
    }
    EXPECT_EQ(master.CommError(), !c.answered);
    EXPECT_EQ(int(modbusLog().size()), c.sends);
    EXPECT_GE(ms, c.minMs);
    // The next request goes out on a clean line and is answered.
    sim->changeFaults([](ctlsim::Faults& f) { f = ctlsim::Faults(); });
    EXPECT_EQ(master.LeggiWord(1, 2060), std::optional<uint16_t>(1234));
    EXPECT_FALSE(master.CommError());
}

INSTANTIATE_TEST_SUITE_P(
    Kr470, MasterFaults,
    ::testing::Values(
        // A reply without its last byte waits the full 500 ms each time.
        FaultCase{"short_replies_three_timeouts", [](ctlsim::Faults& f) { f.shortReplies = -1; }, false, 3, 1500},
        FaultCase{"one_short_reply_then_resent", [](ctlsim::Faults& f) { f.shortReplies = 1; }, true, 2, 500},
        FaultCase{"silent", [](ctlsim::Faults& f) { f.silence = -1; }, false, 3, 1500},
        FaultCase{"exception_reply_is_short", [](ctlsim::Faults& f) { f.exceptionCount = -1; }, false, 3, 1500},
        FaultCase{"another_slave_accepted", [](ctlsim::Faults& f) { f.wrongSlave = -1; }, true, 1, 0},
        FaultCase{"another_function_accepted", [](ctlsim::Faults& f) { f.wrongFunction = -1; }, true, 1, 0},
        FaultCase{"bad_crc_resent_at_once", [](ctlsim::Faults& f) { f.corruptCrc = 2; }, true, 3, 0},
        FaultCase{"bad_crc_for_ever_ends_after_ten_sends", [](ctlsim::Faults& f) { f.corruptCrc = -1; }, false, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MasterOnKr470, StopAbandonsTheWaitAndSendsNothingMore)
{
    sim->changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
    QTimer::singleShot(50, [] { state().StopCalibration = vb::True; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(master.LeggiWord(1, 1));
    EXPECT_LT(clock.elapsed(), 450); // inside the 500 ms wait, with room for a loaded machine
    EXPECT_FALSE(master.CommError());
    EXPECT_FALSE(master.ScriviWord(1, 2000, 1));
    EXPECT_FALSE(master.LeggiWord(1, 2001));
    EXPECT_EQ(master.sends(), 1);
    // The controller hears that one request, however late a loaded machine's terminal hands it
    // over.
    QDeadlineTimer heard(5000);
    while (modbusLog().empty() && !heard.hasExpired())
        QTest::qWait(5);
    EXPECT_EQ(modbusLog().size(), 1u);
}

// A request stopped right after it was handed over gets no reply to end its time on the wire: the next one
// goes out only after that time and the frame gap. A slow line, so that the wire time is long;
// timed at each hand-over as the program sees it, so a loaded machine can only lengthen the gap.
TEST_F(MasterOnKr470, ARequestStoppedOnTheWireKeepsItsWireTimeBeforeTheNext)
{
    master.setSettings(QStringLiteral("1200,n,8,1"));
    sim->changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<QByteArray, Clock::time_point>> handed;
    comm::onOutputForTests([&handed](const QByteArray& bytes) {
        handed.emplace_back(bytes, Clock::now());
        // The user's stop, taken while the request waits for its reply.
        QTimer::singleShot(0, [] { state().StopCalibration = vb::True; });
    });
    const auto unhook = qScopeGuard([] { comm::onOutputForTests({}); });
    EXPECT_FALSE(master.LeggiWord(1, 1));
    state().StopCalibration = 0;
    EXPECT_FALSE(master.LeggiWord(1, 2));
    ASSERT_GE(handed.size(), 2u);
    const double charUs = 10e6 / 1200;
    const double apartUs = std::chrono::duration<double, std::micro>(handed[1].second - handed[0].second).count();
    EXPECT_GE(apartUs, (handed[0].first.size() + 3.5) * charUs);
}

TEST_F(MasterOnKr470, ARequestBegunWhileAnotherWaitsFailsUnsent)
{
    sim->setReg(2001, 7);
    sim->changeFaults([](ctlsim::Faults& f) { f.shortReplies = 1; });
    std::optional<std::optional<uint16_t>> nested;
    QTimer::singleShot(100, [&] { nested = master.ScriviWord(1, 2000, 33); });
    EXPECT_EQ(master.LeggiWord(1, 2001), std::optional<uint16_t>(7));
    ASSERT_TRUE(nested.has_value());
    EXPECT_FALSE(nested->has_value());
    for (const ctlsim::LogEntry& e : modbusLog())
        EXPECT_EQ(e.first, 2001);
    EXPECT_EQ(sim->reg(2000), 0);
}

TEST_F(MasterOnKr470, TheAccessCodeNeverShowsInTheTrace)
{
    const int16_t code = smrx::calibrationAccessCode();
    EXPECT_TRUE(master.ScriviWord(1, 63, uint16_t(code)));
    EXPECT_EQ(tx, QStringLiteral("01 06 00 3F ** ** ** ** "));
    const QString value = RtuMaster::hexTrace(hex("00") + char(uint16_t(code) >> 8) + char(code & 0xFF)).mid(3);
    EXPECT_FALSE(tx.contains(value.trimmed()));
}

// ---- The 1.02 monitor against the controller ---------------------------------------------------

class Kr470v102 : public OnSimulatorOf<> {
protected:
    Kr470v102()
        : OnSimulatorOf("KR470A", testtools::kr470v102MonitorModel(), "19200,n,8,1")
    {
    }

    // Started from the command line with its tick held, the log empty: the cycles are the test's.
    FormMain& started()
    {
        FormMain& form = start();
        form.TimerTx.stop();
        sim().clearLog();
        return form;
    }

    // "r1 w2000" for the controller's requests, in order: a read of one register with function
    // 3, a write with function 6; any other request shows its function and count, "f16:2040x4".
    QStringList requests()
    {
        QStringList out;
        for (const ctlsim::LogEntry& e : sim().log()) {
            if (e.kind != ctlsim::LogEntry::Kind::Modbus)
                continue;
            if (e.count == 1 && (e.function == 3 || e.function == 6))
                out << QStringLiteral("%1%2").arg(e.function == 3 ? "r" : "w").arg(e.first);
            else
                out << QStringLiteral("f%1:%2x%3").arg(e.function).arg(e.first).arg(e.count);
        }
        return out;
    }

    // Runs ticks as the timer would until the tick finds the link stopped and the port closed.
    // Runs what once a request waits for its reply and when() holds, inside that wait as a
    // click would, within ms.
    static void whileWaiting(FormMain& form, const std::function<bool()>& when, const std::function<void()>& what,
                             int ms = 5000)
    {
        bool done = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!done && form.Master.busy() && when()) {
                done = true;
                what();
            }
        });
        poll.start(1);
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < ms)
            QTest::qWait(5);
    }

    static void untilClosed(FormMain& form, int ms = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while ((form.Master.PortOpen() || form.tickRunning()) && clock.elapsed() < ms)
            QTest::qWait(5);
    }
};

QStringList sequence(std::initializer_list<const char*> parts)
{
    QStringList out;
    for (const char* p : parts) {
        const QString s = QString::fromLatin1(p);
        const QString kind = s.left(1);
        const QStringList range = s.mid(1).split(QLatin1Char('-'));
        const int from = range[0].toInt();
        const int to = range.size() > 1 ? range[1].toInt() : from;
        for (int r = from; r <= to; ++r)
            out << kind + QString::number(r);
    }
    return out;
}

TEST_F(Kr470v102, CyclesAskOneRegisterPerRequestInTheirOrder)
{
    FormMain& form = started();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("TestKR470 1.2 - Monitor"));
    EXPECT_FALSE(form.Master.Com.DTREnable()); // only the calibration raises them
    EXPECT_TRUE(requests().isEmpty()); // the start reads nothing
    form.InviaStringaIO();
    EXPECT_EQ(requests(), sequence({"r1", "r2060-2063", "r2040-2043", "r2069-2070", "r100", "r110", "r2020-2023",
                                    "w2008-2009", "w2000", "r2010-2015", "r2001"}));
    sim().clearLog();
    form.InviaStringaIO();
    const QStringList normal = sequence({"r1", "r2060-2063", "w2040-2043", "r2069-2070", "r100", "r110",
                                         "r2020-2023", "r2010-2015", "r2001"});
    EXPECT_EQ(requests(), normal);
    // One register per request, as the controller counts them: 20 reads and the 4 type writes.
    int reads = 0;
    int writes = 0;
    for (const Req& r : requestsOf(sim())) {
        reads += r == rd(r.first, 1);
        writes += r == wr1(r.first);
    }
    EXPECT_EQ(reads, 20);
    EXPECT_EQ(writes, 4);
}

// RTU frames are told apart by silence: before every request the master keeps 3.5 character
// times (1.82 ms at 19200 bit/s) after the last byte of the reply before it. Judged by the
// program's own times, when it took the reply's bytes and when it handed the next request over:
// a loaded terminal can hand the controller two frames as one, or a reply late.
TEST_F(Kr470v102, EveryRequestKeepsThreeAndAHalfCharactersOfSilenceAfterTheReplyBeforeIt)
{
    using namespace std::chrono;
    struct Handed {
        steady_clock::time_point at;
        bool sent; // else taken from the line
    };
    std::vector<Handed> line;
    comm::onInputForTests([&line](const QByteArray&) { line.push_back({steady_clock::now(), false}); });
    comm::onOutputForTests([&line](const QByteArray&) { line.push_back({steady_clock::now(), true}); });
    const auto unhook = qScopeGuard([] {
        comm::onInputForTests({});
        comm::onOutputForTests({});
    });
    FormMain& form = started();
    line.clear();
    form.InviaStringaIO();
    form.InviaStringaIO();

    const nanoseconds c((10'000'000'000LL + 19200 - 1) / 19200); // ten bits a character
    const nanoseconds gap = std::max<nanoseconds>(c * 7 / 2, microseconds(1750));
    nanoseconds quietest = hours(1);
    int requests = 0;
    int judged = 0; // requests with a reply taken since the one before
    std::optional<steady_clock::time_point> lastTaken;
    for (const Handed& h : line) {
        if (!h.sent) {
            lastTaken = h.at;
            continue;
        }
        ++requests;
        if (lastTaken) {
            ++judged;
            quietest = std::min<nanoseconds>(quietest, h.at - *lastTaken);
        }
        lastTaken.reset();
    }
    ASSERT_GE(requests, 40);
    // Every request but the first follows a reply; a loaded machine may cost one a resend.
    EXPECT_GE(judged, requests - 3) << "the replies taken were not seen";
    EXPECT_GE(quietest, gap) << "quietest " << duration<double, std::milli>(quietest).count() << " ms";
}

TEST_F(Kr470v102, ShowsTheVersionEveryCycleAndPaintsSixteenInputs)
{
    sim().setReg(1, 102);
    sim().setReg(100, 0x8000);
    sim().setReg(101, 0x000F);
    FormMain& form = started();
    form.InviaStringaIO();
    EXPECT_EQ(form.SoftVer->text(), QStringLiteral("1.02"));
    EXPECT_EQ(form.I[15]->FillColor(), testtools::colours::kLampBright);
    for (testtools::Lamp* lamp : form.IHigh)
        EXPECT_EQ(lamp->FillColor(), testtools::colours::kLedOff);
    sim().setReg(1, 250);
    form.InviaStringaIO();
    EXPECT_EQ(form.SoftVer->text(), QStringLiteral("2.50"));
    EXPECT_FALSE(form.Tx->text().isEmpty());
    EXPECT_FALSE(form.Rx->text().isEmpty());
}

class Kr470v102TestMode : public Kr470v102, public ::testing::WithParamInterface<bool> {};

TEST_P(Kr470v102TestMode, TheFirstCycleWritesTheModeWhole)
{
    sim().setReg(2000, 0x0101);
    FormMain& form = started();
    if (GetParam())
        form.Command1_Click();
    form.InviaStringaIO();
    EXPECT_EQ(writesTo(2000), std::vector<int16_t>{int16_t(GetParam() ? 33 : 1)});
}

INSTANTIATE_TEST_SUITE_P(Kr470, Kr470v102TestMode, ::testing::Bool());

TEST_F(Kr470v102, AFailedReadGivesZeroAndTheCycleGoesOn)
{
    sim().setReg(1, 102);
    sim().setReg(2001, 0x0003);
    FormMain& form = started();
    sim().changeFaults([](ctlsim::Faults& f) { f.silence = 3; }); // register 1's three attempts
    EXPECT_TRUE(form.InviaStringaIO());
    EXPECT_EQ(form.SoftVer->text(), QStringLiteral("0.00"));
    EXPECT_EQ(state().DiagnosticWord, 3);
    EXPECT_EQ(requests().count(QStringLiteral("r1")), 3);
}

TEST_F(Kr470v102, AFailedTypeReadKeepsTheListAndTheFirstCycle)
{
    sim().setReg(2041, 5);
    sim().setReg(2042, 13);
    FormMain& form = started();
    form.ComboAI[1]->setCurrentIndex(3);
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions[2041] = 2; });
    form.InviaStringaIO();
    EXPECT_EQ(form.ComboAI[1]->currentIndex(), 3);
    EXPECT_TRUE(state().FirstCycle);

    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions.clear(); });
    sim().clearLog();
    form.InviaStringaIO(); // the types read again, the mask and the mode written again
    EXPECT_EQ(form.ComboAI[1]->currentIndex(), 5);
    EXPECT_EQ(form.ComboAI[2]->currentIndex(), 13);
    EXPECT_FALSE(state().FirstCycle);
    EXPECT_TRUE(requests().contains(QStringLiteral("r2041")));
    EXPECT_TRUE(requests().contains(QStringLiteral("w2008")));
    EXPECT_EQ(writesTo(2000).size(), 1u);
    EXPECT_TRUE(writesTo(2041).empty());

    sim().clearLog();
    form.InviaStringaIO();
    EXPECT_EQ(writesTo(2041), std::vector<int16_t>{5});
}

TEST_F(Kr470v102, AnOutputEntryWaitsForAllItsPoints)
{
    sim().setReg(2010, 100);  // zero of AQ1
    sim().setReg(2012, 1100); // gain of AQ1
    FormMain& form = started();
    form.InviaStringaIO();
    state().DacValue[1] = 500;
    state().DacChanged[1] = vb::True;
    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions[2012] = 2; });
    form.InviaStringaIO();
    EXPECT_TRUE(writesTo(2014).empty());
    EXPECT_TRUE(state().DacChanged[1]);

    sim().changeFaults([](ctlsim::Faults& f) { f.registerExceptions.clear(); });
    form.InviaStringaIO();
    EXPECT_EQ(writesTo(2014), std::vector<int16_t>{600});
    EXPECT_FALSE(state().DacChanged[1]);
}

TEST_F(Kr470v102, AStopInsideACycleSendsNothingMoreAndTheTickClosesThePort)
{
    FormMain& form = started();
    form.TimerTx.start();
    // Stopped while a request of the second cycle waits for its reply.
    std::optional<std::chrono::steady_clock::time_point> stoppedAt;
    whileWaiting(form, [&] { return sim().log().size() >= 30; }, [&] {
        form.StartStop_Click();
        stoppedAt = std::chrono::steady_clock::now();
    });
    ASSERT_TRUE(stoppedAt);
    untilClosed(form);
    EXPECT_FALSE(form.Master.PortOpen());
    EXPECT_FALSE(form.TimerTx.isActive());
    int after = 0;
    for (const ctlsim::LogEntry& e : sim().log())
        after += e.at > *stoppedAt;
    EXPECT_LE(after, 1); // at most the request on its way
    EXPECT_TRUE((*scripted).calls().empty());
}

TEST_F(Kr470v102, ASilentControllerGivesZerosUntilTheStopEndsTheCycle)
{
    sim().setReg(1, 102);
    FormMain& form = started();
    form.SoftVer->setText(QStringLiteral("9.99"));
    sim().changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
    // The requests as the program hands them to the line: the controller, when the terminal hands
    // it two of them late on a loaded machine, hears them as one frame.
    QStringList sent;
    comm::onOutputForTests([&sent](const QByteArray& f) {
        if (f.size() == 8)
            sent << QStringLiteral("%1%2").arg(uint8_t(f[1]) == 3 ? "r" : "w").arg(uint8_t(f[2]) << 8 | uint8_t(f[3]));
    });
    const auto unhook = qScopeGuard([] { comm::onOutputForTests({}); });
    // Three attempts of 500 ms for register 1 and for 2060, the stop in the first of 2061 once it
    // has gone out.
    QElapsedTimer sinceStop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        if (sinceStop.isValid() || sent.size() < 7)
            return;
        sinceStop.start();
        form.StartStop_Click();
    });
    poll.start(1);
    EXPECT_FALSE(form.InviaStringaIO());
    poll.stop();
    ASSERT_TRUE(sinceStop.isValid());
    EXPECT_LT(sinceStop.elapsed(), 450); // inside the 500 ms wait, with room for a loaded machine
    EXPECT_EQ(form.SoftVer->text(), QStringLiteral("0.00"));
    EXPECT_EQ(sent, QStringList({"r1", "r1", "r1", "r2060", "r2060", "r2060", "r2061"}));
    EXPECT_FALSE(form.Master.CommError());
}

TEST_F(Kr470v102, AQuickStopAndStartShowsNoBoxAndKeepsOneCycleAtATime)
{
    FormMain& form = started();
    form.TimerTx.start();
    bool restarted = false;
    whileWaiting(form, [] { return true; }, [&] {
        form.StartStop_Click();
        form.StartStop_Click();
        restarted = true;
    });
    ASSERT_TRUE(restarted);
    QTest::qWait(1500);
    EXPECT_TRUE(state().Communicating);
    EXPECT_TRUE(form.Master.PortOpen());
    EXPECT_TRUE((*scripted).calls().empty());
    for (const ctlsim::LogEntry& e : sim().log())
        EXPECT_EQ(e.answer, ctlsim::LogEntry::Answer::Reply) << e.frame.toHex(' ').toStdString();
    EXPECT_GT(sim().log().size(), 24u);
    form.StartStop_Click();
    untilClosed(form);
}

TEST_F(Kr470v102, ClosingTheProgramAbandonsAPendingWait)
{
    FormMain& form = started();
    sim().changeFaults([](ctlsim::Faults& f) { f.silence = -1; });
    QTimer::singleShot(200, &form, [&form] {
        int cancel = 0;
        form.Form_Unload(cancel);
    });
    QElapsedTimer clock;
    clock.start();
    form.InviaStringaIO();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(programEnds, 1);
}

struct OpenErrorCase {
    const char* name;
    int port;
    const char* message;
};

void PrintTo(const OpenErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class Kr470v102OpenError : public Kr470v102, public ::testing::WithParamInterface<OpenErrorCase> {};

TEST_P(Kr470v102OpenError, TheStartSaysWhyAndStaysStopped)
{
    const OpenErrorCase& c = GetParam();
    const testsupport::ScopedEnv missing("LADRIX_COM9", QStringLiteral("/nonexistent/tty"));
    comm::MSComm holder; // another program holding the controller's port
    holder.setCommPort(kPort);
    holder.setPortOpen(true);
    FormMain& form = load(QString());
    form.ComboCom->setCurrentIndex(c.port - 1);
    form.StartStop_Click();
    EXPECT_FALSE(state().Communicating);
    EXPECT_FALSE(form.Master.PortOpen());
    EXPECT_TRUE(form.Frame1->isEnabled());
    ASSERT_EQ((*scripted).calls().size(), 2u);
    EXPECT_EQ((*scripted).calls()[0].kind, QStringLiteral("Beep"));
    EXPECT_EQ((*scripted).calls()[1].prompt, QString::fromUtf8(c.message));
    EXPECT_EQ((*scripted).calls()[1].title, QStringLiteral("Errore nell'apertura della porta seriale"));
}

INSTANTIATE_TEST_SUITE_P(Kr470, Kr470v102OpenError,
                         ::testing::Values(OpenErrorCase{"missing", 9, "Porta seriale inesistente!"},
                                           OpenErrorCase{"in_use", 3, "Porta seriale già aperta!"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Kr470v102, ScreenshotWithTrafficInTheTraces)
{
    sim().setReg(1, 102);
    sim().setReg(100, 0x8005);
    sim().setReg(2069, 420);
    FormMain& form = started();
    form.InviaStringaIO();
    form.InviaStringaIO();
    const QImage shot = screenshot(form, "testkr470-1.02-monitor.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(form.Rx->text().contains(QStringLiteral(" 03 02 ")));
    for (QWidget* w : std::initializer_list<QWidget*>{form.Tx, form.Rx, form.SoftVer})
        EXPECT_TRUE(form.rect().contains(w->mapTo(&form, w->rect().bottomRight()))) << "clipped";
}

// ---- Calibration over the master ---------------------------------------------------------------

class Kr470v102Calibration : public Kr470v102 {
protected:
    Kr470v102Calibration()
    {
        testtools::setCalibrationModel(testtools::kr470v102CalibrationModel());
        shell::setExeDirForTests(testsupport::installedFileInc() + QStringLiteral("/kr470-1.02"));
    }
    ~Kr470v102Calibration() override
    {
        forms::setModalHookForTests({});
        shell::setExeDirForTests(QString());
    }

    FormMain& monitor()
    {
        FormMain& form = load(QString());
        form.ComboCom->setCurrentIndex(kPort - 1);
        form.ComboAddress->setCurrentIndex(0);
        return form;
    }
};

TEST_F(Kr470v102Calibration, EntersStepsLeavesBetweenTicksAndHidesTheCode)
{
    sim().setReg(62, 0xFFFF);
    FormMain& main = monitor();
    bool shown = false;
    forms::setModalHookForTests([&](QWidget& w) {
        shown = true;
        auto& form = static_cast<FormTara&>(w);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("TestKR470 1.2 - Taratura"));
        form.KeyEnterTar_Click();
        ASSERT_TRUE(main.Master.PortOpen());
        EXPECT_TRUE(main.Master.Com.DTREnable());
        EXPECT_TRUE(main.Master.Com.RTSEnable());
        EXPECT_EQ(sim().reg(63), uint16_t(smrx::calibrationAccessCode()));
        EXPECT_EQ(form.Tx->text(), QStringLiteral("01 06 00 3F ** ** ** ** "));
        EXPECT_TRUE(main.Tx->text().isEmpty());

        form.KeyTipoTar_Click(1);
        form.KeyActionTar_Click(5); // "+ 10"
        form.TimerTaratura_Timer();
        EXPECT_NE(form.ValoreTar[0]->text(), QStringLiteral("-----"));
        EXPECT_TRUE(form.Rx->text().startsWith(QStringLiteral("01 03 02 ")));

        const size_t before = sim().log().size();
        form.KeyEscTar_Click();
        form.TimerTaratura_Timer();
        EXPECT_EQ(sim().log().size(), before);
        EXPECT_FALSE(main.Master.PortOpen());
        EXPECT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    });
    main.MenuTaratura->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(writesTo(61), std::vector<int16_t>{5});
    EXPECT_EQ(writesTo(60), std::vector<int16_t>{1});
}

TEST_F(Kr470v102Calibration, APortThatDoesNotOpenAbandonsTheEntryWithItsMessage)
{
    const testsupport::ScopedEnv missing("LADRIX_COM9", QStringLiteral("/nonexistent/tty"));
    FormMain& main = monitor();
    main.ComboCom->setCurrentIndex(8);
    bool shown = false;
    forms::setModalHookForTests([&](QWidget& w) {
        shown = true;
        auto& form = static_cast<FormTara&>(w);
        form.KeyEnterTar_Click();
        EXPECT_TRUE(form.KeyEnterTar->isEnabled());
        EXPECT_FALSE(form.KeyEscTar->isEnabled());
        EXPECT_FALSE(form.TimerTaratura.isActive());
        EXPECT_EQ(state().AccessCode, 0);
        EXPECT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    });
    main.MenuTaratura->trigger();
    ASSERT_TRUE(shown);
    ASSERT_FALSE((*scripted).calls().empty());
    EXPECT_EQ((*scripted).calls().back().prompt, QStringLiteral("Porta seriale inesistente!"));
}

TEST_F(Kr470v102Calibration, TheMenuInsideAPendingRequestOpensTheWindowAfterTheTick)
{
    FormMain& main = monitor();
    main.StartStop_Click();
    ASSERT_TRUE(main.Master.PortOpen());
    bool shown = false;
    bool tickWasRunning = true;
    forms::setModalHookForTests([&](QWidget&) {
        shown = true;
        tickWasRunning = main.tickRunning();
        EXPECT_FALSE(main.Master.busy());
        EXPECT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    });
    bool asked = false;
    whileWaiting(main, [] { return true; }, [&] {
        asked = true;
        main.MenuTaratura->trigger();
    });
    ASSERT_TRUE(asked);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000 && !shown)
        QTest::qWait(5);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(tickWasRunning);
    EXPECT_FALSE(main.Master.PortOpen());
}

TEST_F(Kr470v102Calibration, ScreenshotInCalibration)
{
    FormMain& main = monitor();
    bool shown = false;
    forms::setModalHookForTests([&](QWidget& w) {
        shown = true;
        auto& form = static_cast<FormTara&>(w);
        form.TipoKR470[1]->click();
        form.KeyEnterTar_Click();
        form.KeyTipoTar_Click(20);
        form.TimerTaratura_Timer();
        const QImage shot = screenshot(form, "testkr470-1.02-calibration.png");
        EXPECT_FALSE(shot.isNull());
        EXPECT_FALSE(form.ImageDip->pixmap().isNull());
        for (QWidget* wd : std::initializer_list<QWidget*>{form.Tx, form.Rx, form.ValoreTar[0]})
            EXPECT_TRUE(form.rect().contains(wd->geometry())) << "clipped";
        form.KeyEscTar_Click();
        form.TimerTaratura_Timer();
        EXPECT_TRUE(FormTara::Unload(forms::vbFormControlMenu));
    });
    main.MenuTaratura->trigger();
    ASSERT_TRUE(shown);
}

} // namespace
} // namespace testtoolstest
