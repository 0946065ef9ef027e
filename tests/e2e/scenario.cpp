#include "tests/e2e/scenario.h"

#include "core/state.h"
#include "mainwin/a_main.h"
#include "mainwin/formsplash.h"
#include "mainwin/mdiformmain.h"
#include "platform/forms/form.h"
#include "platform/shell/paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QWidget>

namespace e2e {

// ---------------------------------------------------------------------------------------------
// Ctlsim

Ctlsim::Ctlsim(const QString& program, const QStringList& arguments)
{
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(5000)) {
        error_ = process_.errorString();
        return;
    }
    const QStringList first = command(QString(), 5000);
    if (!first.isEmpty() && first.first().startsWith(QLatin1String("PTY ")))
        pty_ = first.first().mid(4);
    else
        error_ = QString::fromLocal8Bit(process_.readAllStandardError()) + first.join(QLatin1Char('\n'));
}

Ctlsim::~Ctlsim()
{
    stop();
}

QStringList Ctlsim::command(const QString& line, int timeoutMs)
{
    if (!line.isEmpty())
        process_.write(line.toLatin1() + '\n');
    // A log ends with "end"; every other command answers one line.
    const bool untilEnd = line.trimmed() == QLatin1String("log");
    QStringList lines;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        qsizetype nl;
        while ((nl = pending_.indexOf('\n')) >= 0) {
            lines << QString::fromLatin1(pending_.left(nl));
            pending_.remove(0, nl + 1);
            if (!untilEnd || lines.last() == QLatin1String("end"))
                return lines;
        }
        if (process_.state() != QProcess::Running && process_.bytesAvailable() == 0)
            break;
        if (process_.bytesAvailable() > 0 || process_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            pending_ += process_.readAllStandardOutput();
    }
    return lines;
}

int Ctlsim::get(int reg)
{
    const QStringList words = command(QStringLiteral("get %1").arg(reg)).value(0).split(QLatin1Char(' '));
    bool ok = false;
    const int value = words.value(1).toInt(&ok);
    return words.size() == 2 && words[0] == QString::number(reg) && ok ? value : -1;
}

bool Ctlsim::stop(int timeoutMs)
{
    if (process_.state() == QProcess::NotRunning)
        return true;
    process_.closeWriteChannel();
    if (process_.waitForFinished(timeoutMs))
        return true;
    process_.terminate();
    return process_.waitForFinished(timeoutMs);
}

// ---------------------------------------------------------------------------------------------
// Scenario

namespace {

// Copies a folder tree; false at the first file that cannot be copied.
bool copyTree(const QDir& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& e : from.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString target = QDir(to).filePath(e.fileName());
        if (e.isDir() && !e.isSymLink()) {
            if (!copyTree(QDir(e.filePath()), target))
                return false;
        } else if (!QFile::copy(e.filePath(), target)) {
            return false;
        }
    }
    return true;
}

} // namespace

void Scenario::SetUp()
{
    // A fresh installation as the build made it, without what a program started from it left.
    ASSERT_TRUE(copyTree(QDir(testsupport::distDir()), root())) << "cannot copy the installed tree";
    for (const char* left : {"Ladrix40.lock", "LogErr.txt", "FileInc/DBswap.mdb", "FileInc/DBswapTMP.mdb"})
        QFile::remove(rootFile(QString::fromLatin1(left)));
    qputenv("LADRIX40_ROOT", root().toLocal8Bit());
    shell::setExeDirForTests(root());
    A_Main::setScreenDpiForTests([] { return 96.0; });
    A_Main::setEndProcessForTests([this](int code) { endedWith_ = code; });
}

void Scenario::TearDown()
{
    if (plc)
        plc->stop();
    plc.reset();
    testsupport::resetProgram();
    shell::setExeDirForTests(QString());
    qunsetenv("LADRIX40_ROOT");
    qunsetenv("LADRIX_COM1");
    qunsetenv("LADRIX_COM2");
}

std::unique_ptr<Ctlsim> Scenario::startController(const QString& model, const QString& memoryFile, int com,
                                                  const QStringList& more)
{
    QStringList args{QStringLiteral("--model"), model, QStringLiteral("--pace"), QStringLiteral("port"),
                     QStringLiteral("--memory"), memoryFile};
    args << more;
    auto sim = std::make_unique<Ctlsim>(rootFile(QStringLiteral("ctlsim")), args);
    EXPECT_TRUE(sim->started()) << "ctlsim " << model.toStdString() << ": " << sim->error().toStdString();
    if (sim->started())
        qputenv(QStringLiteral("LADRIX_COM%1").arg(com).toLatin1().constData(), sim->pty().toLocal8Bit());
    return sim;
}

MDIFormMain& Scenario::startLadrix()
{
    // The splash window's timer tick in place of its modal wait, as a start-up runs it.
    forms::setModalHookForTests([](QWidget& form) {
        if (auto* splash = qobject_cast<FormSplash*>(&form))
            splash->Timer1_Timer();
    });
    A_Main::Main();
    EXPECT_TRUE(MDIFormMain::IsLoaded()) << "Ladrix40 did not reach its main window";
    EXPECT_FALSE(endedWith_.has_value()) << "Ladrix40 ended at start-up with " << endedWith_.value_or(0);
    return *MDIFormMain::instance();
}

QImage Scenario::shot(int step, QWidget& window, const QString& name)
{
    const QString folder = QStringLiteral(LADRIX_SCREENSHOT_DIR "/e2e");
    const QImage image = window.grab().toImage();
    const QString file = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(step).arg(name));
    EXPECT_TRUE(QDir().mkpath(folder) && image.save(file)) << "cannot save " << file.toStdString();
    return image;
}

} // namespace e2e
