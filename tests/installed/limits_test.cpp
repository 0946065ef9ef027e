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

#include <csignal>

namespace mainwintest {
namespace {

class InstalledProgram : public ProgramFolder {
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

    // Ladrix40 of the installed tree started by bash on the plant, under "ulimit -f" (KiB), the
    // driver's steps given.
    void start(const QString& tree, qint64 limitKiB, const QString& steps)
    {
        ASSERT_FALSE(tree.isEmpty()) << "the installed tree was not copied";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LADRIX40_ROOT"), tree);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LADRIX_TEST_DRIVER));
        env.insert(QStringLiteral("LADRIX_DRIVER_REPORT"), dir.file(QStringLiteral("report.txt")));
        env.insert(QStringLiteral("LADRIX_DRIVER_STEPS"), steps);
        env.insert(QStringLiteral("LADRIX_DRIVER_WAIT_TEXT"), QStringLiteral("Auto-save"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.setProgram(QStringLiteral("/bin/bash"));
        program.setArguments({QStringLiteral("-c"), QStringLiteral("ulimit -f %1 && exec \"$0\" \"$@\"").arg(limitKiB),
                              QDir(tree).filePath(QStringLiteral("Ladrix40")), dir.file(QStringLiteral("plant.lxp"))});
        program.start();
        ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
    }

    // The driver's report lines once it reported the line wanted or the program ended.
    QStringList reportUntil(const QString& wanted, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        QStringList lines;
        while (!deadline.hasExpired()) {
            lines = QString::fromUtf8(dir.read(QStringLiteral("report.txt"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (lines.contains(wanted) || program.state() != QProcess::Running)
                break;
            program.waitForFinished(200);
        }
        return lines;
    }

    void TearDown() override
    {
        if (program.state() == QProcess::Running) {
            ::kill(pid_t(program.processId()), SIGKILL);
            program.waitForFinished(10000);
        }
        ProgramFolder::TearDown();
    }

    QProcess program;
};

// Under a file-size limit below the project's size, the first auto-save after an edit and then
// File > Salva fail without ending the program: the auto-save only writes its log line, Salva's
// box says the project was NOT saved because the file is too large for the limit, and the
// project file stays byte for byte.
TEST_F(InstalledProgram, AFileSizeLimitFailsTheSaveWithoutEndingTheProgram)
{
    const QByteArray saved = savePlant();
    const qint64 limitKiB = saved.size() / 1024 - 8;
    ASSERT_GT(limitKiB * 1024, 2 * QFileInfo(fileInc(QStringLiteral("UserTable.mdb"))).size()) << "the start's copies must fit";
    const QString tree = installTree(QStringLiteral("installed"));
    ASSERT_NO_FATAL_FAILURE(start(tree, limitKiB, QStringLiteral("edit,wait:%1,save").arg(QDir(tree).filePath(QStringLiteral("LogErr.txt")))));

    // The auto-save's first interval is a minute.
    const QStringList report = reportUntil(QStringLiteral("saved"), 240000);
    ASSERT_TRUE(report.contains(QStringLiteral("saved"))) << "exit code " << program.exitCode() << ", exit status "
                                                           << int(program.exitStatus()) << ", report: "
                                                           << report.join(QLatin1Char('|')).toStdString() << "\nlog: "
                                                           << dir.read(QStringLiteral("installed/LogErr.txt")).constData() << "\nfolder: "
                                                           << QDir(dir.path()).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    program.waitForFinished(1000);
    EXPECT_EQ(program.state(), QProcess::Running) << "the program ended";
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

} // namespace
} // namespace mainwintest
