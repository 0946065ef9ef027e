// The installed Ladrix40 as a user starts it from a shell, in a process of its own, given its
// input through its windows by the driver loaded into it (tests/installed/driver.cpp).
#include "core/settings_record.h"
#include "core/state.h"
#include "mainwin/mdiformmain.h"
#include "tests/mainwin/fixture.h"
#include "tests/support/installedtexts.h"
#include "tests/support/sheetgrid.h"
#include "tests/support/skips.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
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
    // one-instance lock beside itself); given an interval, its auto-save writes that often (the
    // program's own setting, so that a test of many auto-saves waits no minutes).
    QString installTree(const QString& name, int16_t autoSaveSeconds = 0)
    {
        const QString tree = dir.file(name);
        QDir().mkpath(tree);
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral(LADRIX_DIST_DIR "/."), tree}) != 0)
            return QString();
        for (const char* left : {"Ladrix40.lock", "LogErr.txt", "FileInc/Ladrix.ini", "FileInc/BackupScritti.txt"})
            QFile::remove(QDir(tree).filePath(QString::fromLatin1(left)));
        if (autoSaveSeconds > 0) {
            core::Settings settings;
            settings.AutoSaveSeconds = autoSaveSeconds;
            vb::writeFileAtomically(QDir(tree).filePath(QStringLiteral("FileInc/Ladrix.ini")), core::encodeSettingsRecord(settings));
        }
        return tree;
    }

    // Two installations (two computers) on this folder's project, each auto-saving every second.
    std::pair<QString, QString> twoInstallations()
    {
        return {installTree(QStringLiteral("first"), 1), installTree(QStringLiteral("second"), 1)};
    }

    // Ladrix40 of the installed tree started by bash on the plant, under "ulimit -f" (KiB, or
    // "unlimited"), the driver's steps given; its driver reports to report.txt in the tree, waits
    // for waitText and answers its boxes as answer says (the driver's LADRIX_DRIVER_ANSWER).
    QProcess& start(const QString& tree, const QString& limitKiB, const QString& steps, const QString& answer = QString(),
                    const QString& waitText = QStringLiteral("Auto-save"))
    {
        QProcess& program = programs.emplace_back();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LADRIX40_ROOT"), tree);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LADRIX_TEST_DRIVER));
        env.insert(QStringLiteral("LADRIX_DRIVER_REPORT"), QDir(tree).filePath(QStringLiteral("report.txt")));
        env.insert(QStringLiteral("LADRIX_DRIVER_STEPS"), steps);
        env.insert(QStringLiteral("LADRIX_DRIVER_WAIT_TEXT"), waitText);
        env.insert(QStringLiteral("LADRIX_DRIVER_ANSWER"), answer);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const QString& name : extraEnvironment.keys())
            env.insert(name, extraEnvironment.value(name));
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
    // Set over the environment start() gives a program.
    QProcessEnvironment extraEnvironment;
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

// The X server the program shows its windows on ends while the program runs, with a project open:
// the program ends as Qt's display layer makes it, without a crash, and its one-instance lock goes.
TEST_F(InstalledLadrix40, ItEndsWithoutACrashWhenItsDisplayGoesAway)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        SKIP_CASE(NotInstalled) << "Xvfb (package xvfb)";
    savePlant();
    const QString tree = installTree(QStringLiteral("installed"));
    ASSERT_FALSE(tree.isEmpty()) << "the installed tree was not copied";

    // A display of its own, on the first free number (the server writes it to its output).
    QProcess server;
    server.setProgram(xvfb);
    server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                         QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24")});
    server.start();
    ASSERT_TRUE(server.waitForStarted(10000)) << server.errorString().toStdString();
    QByteArray number;
    ASSERT_TRUE(waitFor([&] {
        server.waitForReadyRead(0);
        number += server.readAllStandardOutput();
        return number.endsWith('\n') || server.state() != QProcess::Running;
    }, 30000)) << "the server named no display";
    ASSERT_EQ(server.state(), QProcess::Running) << server.readAllStandardError().constData();
    extraEnvironment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number.trimmed()));
    extraEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QProcess& program = start(tree, QStringLiteral("unlimited"), QString());
    ASSERT_TRUE(waitFor([&] { return reportOf(tree).contains(QStringLiteral("shown")) || program.state() != QProcess::Running; }, 60000))
        << "the main window never showed";
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().constData();
    ASSERT_TRUE(QFileInfo::exists(QDir(tree).filePath(QStringLiteral("Ladrix40.lock"))));

    server.kill();
    server.waitForFinished(10000);
    ASSERT_TRUE(waitFor([&] { return program.state() != QProcess::Running; }, 30000)) << "the program went on without its display";

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << program.exitCode() << "\n"
                                                          << program.readAllStandardError().constData();
    EXPECT_NE(program.exitCode(), 128 + SIGSEGV);
    EXPECT_FALSE(QFileInfo::exists(QDir(tree).filePath(QStringLiteral("Ladrix40.lock")))) << "the lock file stayed behind";
}

