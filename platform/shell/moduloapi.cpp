/*
 * Starts outside programs and waits for them in 10 ms slices. A wait starts the program in its own
 * process group, lists its QProcess program-wide so that IsProcessRunning asks it rather than the
 * system, and yields to events or repaints between slices. When the wait is left early, by Esc,
 * the time-out or an exception, GroupGuard kills the whole group. EscWatcher catches Esc and shows
 * the busy pointer only for the waits that process events. Shell does not wait: it hands the
 * program to the installed launcher.
 */
#include "platform/shell/moduloapi.h"

#include "platform/shell/launcher.h"
#include "platform/shell/paths.h"
#include "platform/shell/standin_settings.h"
#include "platform/shell/windows.h"
#include "platform/vb/err.h"
#include "platform/vb/programstate.h"
#include "platform/vb/runtime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <unistd.h>
#include <vector>

namespace ModuloAPI {
namespace {

// Between two looks at the program.
constexpr int kSliceMs = 10;

// The processes being waited for, so that IsProcessRunning asks them rather than the system
// (an ended child is still there until its wait has collected it).
struct Waited {
    std::vector<QProcess*> processes;
};
std::vector<QProcess*>& waited()
{
    return vb::programWide<Waited>(vb::ResetStage::Platform).processes;
}

// Registers the process for as long as the wait lives and removes it again even when fail throws,
// so the list never keeps a pointer to a destroyed QProcess.
class WaitedEntry {
public:
    explicit WaitedEntry(QProcess& p) : p_(&p) { waited().push_back(p_); }
    ~WaitedEntry() { std::erase(waited(), p_); }
    WaitedEntry(const WaitedEntry&) = delete;
    WaitedEntry& operator=(const WaitedEntry&) = delete;

private:
    QProcess* p_;
};

// A path that is not a file and ends in ".exe" is resolved again without those four characters
// ("tool.exe" becomes "tool"); otherwise the first resolution is returned even when nothing exists
// there.
QString programPath(const QString& program)
{
    const QString path = shell::resolvePath(program);
    if (!QFileInfo(path).isFile() && program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return shell::resolvePath(program.chopped(4));
    return path;
}

void configure(QProcess& p, const CommandLine& command)
{
    shell::prepareProcess(p, programPath(command.program), command.arguments);
}

[[noreturn]] void fail(int32_t number, const char* source, const QString& description)
{
    vb::raise(number, QStringLiteral("ModuloAPI.") + QLatin1String(source), description);
}

// Starts the program in a process group of its own, which a time-out or Esc ends as a whole.
void start(QProcess& p, const CommandLine& command, const char* source)
{
    configure(p, command);
    // Runs in the child before the program starts: setpgid(0, 0) makes the child's pid its group
    // id, which killGroup relies on.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
    p.start();
    if (!p.waitForStarted(5000))
        fail(ErrProgramNotStarted, source, p.program());
}

void killGroup(QProcess& p)
{
    const qint64 pid = p.processId();
    // A negative pid sends the signal to every process of the group, not only the one started.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    p.waitForFinished(5000);
}

// Kills the group when the wait is left before the program ended.
class GroupGuard {
public:
    explicit GroupGuard(QProcess& p) : p_(p) {}
    // After a normal end the state is NotRunning, so only an early exit from the wait kills
    // anything.
    ~GroupGuard()
    {
        if (p_.state() != QProcess::NotRunning)
            killGroup(p_);
    }
    GroupGuard(const GroupGuard&) = delete;
    GroupGuard& operator=(const GroupGuard&) = delete;

private:
    QProcess& p_;
};

// Esc while the wait's busy pointer shows ends the wait.
class EscWatcher : public QObject {
public:
    // Without a QGuiApplication no busy pointer is set, and busy_ stays false so the destructor
    // restores nothing.
    EscWatcher()
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            busy_ = true;
        }
    }
    ~EscWatcher() override
    {
        if (busy_)
            QGuiApplication::restoreOverrideCursor();
    }
    bool pressed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Esc is swallowed, so no widget of the program sees it during the wait.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            pressed = true;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool busy_ = false;
};

// A process that ended but was not collected yet (by us or by the system) has ended.
bool hasEnded(int32_t pid)
{
    // A process that cannot be read counts as not ended. The state letter follows the ')' that
    // closes the command name and one blank; the last ')' is searched because the name itself may
    // hold one.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text[close + 2] == 'Z';
}

void hideWindow(int32_t hwnd)
{
    if (hwnd == 0)
        return;
    if (shell::Window* w = shell::windowList().window(hwnd))
        w->hideAt(kHideX, kHideY, kHideWidth, kHideHeight);
}

// The windows are redrawn; nothing else of the program runs.
void repaintOnly()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

enum class Yield { Events, Repaints };

int32_t waitFor(const CommandLine& command, Yield yield, bool hide, std::optional<double> timeoutSeconds, const char* source)
{
    QProcess p;
    start(p, command, source);
    // Locals are destroyed in reverse order: the list entry is removed first, then the guard kills
    // a group still running.
    GroupGuard guard(p);
    WaitedEntry entry(p);
    std::optional<EscWatcher> esc;
    if (yield == Yield::Events)
        esc.emplace();
    const int32_t pid = int32_t(p.processId());
    if (hide)
        hideWindow(FindProcessWindow(pid));
    QElapsedTimer clock;
    clock.start();
    while (!p.waitForFinished(kSliceMs) && p.state() != QProcess::NotRunning) {
        // Looked for again in every slice, since such a window may appear only after the program
        // has started.
        if (hide)
            hideWindow(shell::windowList().findByTitlePrefix(QStringLiteral("DOSBox ")));
        if (yield == Yield::Events)
            vb::DoEvents();
        else
            repaintOnly();
        if (esc && esc->pressed) {
            killGroup(p);
            fail(ErrProgramStopped, source, p.program());
        }
        // A time-out of 90 s ends the wait once more than 90000 ms have elapsed.
        if (timeoutSeconds && clock.elapsed() > qint64(*timeoutSeconds * 1000.0)) {
            killGroup(p);
            fail(ErrProgramTimedOut, source, QStringLiteral("%1 (%2 s)").arg(p.program()).arg(*timeoutSeconds));
        }
    }
    // kCrashed is returned both for a crash and for a program killed by a signal.
    return p.exitStatus() == QProcess::NormalExit ? int32_t(p.exitCode()) : kCrashed;
}

} // namespace

