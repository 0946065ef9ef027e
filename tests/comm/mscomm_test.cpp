// The serial control over a pseudo-terminal pair: port mapping, open errors, settings and
// an 8-bit transparent byte stream in both input modes.
#include "platform/comm/mscomm.h"
#include "platform/shell/paths.h"
#include "platform/shell/ports.h"
#include "platform/vb/err.h"
#include "tests/support/cputime.h"
#include "tests/support/paintcounter.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using comm::MSComm;

namespace {

int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const vb::Error& e) {
        return e.number();
    }
    return 0;
}

// A terminal pair: the control opens the terminal side as COM5, the test plays the device.
class PtyPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[128] = {};
        termios t{};
        cfmakeraw(&t);
        ASSERT_EQ(openpty(&master, &slave, name, &t, nullptr), 0);
        qputenv("LADRIX_COM5", name);
    }
    void TearDown() override
    {
        qunsetenv("LADRIX_COM5");
        if (master >= 0)
            ::close(master);
        ::close(slave);
    }
    QByteArray readDevice(qsizetype n)
    {
        QByteArray got;
        QDeadlineTimer deadline(2000);
        while (got.size() < n && !deadline.hasExpired()) {
            char buf[512];
            const ssize_t r = ::read(master, buf, sizeof buf);
            if (r > 0)
                got.append(buf, r);
        }
        return got;
    }
    // Waits (bounded) until the control sees at least n bytes.
    int waitCount(MSComm& c, int n)
    {
        QDeadlineTimer deadline(2000);
        while (c.InBufferCount() < n && !deadline.hasExpired())
            c.waitForInput(static_cast<int>(deadline.remainingTime()));
        return c.InBufferCount();
    }
    void openCom(MSComm& c)
    {
        c.setCommPort(5);
        c.setSettings(QStringLiteral("19200,n,8,1"));
        c.setPortOpen(true);
    }
    int master = -1;
    int slave = -1;
};

TEST_F(PtyPair, EveryByteValueTravelsUnchangedBothWays)
{
    MSComm c;
    openCom(c);
    QByteArray all;
    QString allText;
    for (int v = 0; v < 256; ++v) {
        all.append(static_cast<char>(v));
        allText.append(QChar(v));
    }
    c.setOutput(allText);
    EXPECT_EQ(readDevice(256), all);

    ASSERT_EQ(::write(master, all.constData(), 256), 256);
    ASSERT_EQ(waitCount(c, 256), 256);
    c.setInputLen(1);
    const QString first = c.Input().toString(); // text mode: one character per byte
    EXPECT_EQ(first, QString(QChar(0)));
    c.setInputLen(0);
    c.setInputMode(MSComm::comInputModeBinary);
    const QByteArray rest = c.Input().toByteArray();
    EXPECT_EQ(rest, all.mid(1));
    EXPECT_EQ(c.InBufferCount(), 0);
    EXPECT_EQ(c.Input().toByteArray(), QByteArray()); // nothing waits: empty
}