// Two installations (two computers) run on one project in a shared folder and make two different
// edits. The second, asked at its open about the first's backup, answers No: it sets that backup
// aside and its own auto-save writes the project's backup name. The first is then killed: at its
// next start the recovery offers its own work first, in the file the other run set it aside as,
// names the other run's backup too, and Yes recovers its own.
TEST_F(InstalledLadrix40, AKilledRunIsOfferedItsOwnWorkAfterAnotherRunSetItAside)
{
    const QByteArray saved = savePlant();
    const auto [first, second] = twoInstallations();
    ASSERT_FALSE(first.isEmpty() || second.isEmpty()) << "the installed trees were not copied";
    const QString backup = dir.file(QStringLiteral("plant.bkp_lxp"));
    const auto asideNow = [&] { return QDir(dir.path()).entryList({QStringLiteral("plant *.bkp_lxp")}, QDir::Files); };
    const auto files = [&] { return QDir(dir.path()).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString(); };

    QProcess& one = start(first, QStringLiteral("unlimited"), QStringLiteral("edit:2"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(backup) || one.state() != QProcess::Running; }, 60000)) << "no backup: " << files();
    ASSERT_EQ(one.state(), QProcess::Running);
    const QByteArray firstsWork = dir.read(QStringLiteral("plant.bkp_lxp"));
    ASSERT_NE(firstsWork, saved) << "the first run's edit";

    QProcess& two = start(second, QStringLiteral("unlimited"), QStringLiteral("edit:6"), QStringLiteral("no"));
    QByteArray secondsWork;
    ASSERT_TRUE(waitFor([&] {
        if (two.state() != QProcess::Running || asideNow().isEmpty() || !QFileInfo::exists(backup))
            return false;
        secondsWork = dir.read(QStringLiteral("plant.bkp_lxp"));
        return secondsWork != firstsWork;
    }, 60000)) << "the second wrote no backup of its own: " << files();
    ASSERT_NE(secondsWork, saved) << "the second run's edit";
    ASSERT_EQ(asideNow().size(), 1) << files();
    const QString aside = dir.file(asideNow().front());
    EXPECT_EQ(dir.read(asideNow().front()), firstsWork) << "the first run's work, set aside byte for byte";
    EXPECT_EQ(reportOf(second).filter(QStringLiteral("box:")).size(), 1) << "the question at the second's open";

    killHard(one);
    QFile::remove(QDir(first).filePath(QStringLiteral("report.txt")));
    QProcess& again = start(first, QStringLiteral("unlimited"), QString());
    ASSERT_TRUE(waitFor([&] { return !reportOf(first).filter(QStringLiteral("box:")).isEmpty() || again.state() != QProcess::Running; },
                        60000));
    const QStringList boxes = reportOf(first).filter(QStringLiteral("box:"));
    ASSERT_EQ(boxes.size(), 1) << reportOf(first).join(QLatin1Char('|')).toStdString();
    const auto texts = testsupport::openInstalledTexts(0);
    const QString offered = QStringLiteral("box:") + Variabili_A::LangText(955).arg(QDir::toNativeSeparators(dir.file(QStringLiteral("plant.lxp"))));
    EXPECT_TRUE(boxes.front().startsWith(offered)) << boxes.front().toStdString();
    // The list shows each backup's name on one line.
    const auto listed = [](QString name) { return QString(QChar::Nbsp) + name.replace(QLatin1Char(' '), QChar::Nbsp); };
    EXPECT_TRUE(boxes.front().contains(listed(asideNow().front()) + QLatin1Char(' ') + Variabili_A::LangText(956)))
        << "its own work, marked: " << boxes.front().toStdString();
    EXPECT_TRUE(boxes.front().contains(listed(QStringLiteral("plant.bkp_lxp")) + QLatin1Char(' '))) << "the other run's named too";
    EXPECT_TRUE(boxes.front().contains(Variabili_A::LangText(957).arg(QDir::toNativeSeparators(aside)))) << "offered first";
    ASSERT_TRUE(waitFor([&] { return dir.read(QStringLiteral("first/LogErr.txt")).contains(QStringLiteral("Recupera ").toUtf8() + aside.toUtf8()); },
                        30000))
        << "Yes recovers its own work: " << dir.read(QStringLiteral("first/LogErr.txt")).constData();
    EXPECT_EQ(dir.read(asideNow().front()), firstsWork);
    EXPECT_EQ(dir.read(QStringLiteral("plant.lxp")), saved);
}

