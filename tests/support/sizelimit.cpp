/*
 * Runs a test body in a forked child process whose writes are limited, and returns the bytes the
 * body produced through a pipe. runInChild does the pipe, fork, read and wait; a set-up function
 * runs in the child first and installs either a file-size rlimit or a private tmpfs mount. The
 * parent reads the pipe to its end and then reaps the child. A child that exits non-zero or dies
 * by a signal gives nullopt.
 */
#include "tests/support/sizelimit.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {
namespace {

// Retries after EINTR and continues after short writes; any other failure ends the child with code
// 3, which the parent reports as nullopt.
void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(3);
        done += n;
    }
}

// Prepares the child; false: the child reports refused instead of running the body.
using ChildSetUp = std::function<bool()>;

std::optional<QByteArray> runInChild(const ChildSetUp& setUp, const QByteArray& refused, const std::function<QByteArray()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    // Flushing before the fork stops buffered output from being printed twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(channel[0]);
        // A refused set-up exits with 0, so the parent gets the refused text as an ordinary
        // report, for example kNoSmallDisk.
        if (!setUp()) {
            writeAll(channel[1], refused);
            _exit(0);
        }
        int code = 0;
        // An exception from body gives exit code 1, so the parent returns nullopt.
        try {
            writeAll(channel[1], body());
        } catch (...) {
            code = 1;
        }
        std::fflush(nullptr);
        // No exit handlers: they belong to the test program the parent goes on running.
        _exit(code);
    }
    ::close(channel[1]);
    QByteArray report;
    char buffer[4096];
    // The pipe is drained before waitpid; waiting first could hang if the child blocks on a full
    // pipe.
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.append(buffer, n);
    }
    ::close(channel[0]);
    int status = 0;
    pid_t waited;
    do
        waited = ::waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited != child)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return report;
}

bool writeProcFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// A mount namespace of the child's own; without privileges, inside a user namespace where the
// child is root.
bool ownMountNamespace()
{
    // Root can unshare the mount namespace directly; everyone else needs a user namespace as well.
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0)
        return true;
    const QByteArray uid = QByteArray::number(qulonglong(::geteuid()));
    const QByteArray gid = QByteArray::number(qulonglong(::getegid()));
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // Writing "deny" to setgroups must come before gid_map for an unprivileged process.
    writeProcFile("/proc/self/setgroups", "deny");
    // Maps id 0 inside the namespace to the caller's own ids, one id each: uid 1000 gives "0 1000
    // 1".
    return writeProcFile("/proc/self/uid_map", "0 " + uid + " 1") && writeProcFile("/proc/self/gid_map", "0 " + gid + " 1");
}

} // namespace

std::optional<QByteArray> runUnderFileSizeLimit(qint64 limitBytes, const std::function<QByteArray()>& body)
{
    return runInChild(
        [limitBytes] {
            // A write past the limit then fails with EFBIG instead of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            // Only the soft limit changes; setrlimit fails if it is set above the hard limit, and
            // the exit code 2 that follows becomes nullopt.
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(limitBytes);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(2);
            return true;
        },
        QByteArray(), body);
}

std::optional<QByteArray> runOnASmallDisk(const QString& folder, qint64 diskBytes, const std::function<QByteArray()>& body)
{
    const QByteArray target = QFile::encodeName(folder);
    // For example, 65536 bytes gives "size=65536,mode=0777".
    const QByteArray options = "size=" + QByteArray::number(diskBytes) + ",mode=0777";
    return runInChild(
        [&] {
            // Private, so that the disk shows nowhere outside the child.
            return ownMountNamespace() && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                && ::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) == 0;
        },
        QByteArray(kNoSmallDisk), body);
}

} // namespace testsupport
