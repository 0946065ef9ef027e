// The installed Ladrix40 as a user starts it from a shell, in a process of its own, given its
// input through its windows by the driver loaded into it (tests/installed/driver.cpp).
#include "core/state.h"
#include "mainwin/mdiformmain.h"
#include "tests/mainwin/fixture.h"
#include "tests/support/installedtexts.h"
#include "tests/support/sheetgrid.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <functional>
#include <list>

#include <csignal>

namespace mainwintest {
namespace {

class InstalledLadrix40 : public ProgramFolder {
protected:
    // A KR470A project of 40 rungs saved as plant.lxp by this folder's program.
    QByteArray savePlant()
    {
        MDIFormMain& main = loadMainWindow();
        answerModelDialog(QStringLiteral("KR470A"));
        main.MenuNew_Click();
        forms::setModalHookForTests([](QWidget& dialog) { dialog.close(); });
        for (int row = 12; row < 52; ++row)
            testsupport::putRow(row, QStringLiteral("VCC NA:I1 WIRE NC:I2 WIRE NA:I3 WIRE NC:I4 WIRE BOB:Q1"));
        scripted->answerFile(dir.file(QStringLiteral("plant.lxp")));
        main.MenuSaveFileAs_Click();
        MDIFormMain::Discard();
        testsupport::resetProgram();
        return dir.read(QStringLiteral("plant.lxp"));
    }

