// The simulator's request log, read in-process and on standard input, and faults switched while
// a master is talking to it.
#include "platform/smrx/rtu.h"
#include "tests/ctlsim/ctlsim_helpers.h"
#include "tests/support/rawloader.h"
#include "tests/support/simcontroller.h"
#include "tools/ctlsim/commands.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>

using ctlsim::LogEntry;
using Answer = ctlsim::LogEntry::Answer;

namespace {

// One expected log entry. exception and faults default to none for requests with no fault switched
// on.
struct Expected {
    int slave, function, first, count;
    std::vector<uint16_t> values;
    Answer answer;
    int exception = 0;
    QStringList faults = {};
};

TEST(CtlsimLog, ScriptedExchangeIsLoggedInOrderWithAnswersAndFaults)
{
    ctlsim::Config cfg = testsupport::modelConfig("MT560");
    // The simulator answers slave 4 and slave 255. Slave 9 is another's and goes unanswered, and
    // slave 0 is a broadcast.
    cfg.slave = 4;
    testsupport::SimulatedController sim(cfg);
    smrx::SMRX m;
    ctlsimtest::openMaster(m, sim.comPort());
    int16_t w[4] = {};
    const int16_t block[3] = {1, 2, -1};

    ASSERT_EQ(m.WriteRegister(255, 2000, 7), 0);
    ASSERT_EQ(m.ReadRegisters(4, 2000, 2, w), 0);
    ASSERT_EQ(m.WriteRegisters(255, 100, 3, block), 0);
    // A request for slave 9 times out at the master and is logged as OtherSlave.
    EXPECT_EQ(m.ReadRegisters(9, 0, 1, w), smrx::ErrTimeout);
    // silence = 1 leaves only the next request unanswered. The exception for register 500 hits any
    // read that covers it, such as 499 with count 2.
    sim->changeFaults([](ctlsim::Faults& f) {
        f.silence = 1;
        f.registerExceptions[500] = 6;
    });
    EXPECT_EQ(m.ReadRegisters(255, 0, 1, w), smrx::ErrTimeout);
    EXPECT_EQ(m.ReadRegisters(255, 499, 2, w), smrx::ExSlaveBusy);
    // Register -1 is sent as 65535, and two registers from there run past the end, which is logged
    // as exception 2.
    EXPECT_NE(m.ReadRegisters(255, -1, 2, w), 0); // past register 65535
    // The next reply goes out with a wrong CRC. It is still logged as a Reply, with its reply
    // bytes kept.
    sim->changeFaults([](ctlsim::Faults& f) { f.corruptCrc = 1; });
    EXPECT_EQ(m.ReadInputRegisters(255, 2000, 1, w), smrx::ErrCrc);
    EXPECT_EQ(m.WriteRegister(0, 12, 0), 0); // a broadcast
    // The master gives up the line so that the raw loader can send on it.
    m.setPortOpen(false);
    {
        // A frame broken on the line.
        testsupport::RawLoader raw(sim->slavePath());
        QByteArray broken = smrx::readRequest(255, 3, 0, 1);
        // Byte 7 is the last byte of the 8-byte read request and lies in its CRC, so the frame is
        // logged as BadFrame.
        broken[7] = static_cast<char>(broken[7] ^ 0x5A);
        raw.send(broken);
        QDeadlineTimer deadline(2000);
        // Waits for the tenth entry. The one-byte receive with a 10 ms limit serves as the pause
        // between checks.
        while (sim->log().size() < 10 && !deadline.hasExpired())
            raw.receive(1, 10);
    }

    const std::vector<Expected> expected = {
        {255, 6, 2000, 1, {7}, Answer::Reply},
        {4, 3, 2000, 2, {}, Answer::Reply},
        {255, 16, 100, 3, {1, 2, 65535}, Answer::Reply},
        {9, 3, 0, 1, {}, Answer::OtherSlave},
        {255, 3, 0, 1, {}, Answer::Silence, 0, {QStringLiteral("silence")}},
        {255, 3, 499, 2, {}, Answer::Exception, 6, {QStringLiteral("register-exception")}},
        {255, 3, 65535, 2, {}, Answer::Exception, 2},
        {255, 4, 2000, 1, {}, Answer::Reply, 0, {QStringLiteral("corrupt-crc")}},
        {0, 6, 12, 1, {0}, Answer::Broadcast},
        {255, 3, 0, 1, {}, Answer::BadFrame},
    };
    const std::vector<LogEntry> log = sim->log();
    ASSERT_EQ(log.size(), expected.size());
    std::vector<QByteArray> frames;
    for (size_t i = 0; i < log.size(); ++i) {
        const LogEntry& e = log[i];
        const Expected& x = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.kind, LogEntry::Kind::Modbus);
        EXPECT_EQ(e.lineSpeed, 19200);
        EXPECT_EQ(e.slave, x.slave);
        EXPECT_EQ(e.function, x.function);
        EXPECT_EQ(e.first, x.first);
        EXPECT_EQ(e.count, x.count);
        EXPECT_EQ(e.values, x.values);
        EXPECT_EQ(e.answer, x.answer);
        EXPECT_EQ(e.exception, x.exception);
        EXPECT_EQ(e.faults, x.faults);
        // Only Reply and Exception entries carry reply bytes.
        EXPECT_EQ(e.reply.isEmpty(), x.answer != Answer::Reply && x.answer != Answer::Exception);
        if (i > 0) {
            EXPECT_GE(e.at, log[i - 1].at);
        }
        frames.push_back(e.frame);
    }
    // The read's answer as it went out: the register written by the first request.
    EXPECT_EQ(log[1].reply, smrx::withCrc(QByteArray::fromHex("0403040007") + QByteArray(2, '\0')));
    // requestLog holds the same frames as the log entries, in the same order.
    EXPECT_EQ(sim->requestLog(), frames);

