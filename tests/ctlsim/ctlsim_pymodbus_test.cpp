// The simulator against a Modbus RTU master that is not ours: Debian's pymodbus, run by a short
// Python script, reads and writes it at slave 255 and at its own address and gets exceptions for
// requests outside the register map.
#include "tests/support/simcontroller.h"
#include "tests/support/skips.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The Python that has Debian's packages: the system's, whatever else is first on PATH.
QString systemPython()
{
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

TEST(CtlsimIndependentMaster, PymodbusReadsWritesAndGetsExceptions)
{
    const QString python = systemPython();
    if (python.isEmpty())
        SKIP_CASE(NotInstalled) << "python3, to run the independent master";
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import pymodbus.client, serial")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        SKIP_CASE(NotInstalled) << "python3-pymodbus, which does not import: "
                     << probe.readAllStandardError().trimmed().toStdString();

    ctlsim::Config cfg = testsupport::modelConfig("KR470A");
    cfg.slave = 7;
    testsupport::SimulatedController sim(cfg);
    ASSERT_TRUE(sim.started());
    QProcess master;
    master.setProcessChannelMode(QProcess::MergedChannels);
    master.start(python, {QStringLiteral(LADRIX_SOURCE_DIR "/tests/ctlsim/modbus_master.py"), sim->slavePath(),
                          QString::number(cfg.slave), QString::number(cfg.model.id)});
    ASSERT_TRUE(master.waitForFinished(60000));
    const std::string output = master.readAll().toStdString();
    EXPECT_EQ(master.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(master.exitCode(), 0) << output;

    // What the controller kept and what it answered, seen from its side.
    EXPECT_EQ(sim->reg(1500), 77);
    EXPECT_EQ(sim->reg(1602), 65535);
    std::vector<int> exceptions;
    int otherSlave = 0;
    for (const ctlsim::LogEntry& e : sim->log()) {
        if (e.answer == ctlsim::LogEntry::Answer::Exception)
            exceptions.push_back(e.exception);
        otherSlave += e.answer == ctlsim::LogEntry::Answer::OtherSlave;
    }
    EXPECT_EQ(exceptions, (std::vector<int>{2, 3, 2, 1})) << output;
    EXPECT_EQ(otherSlave, 1) << output;
}

} // namespace
