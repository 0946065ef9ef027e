#pragma once
// The one way the suite hands something to another program and goes on: a program started on
// its own with an argument list (no command interpreter, no command string), or a file or
// address opened with the program the desktop has for it. Tests install a recording double, so
// no test starts a program or a browser.
#include <QString>
#include <QStringList>
#include <cstdint>

class QProcess;

namespace shell {

// The answers of opening a file or address, as the Windows shell gives them: above 32 it was
// handed over.
constexpr int32_t kOpenFileNotFound = 2;
constexpr int32_t kOpenNoAssociation = 31;
constexpr int32_t kOpenDone = 42;

struct Started {
    int64_t pid = 0; // 0: it did not start
    QString error;   // why not, as the system says it
    bool ok() const { return pid > 0; }
};

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts the program (a native path) with its arguments; it outlives this program.
    virtual Started start(const QString& program, const QStringList& arguments) = 0;
    // Opens the file (a path, relative ones taken in folder) or the address ("https:",
    // "mailto:"): kOpenFileNotFound for a missing file, kOpenNoAssociation when the desktop
    // has no program for its type or cannot start one, else kOpenDone.
    virtual int32_t open(const QString& target, const QString& folder) = 0;
};

// The installed launcher, else the desktop's.
Launcher& launcher();
void setLauncher(Launcher* launcher); // nullptr: the desktop's again

// What every started program gets: the program and arguments, the installation root as its
// folder and as LADRIX40_ROOT, no standard input and its standard output discarded.
void prepareProcess(QProcess& process, const QString& program, const QStringList& arguments);

} // namespace shell
