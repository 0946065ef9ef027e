// Test entry point: one QApplication for the whole program, offscreen unless told otherwise.
// A call on a window interface nobody installed fails the test that made it. A crash prints the
// test that ran and the stack before the program dies of it.
#include "platform/vb/programstate.h"
#include "tests/support/programtest.h"

#include <QApplication>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace testsupport {

void resetProgram()
{
    vb::resetProgramState();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace testsupport

#if defined(__SANITIZE_ADDRESS__)
#define LADRIX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LADRIX_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef LADRIX_ADDRESS_SANITIZER
#define LADRIX_ADDRESS_SANITIZER 0
#endif

namespace {

// The running test's name, kept where the signal handler can write it without a lock.
char runningTest[512];

class RunningTestName : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        const std::string name = std::string(test.test_suite_name()) + '.' + test.name();
        const std::size_t n = std::min(name.size(), sizeof runningTest - 1);
        std::memcpy(runningTest, name.data(), n);
        runningTest[n] = '\0';
    }
    void OnTestEnd(const ::testing::TestInfo&) override { runningTest[0] = '\0'; }
};

#if !LADRIX_ADDRESS_SANITIZER
void say(const char* text)
{
    // Nothing to do about a short write to a dying program's log.
    if (::write(STDERR_FILENO, text, std::strlen(text)) < 0)
        return;
}

// Only calls that are safe in a signal handler.
void onFatalSignal(int signal)
{
    say("\n*** ");
    say(signal == SIGSEGV ? "segmentation fault" : signal == SIGBUS ? "bus error" : signal == SIGFPE ? "arithmetic fault"
        : signal == SIGILL ? "illegal instruction" : "abort");
    say(runningTest[0] ? " in " : " outside the tests");
    say(runningTest);
    say(", stack (a frame \"program(+offset)\" is named by addr2line -f -C -e program offset):\n");
    void* frames[100];
    const int n = ::backtrace(frames, 100);
    ::backtrace_symbols_fd(frames, n, STDERR_FILENO);
    // Again with the default action (SA_RESETHAND restored it), so that the run ends as the
    // crash it is and ctest reports it as such.
    ::raise(signal);
}

void printStackOnCrash()
{
    // The first backtrace() loads the unwinder, which a signal handler must not do.
    void* warm[1];
    ::backtrace(warm, 1);
    // A stack of its own, so that an overflowed stack still prints.
    static char handlerStack[1 << 16];
    stack_t alt{};
    alt.ss_sp = handlerStack;
    alt.ss_size = sizeof handlerStack;
    ::sigaltstack(&alt, nullptr);
    struct sigaction action{};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::sigaction(signal, &action, nullptr);
}
#else
// The address sanitizer's own report names the place.
void printStackOnCrash() {}
#endif

} // namespace

int main(int argc, char** argv)
{
    printStackOnCrash();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vb::setMissingInterfaceHandler([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunningTestName);
    return RUN_ALL_TESTS();
}
