#pragma once
// An installed program of FileInc/ started as the main window starts it (its own process, the
// installation root in LADRIX40_ROOT, the arguments as a list) and ended by its pid.
#include "platform/shell/launcher.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>
#include <sys/types.h>

namespace testsupport {

class InstalledProgram {
public:
    InstalledProgram(const QString& fileIncName, const QStringList& arguments)
    {
        shell::prepareProcess(process_, QStringLiteral(LADRIX_DIST_DIR "/FileInc/") + fileIncName, arguments);
        process_.start();
        if (process_.waitForStarted(5000))
            pid_ = process_.processId();
    }
    ~InstalledProgram() { end(); }
    InstalledProgram(const InstalledProgram&) = delete;
    InstalledProgram& operator=(const InstalledProgram&) = delete;

    bool started() const { return pid_ > 0; }
    qint64 pid() const { return pid_; }
    bool running() const { return process_.state() == QProcess::Running; }
    QString error() const { return process_.errorString(); }

    // Ends it by its pid; true once it has ended.
    bool end()
    {
        if (pid_ > 0 && running())
            ::kill(pid_t(pid_), SIGTERM);
        return !running() || process_.waitForFinished(5000);
    }

private:
    QProcess process_;
    qint64 pid_ = 0;
};

} // namespace testsupport
