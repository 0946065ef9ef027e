// The process and window helpers: programs started without a shell under the installation root,
// waits that end with the program, at the time-out or with Esc and leave nothing running, and
// the window helpers over the window list.
#include "platform/forms/form.h"
#include "platform/shell/moduloapi.h"
#include "platform/shell/windows.h"
#include "platform/vb/err.h"
#include "tests/support/fakewindow.h"
#include "tests/support/loadedwaits.h"
#include "tests/support/programtest.h"
#include "tests/support/qstringprint.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>

namespace {

using ModuloAPI::CommandLine;
using testsupport::addFakeWindow;
using testsupport::FakeWindow;
using testsupport::ScopedEnv;

// ---------------------------------------------------------------------------------------------
// Window helpers over fake windows

using WindowHelpers = testsupport::ProgramTest;

// Windows added later lie above earlier ones, so the owned dialog is the foreground window; the
// owner is the highest unowned window of process 77 and is found instead.
TEST_F(WindowHelpers, FindProcessWindowTakesOnlyWindowsWithoutParentFromTheForegroundDown)
{
    int32_t lowTop = 0, other = 0, owner = 0, child = 0;
    addFakeWindow(lowTop, QStringLiteral("tool, second window"), 77);
    addFakeWindow(other, QStringLiteral("another program"), 88);
    addFakeWindow(owner, QStringLiteral("tool"), 77);
    addFakeWindow(child, QStringLiteral("tool dialog"), 77, owner); // on top, but owned

    EXPECT_EQ(ModuloAPI::FindProcessWindow(77), owner);
    EXPECT_EQ(ModuloAPI::FindProcessWindow(88), other);
    EXPECT_EQ(ModuloAPI::FindProcessWindow(99), 0);
    // The owned dialog still reports its process, and an unknown handle reports 0.
    EXPECT_EQ(ModuloAPI::GetWindowProcessId(child), 77);
    EXPECT_EQ(ModuloAPI::GetWindowProcessId(12345), 0);

    shell::windowList().remove(owner);
    // With the owner gone, the next unowned window of the process lower down is taken.
    EXPECT_EQ(ModuloAPI::FindProcessWindow(77), lowTop);
}

TEST_F(WindowHelpers, SetTopMostAsksTheWindowAndBringsItToTheFront)
{
    int32_t below = 0, top = 0;
    FakeWindow* w = addFakeWindow(below, QStringLiteral("find"), 1);
    addFakeWindow(top, QStringLiteral("main"), 1);
    // Every mode is passed on to the window in order, and the window becomes the foreground
    // although "main" was added above it.
    for (int16_t mode : {int16_t(-1), int16_t(0), int16_t(1)})
        ModuloAPI::SetTopMost(below, mode);
    EXPECT_EQ(w->topMostModes, (QList<int16_t>{-1, 0, 1}));
    EXPECT_EQ(shell::windowList().foreground(), below);
    // The call on an unknown handle must simply return.
    ModuloAPI::SetTopMost(4711, -1); // no such window: nothing happens
}

// A real window of the program.
class FormFront : public forms::Form<FormFront> {
public:
    FormFront() { setWindowTitle(QStringLiteral("Find")); }
};

TEST_F(WindowHelpers, SetTopMostOnARealWindowKeepsItsPlaceAndSize)
{
    FormFront& form = FormFront::Load();
    form.setGeometry(120, 140, 300, 200);
    const QRect place = form.geometry();
    struct Step { int16_t mode; bool onTop; };
    // Mode 1 puts the window on top of the ordinary windows, not always on top.
    for (const Step s : {Step{1, false}, Step{-1, true}, Step{1, true}, Step{0, false}}) {
        ModuloAPI::SetTopMost(form.hWnd(), s.mode);
        // Lets the change of window flags, which may hide and show the window, settle before it is
        // checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint), s.onTop) << "mode " << s.mode;
        EXPECT_TRUE(form.isVisible()) << "mode " << s.mode;
        EXPECT_EQ(form.geometry(), place) << "mode " << s.mode;
        EXPECT_EQ(shell::windowList().foreground(), form.hWnd());
    }
}

// ---------------------------------------------------------------------------------------------
// Programs and waits

// An installation root whose name holds a blank, quotes and ';', with fixture programs in its
// tool folder.
class Processes : public testsupport::ProgramTest {
protected:
    // rootDir is built from dir and root from rootDir, which works because members are initialised
    // in declaration order (dir, rootDir, root). root sets LADRIX40_ROOT for the fixture's
    // lifetime.
    Processes() : rootDir(dir.file(QStringLiteral("Root 'q' \"x\";dir"))), root("LADRIX40_ROOT", rootDir) {}

