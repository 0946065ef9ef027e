#include "tests/e2e/scenario.h"

#include "core/state.h"
#include "link/formloadh8s2134a.h"
#include "mainwin/a_main.h"
#include "mainwin/formsplash.h"
#include "mainwin/mdiformmain.h"
#include "platform/forms/form.h"
#include "platform/shell/paths.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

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
// ModalWindows

ModalWindows::ModalWindows()
{
    forms::setModalHookForTests([this](QWidget& w) { next(w); });
}

ModalWindows::~ModalWindows()
{
    forms::setModalHookForTests({});
}

QStringList ModalWindows::pending() const
{
    QStringList out;
    for (const Expected& e : expected_)
        out << QString::fromLatin1(e.className);
    return out;
}

namespace {

// Whether the window became active at any time since the watch began. A window may become active
// and go again within one turn of the event loop (a loader runs its whole transfer, and closes,
// from a timer of its own that may come before the activation is handled): a look between turns
// would never see it active.
class ActivationWatch : public QObject {
public:
    explicit ActivationWatch(QWidget& window) { window.installEventFilter(this); }
    bool seen() const { return seen_; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        seen_ = seen_ || e->type() == QEvent::WindowActivate;
        return false;
    }

private:
    bool seen_ = false;
};

// A loaded machine may keep the window system's events waiting for seconds; a wait that ends on
// the activation costs nothing more.
constexpr int kActivationMs = 30000;

// Waits until the window is the active one; false when it is not within the time or is gone.
// The wait runs the events, deferred deletes included: the program may unload the window
// meanwhile, and a wait on its address would then read freed memory.
bool waitActive(const QPointer<QWidget>& window)
{
    return QTest::qWaitFor([&] { return !window || (window->windowHandle() && window->windowHandle()->isActive()); },
                           kActivationMs)
           && window;
}

} // namespace

void ModalWindows::next(QWidget& w)
{
    const QString opened = QString::fromLatin1(w.metaObject()->className());
    if (expected_.empty() || opened != QLatin1String(expected_.front().className)) {
        unexpected_ << opened;
        w.close();
        return;
    }
    Expected e = std::move(expected_.front());
    expected_.pop_front();
    // Shown and active as the modal showing makes it, so that it takes the keys; the window
    // under it is active again once it is gone.
    QPointer<QWidget> under = QApplication::activeWindow();
    QPointer<QWidget> form = &w;
    w.setWindowModality(Qt::ApplicationModal);
    ActivationWatch activation(w);
    w.show();
    w.activateWindow();
    // Active now, or gone after it had been.
    const auto isActive = [&] { return form ? form->windowHandle() && form->windowHandle()->isActive() : activation.seen(); };
    const bool active = QTest::qWaitFor([&] { return !form || isActive(); }, kActivationMs) && isActive();
    if (!active)
        ADD_FAILURE() << opened.toStdString() << (form ? " did not become active" : " closed before it became active");
    if (form)
        e.answer(w);
    if (e.closedWithinMs) {
        const bool closed = QTest::qWaitFor([&] { return !form || !form->isVisible(); }, *e.closedWithinMs);
        EXPECT_TRUE(closed) << opened.toStdString() << " still open " << *e.closedWithinMs << " ms after the user's answer";
    }
    if (form && form->isVisible())
        form->close();
    if (under) {
        QApplication::setActiveWindow(under);
        EXPECT_TRUE(waitActive(under) || !under) << "the window under " << opened.toStdString() << " did not become active";
    }
}

// ---------------------------------------------------------------------------------------------
// Scenario

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
        } else if (!testsupport::copyScratchFile(e.filePath(), target)) {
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
    installProgramHooks();
}

void Scenario::installProgramHooks()
{
    shell::setExeDirForTests(root());
    A_Main::setScreenDpiForTests([] { return 96.0; });
    A_Main::setEndProcessForTests([this](int code) { endedWith_ = code; });
}

void Scenario::newProcess()
{
    testsupport::resetProgram();
    installProgramHooks();
    endedWith_.reset();
    nextRun_.reset();
    nextRun_.emplace();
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

std::string Scenario::memoryDiffersFromSentImage()
{
    LoaderModeFiles files;
    if (!loaderModeFiles(core::project().DownloadMode, files))
        return "no image for download mode " + std::to_string(core::project().DownloadMode);
    QByteArray expected = readFile(rootFile(QStringLiteral("Vostek/Comm/") + files.image));
    if (expected.size() <= 8)
        return "no image " + files.image.toStdString();
    expected.append(QByteArray((128 - expected.size() % 128) % 128, char(0xFF)));
    if (plc->command(QStringLiteral("flush")) != QStringList{QStringLiteral("ok")})
        return "the simulator did not write its memory file";
    const QByteArray stored = readFile(plcMemory);
    const qsizetype n = std::min(stored.size(), expected.size());
    for (qsizetype i = 0; i < n; ++i)
        if (stored[i] != expected[i])
            return QStringLiteral("not the image %1: first difference at 0x%2: 0x%3 instead of 0x%4")
                .arg(files.image)
                .arg(i, 0, 16)
                .arg(uint8_t(stored[i]), 2, 16, QLatin1Char('0'))
                .arg(uint8_t(expected[i]), 2, 16, QLatin1Char('0'))
                .toStdString();
    if (stored.size() != expected.size())
        return "not the image " + files.image.toStdString() + ": " + std::to_string(stored.size()) + " bytes instead of "
               + std::to_string(expected.size());
    return {};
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