QString CommandLine::text() const
{
    QStringList words{program};
    words << arguments;
    return words.join(QLatin1Char(' '));
}

int32_t GetWindowProcessId(int32_t hwnd)
{
    const shell::Window* w = shell::windowList().window(hwnd);
    return w ? w->processId() : 0;
}

int32_t FindProcessWindow(int32_t pid)
{
    const shell::WindowList& list = shell::windowList();
    // Walks the windows in stacking order from the foreground down and takes the first top-level
    // one of the process.
    for (int32_t h = list.foreground(); h != 0; h = list.nextBelow(h))
        if (list.window(h)->parent() == 0 && GetWindowProcessId(h) == pid)
            return h;
    return 0;
}

void SetTopMost(int32_t hwnd, int16_t mode)
{
    shell::Window* w = shell::windowList().window(hwnd);
    if (!w)
        return;
    w->setTopMost(mode);
    shell::windowList().raise(hwnd);
}

bool IsProcessRunning(int32_t pid)
{
    for (QProcess* p : waited())
        if (p->processId() == pid) {
            // A zero wait lets QProcess notice an end that has already happened before its state
            // is read.
            p->waitForFinished(0);
            return p->state() != QProcess::NotRunning;
        }
    // Signal 0 only probes: EPERM means the process exists but belongs to someone else. A pid of 0
    // or below is never probed, because kill would address groups.
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    return !hasEnded(pid);
}

int32_t ShellWaitEvents(const CommandLine& command, int16_t)
{
    return waitFor(command, Yield::Events, false, shell::toolTimeoutSeconds(), "ShellWaitEvents");
}

int32_t ShellWaitHidden(const CommandLine& command, int16_t)
{
    return waitFor(command, Yield::Events, true, shell::toolTimeoutSeconds(), "ShellWaitHidden");
}

int32_t ShellWait(const CommandLine& command, int16_t)
{
    return waitFor(command, Yield::Repaints, false, std::nullopt, "ShellWait");
}

int32_t Shell(const CommandLine& command, int16_t)
{
    const QString program = programPath(command.program);
    const shell::Started started = shell::launcher().start(program, command.arguments);
    if (!started.ok())
        fail(ErrProgramNotStarted, "Shell", program);
    return int32_t(started.pid);
}

} // namespace ModuloAPI