// Two installations edit one project for as long as 60 auto-saves each: each run sets the other's
// backup aside at most once, then goes on in a backup of its own, so the folder holds at most two
// set-aside backups, and the last work of each run is in a file.
TEST_F(InstalledLadrix40, TwoRunsEditingOneProjectSetEachOthersBackupAsideAtMostOnce)
{
    const QByteArray saved = savePlant();
    const auto [first, second] = twoInstallations();
    ASSERT_FALSE(first.isEmpty() || second.isEmpty()) << "the installed trees were not copied";
    // The first edits once the second has opened the project, so that neither open finds a backup.
    QProcess& one = start(first, QStringLiteral("unlimited"),
                          QStringLiteral("wait:%1,edit:2,edits:60").arg(QDir(second).filePath(QStringLiteral("report.txt"))), QString(),
                          QStringLiteral("shown"));
    ASSERT_TRUE(waitFor([&] { return reportOf(first).contains(QStringLiteral("shown")); }, 60000)) << "the first did not start";
    QProcess& two = start(second, QStringLiteral("unlimited"), QStringLiteral("edit:6,edits:60"));
    const bool done = waitFor([&] {
        return (reportOf(first).contains(QStringLiteral("edits done")) && reportOf(second).contains(QStringLiteral("edits done")))
            || one.state() != QProcess::Running || two.state() != QProcess::Running;
    }, 240000);
    ASSERT_EQ(one.state(), QProcess::Running);
    ASSERT_EQ(two.state(), QProcess::Running);
    ASSERT_TRUE(done) << reportOf(first).join(QLatin1Char('|')).toStdString() << " / " << reportOf(second).join(QLatin1Char('|')).toStdString();
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("plant *.bkp_lxp")}, QDir::Files);
    EXPECT_GE(aside.size(), 1) << "the runs never met";
    EXPECT_LE(aside.size(), 2) << aside.join(QLatin1Char(' ')).toStdString();
    QSet<QByteArray> works{dir.read(QStringLiteral("plant.bkp_lxp"))};
    for (const QString& name : aside)
        works.insert(dir.read(name));
    works.remove(saved);
    EXPECT_GE(works.size(), 2) << "each run's work in a file of its own";
    EXPECT_TRUE(reportOf(first).filter(QStringLiteral("box:")).isEmpty());
    EXPECT_TRUE(reportOf(second).filter(QStringLiteral("box:")).isEmpty());
    for (const char* log : {"first/LogErr.txt", "second/LogErr.txt"})
        EXPECT_FALSE(dir.read(QString::fromLatin1(log)).contains("Auto-save")) << "an auto-save failed: " << log;
    EXPECT_EQ(dir.read(QStringLiteral("plant.lxp")), saved);
}

} // namespace
} // namespace mainwintest
