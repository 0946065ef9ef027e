#pragma once
// Starting outside programs and waiting for them, and the window helpers: the build runs its
// tools through ShellWaitEvents and ShellWaitHidden, the external editor through ShellWait, the
// commands that start a program and go on through Shell (the launcher, shell/launcher.h);
// SetTopMost keeps a window on top.
//
// No command interpreter takes part: the program gets its arguments as given, so a name with
// blanks, quotes or ';' stays one argument. A program path in the Windows form is resolved
// under the installation root, and a ".exe" the installed program lacks is dropped. Every
// program starts in the installation root with LADRIX40_ROOT set to it, in a process group of
// its own, its standard output discarded.
//
// Every wait sleeps in short slices and yields between them; the build's waits end at the tool
// time-out (shell::toolTimeoutSeconds) or at Esc while their busy pointer shows, killing the
// program's whole process group. A wait that ends so, or a program that cannot start, raises a
// vb::Error whose number is the text that says so (2001, 2002, 2003) and whose description is
// the program's path.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace ModuloAPI {

struct CommandLine {
    QString program;       // e.g. "c:\Ladrix40\Vostek\EXE\icch83.exe"
    QStringList arguments; // one word each, as the program receives them
    // The words joined with blanks, for messages.
    QString text() const;
};

// Window styles of a started program (the show codes). The programs started here show their
// windows as they do themselves: the tools have none, the editor its own.
constexpr int16_t vbHide = 0;
constexpr int16_t vbNormalFocus = 1;
constexpr int16_t vbNormalNoFocus = 4;

// What a process's exit code reads while it runs.
constexpr int32_t STILL_ACTIVE = 259;

constexpr int32_t ErrProgramTimedOut = 2001;   // killed at the time-out
constexpr int32_t ErrProgramStopped = 2002;    // killed by Esc
constexpr int32_t ErrProgramNotStarted = 2003; // could not start

// The hiding position of SetWindowPos with SWP_HIDEWINDOW | SWP_NOOWNERZORDER.
constexpr int kHideX = 0, kHideY = 2000, kHideWidth = 0, kHideHeight = 2000;

int32_t GetWindowProcessId(int32_t hwnd);
// The first window from the foreground down that has no parent and belongs to the process.
int32_t FindProcessWindow(int32_t pid);
// -1 always on top, 0 no longer always on top, any other value on top of the ordinary windows.
void SetTopMost(int32_t hwnd, int16_t mode);
// True while the process has not ended; a process that cannot be asked counts as ended.
bool IsProcessRunning(int32_t pid);

// The exit code of a program that was killed or crashed.
constexpr int32_t kCrashed = -1;

// The waits answer the program's exit code (kCrashed when it did not exit by itself).
// Starts the command and waits for its end, processing the program's events meanwhile.
int32_t ShellWaitEvents(const CommandLine& command, int16_t style);
// As ShellWaitEvents, and keeps the program's window and every "DOSBox " window hidden.
int32_t ShellWaitHidden(const CommandLine& command, int16_t style);
// Starts the command and waits for its end without a time-out, only repainting the windows
// meanwhile (no handler runs).
int32_t ShellWait(const CommandLine& command, int16_t style);
// Starts the command and goes on; returns its process id. The program outlives this one.
int32_t Shell(const CommandLine& command, int16_t style);

} // namespace ModuloAPI
