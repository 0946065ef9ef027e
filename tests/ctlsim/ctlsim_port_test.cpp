// The simulator's terminal as the serial layer opens it. Many simulators come and go side by side
// in a test run, and the system hands a freed terminal number to the next one at once: a lock an
// earlier client still holds on that number must not make the new terminal look busy, and a lock
// left by a killed client goes with the simulator that it was left on.
#include "platform/comm/mscomm.h"
#include "platform/vb/err.h"
#include "tests/support/simcontroller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kCom = 9;

// The folder the serial layer keeps its lock files in: the first of these it may write to.
QString lockFolder()
{
    for (const QString& dir : {QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"),
                               QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp")}) {
        const QFileInfo info(dir);
        if (info.isDir() && info.isWritable())
            return dir;
    }
    return QDir::tempPath();
}

// The lock file of a port opened by this path, named as the serial layer names it.
QString lockOf(QString path)
{
    if (path.startsWith(QLatin1String("/dev/")))
        path.remove(0, 5);
    return lockFolder() + QStringLiteral("/LCK..") + path.replace(QLatin1Char('/'), QLatin1Char('_'));
}

int openError(comm::MSComm& port)
{
    try {
        port.setPortOpen(true);
    } catch (const vb::Error& e) {
        return e.number();
    }
    return 0;
}

TEST(SimulatorPort, AnEarlierClientsLockOnTheSameTerminalNumberLeavesTheNewTerminalFree)
{
    testsupport::SimulatedController sim(testsupport::modelConfig("KR470A"), kCom);
    ASSERT_TRUE(sim.started());
    // As a client of an earlier terminal with this number holds its lock for a moment after
    // closing the port.
    QLockFile earlier(lockOf(sim->slavePath()));
    ASSERT_TRUE(earlier.tryLock(0));

    comm::MSComm port;
    port.setCommPort(kCom);
    EXPECT_EQ(openError(port), 0);
    EXPECT_TRUE(port.PortOpen());
    // The simulator's own name is still locked by the client that has it open.
    comm::MSComm second;
    second.setCommPort(kCom);
    EXPECT_EQ(openError(second), comm::ErrPortAlreadyOpen);
    port.setPortOpen(false);
    EXPECT_EQ(openError(second), 0);
}

TEST(SimulatorPort, AKilledClientsLockGoesWithTheSimulatorAnOpenPortsStays)
{
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "client killed" : "port still open");
        testsupport::SimulatedController sim(testsupport::modelConfig("KR470A"), kCom);
        ASSERT_TRUE(sim.started());
        const QString name = sim->portPath();
        ASSERT_NE(name, sim->slavePath());
        const QString lock = lockOf(name);
        comm::MSComm port;
        if (killed) {
            // A client that ended without closing: its lock names a process that is gone.
            const pid_t child = ::fork();
            if (child == 0)
                ::_exit(0);
            ASSERT_GT(child, 0);
            ASSERT_EQ(::waitpid(child, nullptr, 0), child);
            QFile file(lock);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::number(child) + "\ntestkr470\n" + QSysInfo::machineHostName().toLocal8Bit() + "\n");
            file.close();
        } else {
            port.setCommPort(kCom);
            ASSERT_EQ(openError(port), 0);
        }
        ASSERT_TRUE(QFileInfo::exists(lock));

        sim->stop();
        EXPECT_FALSE(QFileInfo(name).isSymLink());
        EXPECT_EQ(QFileInfo::exists(lock), !killed);
        port.setPortOpen(false);
        EXPECT_FALSE(QFileInfo::exists(lock));
    }
}

} // namespace