    // A shell script as an installed tool of the name (without ".exe").
    void tool(const QString& name, const QByteArray& body) const
    {
        // The tool's Windows path c:\Ladrix40\Vostek\EXE\name.exe from command() becomes this file
        // under the root, without ".exe".
        const QString path = rootDir + QStringLiteral("/Vostek/EXE/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        // Without the owner's execute bit, the script could not be started.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    static CommandLine command(const QString& name, const QStringList& args = {})
    {
        return CommandLine{QStringLiteral("c:\\Ladrix40\\Vostek\\EXE\\") + name + QStringLiteral(".exe"), args};
    }
    QString file(const QString& name) const { return rootDir + QLatin1Char('/') + name; }
    QByteArray read(const QString& name) const
    {
        QFile f(file(name));
        // A file the tool never wrote reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The error a call raised; number 0 when it raised none.
    template <class F>
    static vb::Error errorOf(F&& call)
    {
        try {
            call();
        } catch (const vb::Error& e) {
            return e;
        }
        return vb::Error(0, QString());
    }
    // Still there and not just waiting to be collected.
    static bool alive(qint64 pid)
    {
        // Without a /proc entry, the process is gone.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        // The state letter comes two characters after the last ')', which skips a command name
        // that itself holds ')'; Z marks a process that has ended but not yet been collected.
        return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
    }
    // Waits a little for the system to take killed processes away.
    static bool goneSoon(qint64 pid)
    {
        QElapsedTimer t;
        t.start();
        // Polls every 10 ms for at most 3 s.
        while (alive(pid) && t.elapsed() < 3000)
            QThread::msleep(10);
        return !alive(pid);
    }

    testsupport::TempDir dir;
    QString rootDir;
    ScopedEnv root;
};

TEST_F(Processes, ArgumentsReachTheProgramAsGivenWithoutAShell)
{
    // The script writes its working directory, the root variable, and each argument in brackets to
    // args.txt.
    tool(QStringLiteral("args"), "pwd > \"$LADRIX40_ROOT/args.txt\"\n"
                                 "echo \"$LADRIX40_ROOT\" >> \"$LADRIX40_ROOT/args.txt\"\n"
                                 "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$LADRIX40_ROOT/args.txt\"; done\n");
    const QStringList args{QStringLiteral("c:\\Ladrix40\\Vostek\\My Model;1\\Ladder.c"), QStringLiteral("-f"),
                           QStringLiteral("it's \"quoted\""), QStringLiteral(">"), QStringLiteral("a;b $(touch gotcha) `x` *")};
    ModuloAPI::ShellWaitEvents(command(QStringLiteral("args"), args), ModuloAPI::vbHide);
    // The first two lines are both the root: the program runs in the root and sees LADRIX40_ROOT
    // unchanged.
    QStringList expected{rootDir, rootDir};
    for (const QString& a : args)
        expected << QLatin1Char('[') + a + QLatin1Char(']');
    EXPECT_EQ(QString::fromLocal8Bit(read(QStringLiteral("args.txt"))).trimmed().split(QLatin1Char('\n')), expected);
    // Had a shell read "$(touch gotcha)", the file would exist.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("gotcha"))));
}

TEST_F(Processes, AProgramThatCannotStartRaisesTheTextWithItsPath)
{
    // Each of the three waits raises ErrProgramNotStarted, with the tool's path under the root as
    // its text.
    for (auto wait : {ModuloAPI::ShellWaitEvents, ModuloAPI::ShellWaitHidden, ModuloAPI::ShellWait}) {
        const vb::Error e = errorOf([&] { wait(command(QStringLiteral("missing")), ModuloAPI::vbHide); });
        EXPECT_EQ(e.number(), ModuloAPI::ErrProgramNotStarted);
        EXPECT_EQ(e.description(), rootDir + QStringLiteral("/Vostek/EXE/missing"));
    }
    const vb::Error launched = errorOf([&] { ModuloAPI::Shell(command(QStringLiteral("missing")), ModuloAPI::vbNormalFocus); });
    EXPECT_EQ(launched.number(), ModuloAPI::ErrProgramNotStarted);
}

TEST_F(Processes, AProgramThatEndsAtOnceEndsTheWaitAtOnce)
{
    tool(QStringLiteral("quick"), "exit 0\n");
    QElapsedTimer t;
    t.start();
    ModuloAPI::ShellWaitEvents(command(QStringLiteral("quick")), ModuloAPI::vbHide);
    ModuloAPI::ShellWait(command(QStringLiteral("quick")), ModuloAPI::vbNormalNoFocus);
    // Both waits on a tool that exits at once finish well under 2 s together.
    EXPECT_LT(t.elapsed(), 2000);
}

// A tool that never ends and has started a helper of its own; both write their process ids.
const QByteArray kNeverEnds = "sleep 60 &\n"
                              "echo $! > \"$LADRIX40_ROOT/helper.pid\"\n"
                              "echo $$ > \"$LADRIX40_ROOT/tool.pid\"\n"
                              "while true; do sleep 1; done\n";

TEST_F(Processes, ANeverEndingToolStopsAtTheTimeOutWithNothingLeftOver)
{
    // A time-out of half a second for the wait.
    ScopedEnv timeout("LADRIX_TOOL_TIMEOUT", QStringLiteral("0.5"));
    tool(QStringLiteral("forever"), kNeverEnds);
    QElapsedTimer t;
    t.start();
    // A loaded machine may take longer than the time-out to start the shell and its helper: the
    // wait's first pass of the event loop is held until both have written their ids, so that the
    // time-out comes once there is something to leave over.
    qint64 startedAfterMs = -1;
    // Runs on the wait's first pass of the event loop and blocks it until both id files are
    // complete lines, or kLoadedEventMs has passed; startedAfterMs stays -1 if the wait never runs
    // the loop.
    QTimer::singleShot(0, [&] {
        const auto written = [this](const char* name) { return read(QLatin1String(name)).endsWith('\n'); };
        QDeadlineTimer started(testsupport::kLoadedEventMs);
        while (!(written("helper.pid") && written("tool.pid")) && !started.hasExpired())
            QThread::msleep(5);
        startedAfterMs = t.elapsed();
    });
    const vb::Error e = errorOf([&] { ModuloAPI::ShellWaitEvents(command(QStringLiteral("forever")), ModuloAPI::vbHide); });
    EXPECT_EQ(e.number(), ModuloAPI::ErrProgramTimedOut);
    EXPECT_TRUE(e.description().startsWith(rootDir + QStringLiteral("/Vostek/EXE/forever"))) << e.description().toStdString();
    ASSERT_GE(startedAfterMs, 0) << "the wait ran no event loop";
    EXPECT_GE(t.elapsed(), 500);
    // The upper bound is the later of start-up and the 500 ms time-out, plus 4.5 s for a loaded
    // machine.
    EXPECT_LT(t.elapsed(), std::max<qint64>(startedAfterMs, 500) + 4500);
    // Both the tool and the helper it started in the background must be gone, and IsProcessRunning
    // must agree.
    for (const char* pidFile : {"tool.pid", "helper.pid"}) {
        const qint64 pid = read(QLatin1String(pidFile)).trimmed().toLongLong();
        ASSERT_GT(pid, 0) << pidFile;
        EXPECT_TRUE(goneSoon(pid)) << pidFile;
        EXPECT_FALSE(ModuloAPI::IsProcessRunning(int32_t(pid))) << pidFile;
    }
}

TEST_F(Processes, EscEndsTheWaitAndTheProgram)
{
    tool(QStringLiteral("forever"), kNeverEnds);
    QWidget window;
    window.show();
    bool busyShown = false;
    // At 300 ms, into the wait, notes whether the busy pointer is shown and posts an Esc press to
    // the window.
    QTimer::singleShot(300, &window, [&] {
        busyShown = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    const vb::Error e = errorOf([&] { ModuloAPI::ShellWaitHidden(command(QStringLiteral("forever")), ModuloAPI::vbHide); });
    EXPECT_EQ(e.number(), ModuloAPI::ErrProgramStopped);
    EXPECT_TRUE(busyShown);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the busy pointer goes with the wait";
    // The helper the tool started goes with it.
    EXPECT_TRUE(goneSoon(read(QStringLiteral("helper.pid")).trimmed().toLongLong()));
}

TEST_F(Processes, TheHiddenWaitHidesEveryDosBoxWindowAtTheFirstLookAfterItOpens)
{
    // The tool runs 0.6 s, long enough for windows to appear at 100 ms and 300 ms during the wait.
    tool(QStringLiteral("slow"), "sleep 0.6\n");
    FakeWindow* first = nullptr;
    FakeWindow* second = nullptr;
    FakeWindow* other = nullptr;
    int32_t h = 0;
    QObject context;
    QTimer::singleShot(100, &context, [&] {
        first = addFakeWindow(h, QStringLiteral("DOSBox 0.74, Cpu speed: max"), 4242);
        // The shown expectations leave "DOSBoxer" alone, though it belongs to the same process.
        other = addFakeWindow(h, QStringLiteral("DOSBoxer"), 4242);
    });
    bool firstHiddenBeforeSecond = false;
    QTimer::singleShot(300, &context, [&] {
        firstHiddenBeforeSecond = first && !first->hiddenAt.isEmpty();
        second = addFakeWindow(h, QStringLiteral("dosbox 0.74"), 4243);
    });
    ModuloAPI::ShellWaitHidden(command(QStringLiteral("slow")), ModuloAPI::vbHide);
    ASSERT_TRUE(first && second && other);
    ASSERT_FALSE(first->hiddenAt.isEmpty());
    EXPECT_EQ(first->hiddenAt.first(), QRect(0, 2000, 0, 2000));
    // The first window was hidden before the second appeared at 300 ms, so hiding does not wait
    // for the program's end.
    EXPECT_TRUE(firstHiddenBeforeSecond);
    // A window appearing later in the wait, with a title in lower case, is hidden too.
    EXPECT_FALSE(second->hiddenAt.isEmpty());
    EXPECT_TRUE(other->hiddenAt.isEmpty());
}

// A window that counts its paints.
class Painted : public QWidget {
public:
    // Counts paintEvent calls, so the test can see a repaint during the wait.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST_F(Processes, TheEditorWaitOnlyRepaintsAndHasNoTimeOut)
{
    // 0.1 s is far below the 0.4 s the editor runs, yet ShellWait must not raise a time-out.
    ScopedEnv timeout("LADRIX_TOOL_TIMEOUT", QStringLiteral("0.1"));
    tool(QStringLiteral("editor"), "sleep 0.4\n");
    Painted window;
    window.resize(40, 40);
    window.show();
    QCoreApplication::processEvents();
    bool fired = false;
    QObject context;
    // This timer is due during the wait; it must not run until the wait has ended.
    QTimer::singleShot(20, &context, [&] { fired = true; });
    QTimer::singleShot(50, &context, [&] { window.update(); });
    const int paintsBefore = window.paints;
    // A repaint queued before the wait, which the wait must carry out.
    window.update();

    ModuloAPI::ShellWait(command(QStringLiteral("editor")), ModuloAPI::vbNormalNoFocus);

    EXPECT_GT(window.paints, paintsBefore) << "the window was redrawn during the wait";
    EXPECT_FALSE(fired) << "a timer of the program ran while the editor was open";
    // After the wait, the held timer runs on the next pass of the event loop.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

TEST_F(Processes, ALaunchedProgramRunsOnAndCountsAsEndedOnceItEnds)
{
    tool(QStringLiteral("launched"), "sleep 0.3\necho done > \"$LADRIX40_ROOT/launched.txt\"\n");
    // Shell returns the process id at once, without waiting for the program.
    const int32_t pid = ModuloAPI::Shell(command(QStringLiteral("launched")), ModuloAPI::vbNormalFocus);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(ModuloAPI::IsProcessRunning(pid));
    // On two cores shared with busy loops and the simulators' real-time line threads, the script
    // can wait seconds for a core: the bound only keeps a never-ending program from hanging here.
    QElapsedTimer t;
    t.start();
    // Polls every 20 ms, for at most 30 s.
    while (ModuloAPI::IsProcessRunning(pid) && t.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_FALSE(ModuloAPI::IsProcessRunning(pid));
    // The program ran to its end after Shell had returned.
    EXPECT_EQ(read(QStringLiteral("launched.txt")), QByteArray("done\n"));
}

} // namespace