TEST_F(PtyPair, InputLenNullDiscardAndFlush)
{
    MSComm c;
    openCom(c);
    c.setNullDiscard(true);
    ASSERT_EQ(::write(master, "\x01\x00\x02\x03", 4), 4);
    ASSERT_EQ(waitCount(c, 3), 3);
    c.setInputLen(2);
    EXPECT_EQ(c.InputBytes(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(c.InBufferCount(), 1);
    c.setInBufferCount(0);
    EXPECT_EQ(c.InBufferCount(), 0);
    EXPECT_EQ(errorOf([&] { c.setInBufferCount(3); }), comm::ErrInvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { c.setOutput(QString(QChar(0x20AC))); }), comm::ErrInvalidPropertyValue);
}

TEST_F(PtyPair, OpenErrorsAndSettings)
{
    MSComm c;
    c.setCommPort(6);
    qputenv("LADRIX_COM6", "/nonexistent/tty");
    EXPECT_EQ(errorOf([&] { c.setPortOpen(true); }), comm::ErrInvalidPort);
    qunsetenv("LADRIX_COM6");
    EXPECT_EQ(errorOf([&] { c.setCommPort(0); }), comm::ErrInvalidPort);

    openCom(c);
    EXPECT_TRUE(c.PortOpen());
    EXPECT_EQ(errorOf([&] { c.setPortOpen(true); }), comm::ErrPortAlreadyOpen);
    EXPECT_EQ(errorOf([&] { c.setCommPort(5); }), comm::ErrPortAlreadyOpen);
    MSComm other;
    other.setCommPort(5);
    EXPECT_EQ(errorOf([&] { other.setPortOpen(true); }), comm::ErrPortAlreadyOpen);

    EXPECT_EQ(errorOf([&] { c.setSettings(QStringLiteral("19200,x,8,1")); }), comm::ErrInvalidPropertyValue);
    EXPECT_EQ(c.Settings(), QStringLiteral("19200,n,8,1"));
    c.setSettings(QStringLiteral("625000,N,8,1")); // changed while open, as the loaders do
    EXPECT_EQ(c.appliedBaudRate(), 625000);
    c.setPortOpen(false);
    EXPECT_FALSE(c.PortOpen());
    EXPECT_EQ(errorOf([&] { c.InBufferCount(); }), comm::ErrPortNotOpen);
    EXPECT_EQ(errorOf([&] { c.setOutput(QByteArray("x")); }), comm::ErrPortNotOpen);
}

// The waits yield to the event loop: a timer's handler runs in the middle of them.

TEST_F(PtyPair, AbortEndsAWaitSoonAndEndsNewOnesUntilCleared)
{
    MSComm c;
    openCom(c);
    comm::AbortFlag cancel;
    c.setAbortFlag(cancel);
    QElapsedTimer t;
    qint64 setAt = -1;
    QTimer::singleShot(50, [&] {
        setAt = t.elapsed();
        cancel.set();
    });
    t.start();
    EXPECT_FALSE(c.waitForInput(5000));
    ASSERT_GE(setAt, 0);
    EXPECT_LT(t.elapsed() - setAt, 1000); // well inside the wait, with room for a loaded machine
    EXPECT_EQ(c.lastWaitEnd(), comm::WaitEnd::Aborted);

    ASSERT_EQ(::write(master, "\x42", 1), 1);
    EXPECT_FALSE(c.waitForInput(1000));
    EXPECT_EQ(c.lastWaitEnd(), comm::WaitEnd::Aborted);
    EXPECT_FALSE(c.waitForOutput(1000));
    EXPECT_EQ(c.lastWaitEnd(), comm::WaitEnd::Aborted);
    cancel.clear();
    EXPECT_TRUE(c.waitForInput(1000));
    EXPECT_EQ(c.InputBytes(), QByteArray("\x42"));
}

TEST_F(PtyPair, WaitNestedInAWaitOrInAnotherOwnersClaimIsRefused)
{
    MSComm c;
    openCom(c);
    bool nested = true;
    comm::WaitEnd nestedEnd = comm::WaitEnd::Ready;
    QTimer::singleShot(20, [&] {
        nested = c.waitForInput(1000);
        nestedEnd = c.lastWaitEnd();
        ASSERT_EQ(::write(master, "\x42", 1), 1);
    });
    EXPECT_TRUE(c.waitForInput(2000)); // the outer wait still gets the byte meant for it
    EXPECT_FALSE(nested);
    EXPECT_EQ(nestedEnd, comm::WaitEnd::PortBusy);
    EXPECT_EQ(c.InputBytes(), QByteArray("\x42"));

    {
        int downloader = 0;
        const comm::PortClaim held(5, &downloader);
        ASSERT_TRUE(held);
        EXPECT_EQ(comm::PortClaim::holder(5), &downloader);
        EXPECT_FALSE(comm::PortClaim(5, &c));
        EXPECT_FALSE(c.waitForInput(1000));
        EXPECT_EQ(c.lastWaitEnd(), comm::WaitEnd::PortBusy);
    }
    {
        // The control's own waits run inside an exchange claimed for it.
        const comm::PortClaim exchange(5, &c);
        ASSERT_TRUE(exchange);
        c.setOutput(QByteArray("?"));
        EXPECT_TRUE(c.waitForOutput(1000));
        ASSERT_EQ(::write(master, "!", 1), 1);
        EXPECT_TRUE(c.waitForInput(1000));
    }
    EXPECT_EQ(comm::PortClaim::holder(5), nullptr);
}

TEST_F(PtyPair, PortClosedOrReopenedByAHandlerEndsTheWait)
{
    const std::pair<const char*, void (*)(MSComm&)> handlers[] = {
        {"closed", [](MSComm& c) { c.setPortOpen(false); }},
        {"reopened", [](MSComm& c) { c.setPortOpen(false); c.setPortOpen(true); }},
    };
    for (const auto& [name, handler] : handlers) {
        MSComm c;
        openCom(c);
        QTimer::singleShot(20, [&c, handler = handler] { handler(c); });
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(c.waitForInput(2000)) << name;
        EXPECT_EQ(c.lastWaitEnd(), comm::WaitEnd::PortClosed) << name;
        EXPECT_LT(t.elapsed(), 1000) << name;
    }
}

// A silent line is not a lost one; a line whose far side hung up is, until the port closes.
TEST_F(PtyPair, AHungUpLineIsReportedAsLost)
{
    MSComm c;
    openCom(c);
    EXPECT_FALSE(c.waitForInput(50));
    EXPECT_TRUE(c.lineFault().isEmpty());
    ::close(master);
    master = -1;
    QDeadlineTimer deadline(2000);
    while (c.lineFault().isEmpty() && !deadline.hasExpired())
        c.waitForInput(20);
    EXPECT_FALSE(c.lineFault().isEmpty());
    c.setPortOpen(false);
    EXPECT_TRUE(c.lineFault().isEmpty());
}

// A line whose far side hung up costs no core, waited on or not: the event loop sleeps between
// its events and the waits sleep out their time. Output on it fails at once; the port stays open
// to its caller until closed.
TEST_F(PtyPair, AHungUpLineCostsNoCoreAndOutputOnItFailsAtOnce)
{
    MSComm c;
    openCom(c);
    ::close(master);
    master = -1;
    // 5 % of a core, the finding of the hang-up included.
    EXPECT_LT(testsupport::threadCpuShareOverEventLoop(2000), 0.05);
    EXPECT_TRUE(c.PortOpen());
    EXPECT_FALSE(c.lineFault().isEmpty());

    QElapsedTimer t;
    t.start();
    EXPECT_EQ(errorOf([&] { c.setOutput(QByteArray("request")); }), comm::ErrWriteFailed);
    EXPECT_LT(t.elapsed(), 500);
    EXPECT_LT(testsupport::threadCpuShareOverEventLoop(1000), 0.05);

    testsupport::OwnTimer own;
    own.start();
    t.restart();
    EXPECT_FALSE(c.waitForInput(300));
    EXPECT_GE(t.elapsed(), 290);
    EXPECT_EQ(c.lastWaitEnd(), comm::WaitEnd::TimedOut);
    EXPECT_FALSE(c.waitForOutput(100));
    EXPECT_LT(own.cpuMs(), 50);
    // A wait that spins beside busy loops gets little of the clock's time but spends all of its own.
    EXPECT_LT(own.cpuShare(), 0.125);
    EXPECT_EQ(c.InBufferCount(), 0);
    EXPECT_EQ(errorOf([&] { c.setPortOpen(true); }), comm::ErrPortAlreadyOpen);
    c.setPortOpen(false);
    EXPECT_FALSE(c.PortOpen());
}

TEST_F(PtyPair, WindowRepaintsWhileInputIsAwaited)
{
    MSComm c;
    openCom(c);
    testsupport::PaintCounter window;
    EXPECT_FALSE(c.waitForInput(1000));
    EXPECT_EQ(c.lastWaitEnd(), comm::WaitEnd::TimedOut);
    EXPECT_GT(window.paints(), 20);
}

TEST(LineSettings, ParsesTheSettingsText)
{
    struct Case {
        const char* text;
        bool ok;
        int baud;
        char parity;
    } cases[] = {
        {"19200,n,8,1", true, 19200, 'N'},
        {"625000,N,8,1", true, 625000, 'N'},
        {"9600,E,7,2", true, 9600, 'E'},
        {"57600,n,8,1.5", true, 57600, 'N'},
        {"", false, 0, 0},
        {"error", false, 0, 0},
        {"19200,n,8", false, 0, 0},
        {"-5,n,8,1", false, 0, 0},
        {"19200,q,8,1", false, 0, 0},
        {"19200,n,9,1", false, 0, 0},
        {"19200,n,8,3", false, 0, 0},
    };
    for (const Case& c : cases) {
        const comm::LineSettings s = comm::parseSettings(QString::fromLatin1(c.text));
        EXPECT_EQ(s.ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(s.baud, c.baud) << c.text;
            EXPECT_EQ(s.parity, c.parity) << c.text;
        }
    }
}

TEST(ComPorts, EnvironmentThenPortsIniThenDefault)
{
    testsupport::TempDir dir;
    const testsupport::ScopedEnv root("LADRIX40_ROOT", std::nullopt);
    dir.write(QStringLiteral("FileInc/ports.ini"),
              "; serial ports\n[ports]\ncom3 = /dev/ttyUSB0\nCOMx=/dev/bad\nCOM4=/dev/ttyACM1\n");
    shell::setExeDirForTests(dir.path());
    qunsetenv("LADRIX_COM3");
    qunsetenv("LADRIX_COM4");
    EXPECT_EQ(shell::comPortPath(3), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(shell::comPortPath(4), QStringLiteral("/dev/ttyACM1")); // a bad line hides no other
    EXPECT_EQ(shell::comPortPath(1), QStringLiteral("/dev/ttyS0"));
    qputenv("LADRIX_COM3", "/dev/pts/9");
    EXPECT_EQ(shell::comPortPath(3), QStringLiteral("/dev/pts/9"));
    qunsetenv("LADRIX_COM3");
    EXPECT_TRUE(shell::comPortPath(0).isEmpty());
    shell::setExeDirForTests(QString());
    EXPECT_EQ(shell::comPortPath(16), QStringLiteral("/dev/ttyS15"));
}

// The test programs run from FileInc/ itself; the launcher gives them the installation root.
TEST(ComPorts, AProgramInsideFileIncReadsTheInstallationsPortsIni)
{
    testsupport::TempDir dir;
    dir.write(QStringLiteral("FileInc/ports.ini"), "COM2=/dev/ttyUSB1\n");
    const testsupport::ScopedEnv port("LADRIX_COM2", std::nullopt);
    const testsupport::ScopedEnv root("LADRIX40_ROOT", dir.path());
    shell::setExeDirForTests(dir.file(QStringLiteral("FileInc")));
    EXPECT_EQ(shell::comPortPath(2), QStringLiteral("/dev/ttyUSB1"));
    shell::setExeDirForTests(QString());
}

} // namespace