    sim->clearLog();
    EXPECT_TRUE(sim->log().empty());
    EXPECT_TRUE(sim->requestLog().empty());
}

// ctlsim as a child process, spoken to on its standard input.
class SimProcess {
public:
    // If the first line does not start with "PTY ", pty_ stays empty, and the tests check for that
    // before going on.
    explicit SimProcess(const QStringList& args)
    {
        p_.start(QStringLiteral(CTLSIM_EXE), args);
        p_.waitForStarted(testsupport::kLoadedEventMs);
        const QString first = line();
        if (first.startsWith(QLatin1String("PTY ")))
            pty_ = first.mid(4);
    }
    // Closing standard input lets the simulator exit by itself. It is killed only if it has not
    // finished in time.
    ~SimProcess()
    {
        p_.closeWriteChannel();
        if (!p_.waitForFinished(testsupport::kLoadedEventMs)) {
            p_.kill();
            p_.waitForFinished(2000);
        }
    }
    QString pty() const { return pty_; }
    // Stops waiting at a whole line, at the deadline, or when the process has stopped. The wait is
    // at least 1 ms, since Qt's waitForReadyRead treats -1 as no time limit.
    QString line(int ms = testsupport::kLoadedEventMs)
    {
        QDeadlineTimer deadline(ms);
        while (!p_.canReadLine() && !deadline.hasExpired() && p_.state() == QProcess::Running)
            p_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        return QString::fromLocal8Bit(p_.readLine()).trimmed();
    }
    // The command's answer: one line, or for "log" the lines up to "end".
    QStringList ask(const QString& command)
    {
        p_.write((command + QLatin1Char('\n')).toLocal8Bit());
        QStringList out{line()};
        if (command == QLatin1String("log"))
            while (!out.last().isEmpty() && out.last() != QLatin1String("end"))
                out << line();
        return out;
    }

private:
    QProcess p_;
    QString pty_;
};

