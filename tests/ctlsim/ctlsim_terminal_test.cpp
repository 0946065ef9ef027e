// ctlsim started from a terminal, as a user starts it by hand: the commands typed into that
// terminal are read while it is the foreground job; started in the background it keeps running
// (no stop for reading the terminal) and reads them once brought to the foreground.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal's master side: what ctlsim prints there, line by line.
class Terminal {
public:
    explicit Terminal(int master)
        : master_(master)
    {
    }
    ~Terminal()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void type(const QByteArray& keys) { ASSERT_EQ(::write(master_, keys.constData(), size_t(keys.size())), keys.size()); }

    // Reads until a line satisfies `wanted` or ms pass; every line seen is kept in seen().
    bool waitFor(const std::function<bool(const QString&)>& wanted, int ms)
    {
        const QDeadlineTimer deadline(ms);
        for (;;) {
            qsizetype nl;
            while ((nl = pending_.indexOf('\n')) >= 0) {
                const QString line = QString::fromLatin1(pending_.left(nl)).trimmed();
                pending_.remove(0, nl + 1);
                seen_ << line;
                if (wanted(line))
                    return true;
            }
            if (deadline.hasExpired())
                return false;
            pollfd fd{master_, POLLIN, 0};
            if (::poll(&fd, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                return false; // the terminal's other side is gone
            pending_.append(buf, n);
        }
    }
    bool waitForLine(const QString& line, int ms)
    {
        return waitFor([&line](const QString& l) { return l == line; }, ms);
    }
    const QStringList& seen() const { return seen_; }

private:
    int master_;
    QByteArray pending_;
    QStringList seen_;
};

// The process state letter from /proc ('T': stopped); '?' once it is gone.
char stateOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() ? text[close + 2] : '?';
}

// Waits for the child's end; its exit code, or -1 (still running after ms, killed, or signalled).
int exitCodeOf(pid_t pid, int ms)
{
    const QDeadlineTimer deadline(ms);
    int status = 0;
    while (!deadline.hasExpired()) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::usleep(20000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

constexpr const char* kModel = "KR470A";

TEST(CtlsimTerminal, TheForegroundJobReadsTheTypedCommandsAndEndsOnCtrlD)
{
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A new session on the terminal, ctlsim its foreground job.
        ::execl(CTLSIM_EXE, CTLSIM_EXE, "--model", kModel, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Terminal term(master);
    ASSERT_TRUE(term.waitFor([](const QString& l) { return l.startsWith(QLatin1String("PTY /dev/")); }, testsupport::kLoadedEventMs))
        << term.seen().join(QLatin1Char('|')).toStdString();

    term.type("set 300 7\nget 300\n");
    EXPECT_TRUE(term.waitForLine(QStringLiteral("300 7"), testsupport::kLoadedEventMs)) << term.seen().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(term.seen().contains(QStringLiteral("ok")));

    term.type("\x04"); // Ctrl-D: the end of input, as a closed pipe
    EXPECT_EQ(exitCodeOf(pid, testsupport::kLoadedEventMs), 0);
}

TEST(CtlsimTerminal, StartedInTheBackgroundItKeepsRunningAndReadsOnceBroughtToTheForeground)
{
    int pidPipe[2], fgPipe[2];
    ASSERT_EQ(::pipe(pidPipe), 0);
    ASSERT_EQ(::pipe(fgPipe), 0);
    int master = -1;
    const pid_t shell = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(shell, 0);
    if (shell == 0) {
        // What a shell does for "ctlsim &" and later "fg": ctlsim in a process group of its own,
        // the terminal's foreground left to the shell until it hands it over.
        const pid_t job = ::fork();
        if (job == 0) {
            ::setpgid(0, 0);
            ::execl(CTLSIM_EXE, CTLSIM_EXE, "--model", kModel, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(job, job);
        (void)!::write(pidPipe[1], &job, sizeof job);
        char go = 0;
        if (::read(fgPipe[0], &go, 1) == 1) {
            std::signal(SIGTTOU, SIG_IGN);
            ::tcsetpgrp(STDIN_FILENO, job);
        }
        int status = 0;
        ::waitpid(job, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 126);
    }
    ::close(pidPipe[1]);
    ::close(fgPipe[0]);
    Terminal term(master);
    pid_t job = 0;
    ASSERT_EQ(::read(pidPipe[0], &job, sizeof job), ssize_t(sizeof job));
    ::close(pidPipe[0]);
    ASSERT_TRUE(term.waitFor([](const QString& l) { return l.startsWith(QLatin1String("PTY /dev/")); }, testsupport::kLoadedEventMs))
        << term.seen().join(QLatin1Char('|')).toStdString();

    // Typed while ctlsim is in the background: the shell's input, not ctlsim's.
    term.type("set 300 9\nget 300\n");
    EXPECT_FALSE(term.waitForLine(QStringLiteral("300 9"), 800)) << "a background job read the terminal";
    EXPECT_NE(stateOf(job), 'T') << "stopped for reading the terminal from the background";
    EXPECT_NE(stateOf(job), '?') << "ended";

    // fg: the lines waiting in the terminal are its now.
    ASSERT_EQ(::write(fgPipe[1], "g", 1), 1);
    ::close(fgPipe[1]);
    EXPECT_TRUE(term.waitForLine(QStringLiteral("300 9"), testsupport::kLoadedEventMs)) << term.seen().join(QLatin1Char('|')).toStdString();

    ::kill(job, SIGTERM);
    EXPECT_EQ(exitCodeOf(shell, testsupport::kLoadedEventMs), 0);
}

} // namespace