    // A copy of the installed tree of its own (the program keeps its log, its settings and its
    // one-instance lock beside itself).
    QString installTree(const QString& name)
    {
        const QString tree = dir.file(name);
        QDir().mkpath(tree);
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(LADRIX_DIST_DIR "/."), tree}) != 0)
            return QString();
        for (const char* left : {"Ladrix40.lock", "LogErr.txt", "FileInc/Ladrix.ini"})
            QFile::remove(QDir(tree).filePath(QString::fromLatin1(left)));
        return tree;
    }

    // Ladrix40 of the installed tree started by bash on the plant, under "ulimit -f" (KiB, or
    // "unlimited"), the driver's steps given; its driver reports to report.txt in the tree.
    QProcess& start(const QString& tree, const QString& limitKiB, const QString& steps)
    {
        QProcess& program = programs.emplace_back();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LADRIX40_ROOT"), tree);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LADRIX_TEST_DRIVER));
        env.insert(QStringLiteral("LADRIX_DRIVER_REPORT"), QDir(tree).filePath(QStringLiteral("report.txt")));
        env.insert(QStringLiteral("LADRIX_DRIVER_STEPS"), steps);
        env.insert(QStringLiteral("LADRIX_DRIVER_WAIT_TEXT"), QStringLiteral("Auto-save"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.setProgram(QStringLiteral("/bin/bash"));
        program.setArguments({QStringLiteral("-c"), QStringLiteral("ulimit -f %1 && exec \"$0\" \"$@\"").arg(limitKiB),
                              QDir(tree).filePath(QStringLiteral("Ladrix40")), dir.file(QStringLiteral("plant.lxp"))});
        program.start();
        program.waitForStarted(10000);
        return program;
    }

    static QStringList reportOf(const QString& tree)
    {
        QFile file(QDir(tree).filePath(QStringLiteral("report.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Waits, the programs' output read, until done() or the time-out; done()'s last answer.
    bool waitFor(const std::function<bool()>& done, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(200);
            for (QProcess& p : programs)
                p.waitForFinished(0);
        }
        return true;
    }

    // Killed as a crash or a power cut ends it: no exit, no save.
    static void killHard(QProcess& program)
    {
        if (program.state() == QProcess::Running)
            ::kill(pid_t(program.processId()), SIGKILL);
        program.waitForFinished(10000);
    }

    void TearDown() override
    {
        for (QProcess& p : programs)
            killHard(p);
        ProgramFolder::TearDown();
    }

    std::list<QProcess> programs;
};

// Under a file-size limit below the project's size, the first auto-save after an edit and then
// File > Salva fail without ending the program: the auto-save only writes its log line, Salva's
// box says the project was NOT saved because the file is too large for the limit, and the
// project file stays byte for byte.
TEST_F(InstalledLadrix40, AFileSizeLimitFailsTheSaveWithoutEndingTheProgram)
{
    const QByteArray saved = savePlant();
    const qint64 limitKiB = saved.size() / 1024 - 8;
    ASSERT_GT(limitKiB * 1024, 2 * QFileInfo(fileInc(QStringLiteral("UserTable.mdb"))).size()) << "the start's copies must fit";
    const QString tree = installTree(QStringLiteral("installed"));
    ASSERT_FALSE(tree.isEmpty()) << "the installed tree was not copied";
    QProcess& program = start(tree, QString::number(limitKiB), QStringLiteral("edit,wait:%1,save").arg(QDir(tree).filePath(QStringLiteral("LogErr.txt"))));
    ASSERT_EQ(program.state(), QProcess::Running) << program.errorString().toStdString();

    // The auto-save's first interval is a minute; then Save's box.
    QStringList report;
    waitFor([&] { report = reportOf(tree); return !report.filter(QStringLiteral("box:")).isEmpty() || program.state() != QProcess::Running; },
            240000);
    ASSERT_FALSE(report.filter(QStringLiteral("box:")).isEmpty())
        << "exit code " << program.exitCode() << ", exit status " << int(program.exitStatus())
        << ", report: " << report.join(QLatin1Char('|')).toStdString() << "\nlog: " << dir.read(QStringLiteral("installed/LogErr.txt")).constData();
    ASSERT_TRUE(report.contains(QStringLiteral("saving"))) << "a box before the save: " << report.join(QLatin1Char('|')).toStdString();
    program.waitForFinished(2000);
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended";
    report = reportOf(tree);
    QStringList boxes = report.filter(QStringLiteral("box:"));
    ASSERT_EQ(boxes.size(), 1) << report.join(QLatin1Char('|')).toStdString();
    QStringList expected;
    for (int16_t language = 0; language < 4; ++language) {
        const auto texts = testsupport::openInstalledTexts(language);
        expected << QStringLiteral("box:") + Variabili_A::LangText(946).arg(QDir::toNativeSeparators(dir.file(QStringLiteral("plant.lxp"))));
    }
    EXPECT_TRUE(expected.contains(boxes.front())) << boxes.front().toStdString();
    EXPECT_TRUE(dir.read(QStringLiteral("installed/LogErr.txt")).contains("Auto-save")) << "the auto-save failed quietly, in the log";
    EXPECT_EQ(dir.read(QStringLiteral("plant.lxp")), saved);
}

// Two installations (two computers) run on one project in a shared folder, each edits and
// auto-saves: neither writes over the other's backup, each sets it aside first. One is killed
// after its auto-save; at its next start its work is offered, and the other's is in the backup
// it set aside, byte for byte as that run wrote it.
TEST_F(InstalledLadrix40, TwoInstallationsOnOneProjectKeepEachOthersBackups)
{
    const QByteArray saved = savePlant();
    const QString first = installTree(QStringLiteral("first"));
    const QString second = installTree(QStringLiteral("second"));
    ASSERT_FALSE(first.isEmpty() || second.isEmpty()) << "the installed trees were not copied";
    QProcess& one = start(first, QStringLiteral("unlimited"), QStringLiteral("edit"));
    ASSERT_TRUE(waitFor([&] { return reportOf(first).contains(QStringLiteral("edited")); }, 60000)) << "the first did not start";
    QProcess& two = start(second, QStringLiteral("unlimited"), QStringLiteral("edit"));
    ASSERT_TRUE(waitFor([&] { return reportOf(second).contains(QStringLiteral("edited")); }, 60000)) << "the second did not start";

    // The first auto-saves a minute after its start, the second a little later over the same name.
    const QString backup = dir.file(QStringLiteral("plant.bkp_lxp"));
    const auto asideNow = [&] { return QDir(dir.path()).entryList({QStringLiteral("plant *.bkp_lxp")}, QDir::Files); };
    const bool setAside = waitFor([&] { return !asideNow().isEmpty() && QFileInfo::exists(backup); }, 200000);
    ASSERT_EQ(one.state(), QProcess::Running);
    ASSERT_EQ(two.state(), QProcess::Running);
    ASSERT_TRUE(setAside) << "no backup set aside: " << QDir(dir.path()).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    const QStringList aside = asideNow();
    ASSERT_EQ(aside.size(), 1);
    const QByteArray othersWork = dir.read(aside.front());
    const QByteArray secondsWork = dir.read(QStringLiteral("plant.bkp_lxp"));
    EXPECT_NE(othersWork, saved) << "the first run's edit";
    EXPECT_NE(secondsWork, saved) << "the second run's edit";
    EXPECT_EQ(dir.read(QStringLiteral("plant.lxp")), saved);

    killHard(two);
    QFile::remove(QDir(second).filePath(QStringLiteral("report.txt")));
    QProcess& again = start(second, QStringLiteral("unlimited"), QString());
    ASSERT_TRUE(waitFor([&] { return !reportOf(second).filter(QStringLiteral("box:")).isEmpty() || again.state() != QProcess::Running; },
                        60000));
    const QStringList boxes = reportOf(second).filter(QStringLiteral("box:"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front().contains(QDir::toNativeSeparators(backup))) << "the offer names the backup: " << boxes.front().toStdString();
    EXPECT_EQ(dir.read(aside.front()), othersWork);
}

} // namespace
} // namespace mainwintest