// The n-th request carried out and its reply never sent; then nothing answered, or the line hung
// up. Switched at run time like the other faults, by the program or by standard input.
TEST(CtlsimLog, CarriedOutThenSilentOrHungUp)
{
    for (const bool hangUp : {false, true}) {
        SCOPED_TRACE(hangUp ? "hung up" : "silent");
        testsupport::SimulatedController sim(testsupport::modelConfig("KR310"));
        smrx::SMRX m;
        // A 300 ms reply timeout, so the expected silences fail quickly.
        ctlsimtest::openMaster(m, sim.comPort(), 300);
        int16_t w = 0;
        ASSERT_EQ(m.WriteRegister(255, 2000, 7), 0);
        ctlsim::Faults switched;
        QString error;
        // applyFaultOption parses the options as the command line does. Only the two fields it
        // sets are copied into the running simulator's faults.
        ASSERT_TRUE(ctlsim::applyFaultOption(switched, QStringLiteral("silent-after"), QStringLiteral("1"), &error))
            << error.toStdString();
        ASSERT_TRUE(ctlsim::applyFaultOption(switched, QStringLiteral("hang-up-after-carry-out"),
                                             hangUp ? QStringLiteral("1") : QStringLiteral("0"), &error));
        sim->changeFaults([&](ctlsim::Faults& f) {
            f.silentAfterRequest = switched.silentAfterRequest;
            f.hangUpAfterCarryOut = switched.hangUpAfterCarryOut;
        });
        // The write is carried out but never answered: a hung-up line fails as ErrLineLost, a
        // silent one as ErrTimeout.
        EXPECT_EQ(m.WriteRegister(255, 2000, 8), hangUp ? smrx::ErrLineLost : smrx::ErrTimeout);
        EXPECT_EQ(sim->reg(2000), 8) << "the write was carried out";
        EXPECT_NE(m.ReadRegisters(255, 2000, 1, &w), 0) << "nothing is answered after it";
        m.setPortOpen(false);
        const std::vector<LogEntry> log = sim->log();
        ASSERT_GE(log.size(), 2u);
        // Entry 1 is the second write, the one carried out without a reply.
        EXPECT_EQ(log[1].answer, Answer::Silence);
        EXPECT_TRUE(log[1].reply.isEmpty());
        EXPECT_EQ(log[1].faults, QStringList{hangUp ? QStringLiteral("silent-after:hangUp") : QStringLiteral("silent-after")});
        // After a hang-up the read never reaches the simulator, so there is no third entry.
        EXPECT_EQ(log.size(), hangUp ? 2u : 3u) << "what goes after a hang-up never arrives";
        if (!hangUp) {
            EXPECT_EQ(log[2].answer, Answer::Silence);
        }
    }
}

