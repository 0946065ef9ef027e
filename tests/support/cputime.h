#pragma once
// CPU time, not wall-clock time: what a program costs the machine while it waits, whatever the
// machine's load. The calling thread's (a program's GUI thread in a test, apart from the
// simulator's own thread), or another process's by its pid.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// User and system time of a running process from /proc; -1 when it cannot be read.
inline double processCpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // utime and stime: fields 14 and 15 of the line, 12 and 13 after the name.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The time a thread waited for a core while it was ready to run, from the kernel's scheduler
// statistics (a schedstat file); 0 where the kernel keeps none.
inline double runDelaySeconds(const QString& schedstat)
{
    QFile f(schedstat);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Time on a core, time waiting for one, time slices; in nanoseconds.
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    return fields.size() < 2 ? 0 : double(fields[1].toLongLong()) / 1e9;
}

// The calling thread's.
inline double threadRunDelaySeconds()
{
    return runDelaySeconds(QStringLiteral("/proc/thread-self/schedstat"));
}

// Another process's main thread's, by its pid: where a program's event loop runs.
inline double processRunDelaySeconds(qint64 pid)
{
    return runDelaySeconds(QStringLiteral("/proc/%1/schedstat").arg(pid));
}

// Time as the calling thread's own work and its own waits make it: the wall clock less the time
// it waited for a core, which a loaded machine adds and no program can shorten. A bound on how
// long a program takes to do something then holds on a loaded machine as on an idle one, and a
// program that waits (sleeps out a time-out, a timer) still shows that wait whole. The calling
// thread's: started and read on one thread. A spin on a core shared with busy loops waits for the
// core most of the time and so hides from elapsed(): bound cpuMs() beside it.
class OwnTimer {
public:
    void start()
    {
        wall_.start();
        delayAtStart_ = threadRunDelaySeconds();
        cpuAtStart_ = threadCpuSeconds();
    }
    bool isValid() const { return wall_.isValid(); }
    qint64 elapsed() const
    {
        const double queuedMs = (threadRunDelaySeconds() - delayAtStart_) * 1000.0;
        return std::max<qint64>(wall_.elapsed() - qint64(queuedMs), 0);
    }
    // The thread's processor time since start(), whatever the load.
    qint64 cpuMs() const { return qint64((threadCpuSeconds() - cpuAtStart_) * 1000.0); }
    // The processor time over elapsed(): a wait that sleeps takes a small part, a spin nearly all.
    double cpuShare() const { return double(cpuMs()) / double(std::max<qint64>(elapsed(), 1)); }

private:
    QElapsedTimer wall_;
    double delayAtStart_ = 0;
    double cpuAtStart_ = 0;
};

// The event loop as a program's own runs it, for ms: it sleeps until an event comes.
inline void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The share of its own time (OwnTimer) the calling thread spends on a core over at least ms of its
// event loop, which runs longer when a handler it ran (a program's tick) held it past ms. A loop
// that sleeps between its events takes a few per cent whatever the load; a spin takes nearly all
// of it, however little of the clock's time busy loops beside it leave it.
inline double threadCpuShareOverEventLoop(int ms)
{
    OwnTimer own;
    own.start();
    runEventLoop(ms);
    return own.cpuShare();
}

} // namespace testsupport