TEST(CtlsimProcess, FaultSwitchedOnAndOffMidRunByStandardInput)
{
    SimProcess sim({QStringLiteral("--model"), QStringLiteral("KR310"), QStringLiteral("--slave"), QStringLiteral("3")});
    ASSERT_FALSE(sim.pty().isEmpty());
    // The environment variable points the master's COM port 9 at the simulator's pseudo-terminal.
    qputenv("LADRIX_COM9", sim.pty().toLocal8Bit());
    smrx::SMRX m;
    ctlsimtest::openMaster(m, 9);
    int16_t w = 0;
    ASSERT_EQ(m.ReadRegisters(3, 0, 1, &w), 0);
    // With -1, silence stays on until "fault none", so both of the next reads time out.
    EXPECT_EQ(sim.ask(QStringLiteral("fault silence -1")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(m.ReadRegisters(3, 0, 1, &w), smrx::ErrTimeout);
    EXPECT_EQ(m.ReadRegisters(3, 0, 1, &w), smrx::ErrTimeout);
    EXPECT_EQ(sim.ask(QStringLiteral("fault none")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(m.ReadRegisters(3, 0, 1, &w), 0); // the link is back
    // corrupt-crc 1 spoils one reply only, and the read after it succeeds.
    EXPECT_EQ(sim.ask(QStringLiteral("fault corrupt-crc 1")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(m.ReadRegisters(3, 0, 1, &w), smrx::ErrCrc);
    EXPECT_EQ(m.ReadRegisters(3, 0, 1, &w), 0);
    m.setPortOpen(false);
    qunsetenv("LADRIX_COM9");

    const QStringList log = sim.ask(QStringLiteral("log"));
    // Six entries, one for each read, followed by "end".
    ASSERT_EQ(log.size(), 7) << log.join('\n').toStdString();
    const QStringList answers = {QStringLiteral("answer=reply read=7"), QStringLiteral("answer=silence faults=silence"),
                                 QStringLiteral("answer=silence faults=silence"), QStringLiteral("answer=reply read=7"),
                                 QStringLiteral("answer=reply read=7 faults=corrupt-crc"), QStringLiteral("answer=reply read=7")};
    for (int i = 0; i < answers.size(); ++i) {
        EXPECT_TRUE(log[i].startsWith(QLatin1String("t="))) << log[i].toStdString();
        EXPECT_TRUE(log[i].contains(QLatin1String(" speed=19200 fn=3 slave=3 reg=0 count=1 "))) << log[i].toStdString();
        EXPECT_TRUE(log[i].endsWith(answers[i])) << log[i].toStdString();
    }
    EXPECT_EQ(log.last(), QStringLiteral("end"));
    EXPECT_EQ(sim.ask(QStringLiteral("log clear")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(sim.ask(QStringLiteral("log")), QStringList{QStringLiteral("end")});

    // Commands it cannot carry out say why and change nothing.
    for (const char* bad : {"fault nosuch 1", "fault silence many", "fault refuse-frame -2", "fault exception 0",
                            "ramp 300 0 10 -1 5", "ramp 300 0 10 1", "set 70000 1", "frobnicate"})
        EXPECT_TRUE(sim.ask(QString::fromLatin1(bad)).value(0).startsWith(QLatin1String("error: "))) << bad;
    // The counters outlast "log clear": six requests, four replies, as the two silenced reads got
    // none. The reply with the corrupt CRC counts as a reply.
    EXPECT_EQ(sim.ask(QStringLiteral("stats")), QStringList{QStringLiteral("requests 6 replies 4 broadcasts 0 frames 0 refused 0")});
}

TEST(CtlsimProcess, DownloadDropsAndComesBackByStandardInput)
{
    SimProcess sim({QStringLiteral("--model"), QStringLiteral("KR470A")});
    ASSERT_FALSE(sim.pty().isEmpty());
    testsupport::RawLoader loader(sim.pty());
    ASSERT_TRUE(loader.isOpen());
    // The boot exchange in order: sync, then an 8-byte kernel, then the first three of five
    // 128-byte blocks.
    ASSERT_TRUE(loader.sync());
    ASSERT_TRUE(loader.kernel(ctlsimtest::pattern(8, 1)));
    const QByteArray image = ctlsimtest::pattern(5 * 128, 2);
    ASSERT_TRUE(loader.image(0, image.left(3 * 128)));

    EXPECT_EQ(sim.ask(QStringLiteral("fault withhold-acks -1")), QStringList{QStringLiteral("ok")});
    // While acknowledgements are withheld, sending the fourth block fails.
    EXPECT_FALSE(loader.image(3 * 128, image.mid(3 * 128, 128), 150, 2)); // the link has dropped
    EXPECT_EQ(sim.ask(QStringLiteral("fault none")), QStringList{QStringLiteral("ok")});
    // After "fault none", the transfer resumes at the fourth block with the two blocks left.
    EXPECT_TRUE(loader.image(3 * 128, image.mid(3 * 128)));               // and is back

    const QStringList log = sim.ask(QStringLiteral("log"));
    // The log holds four lines: sync, kernel, one entry for the whole transfer from address 0, and
    // "end".
    ASSERT_EQ(log.size(), 4) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].endsWith(QLatin1String("speed=19200 boot=sync zeros=1 answer=aa"))) << log[0].toStdString();
    EXPECT_TRUE(log[1].endsWith(QLatin1String("speed=19200 boot=kernel bytes=8 answer=aa"))) << log[1].toStdString();
    EXPECT_TRUE(log[2].endsWith(QLatin1String("speed=19200 boot=transfer start=0x000000 frames=5 faults=withhold-acks")))
        << log[2].toStdString();
}

} // namespace
