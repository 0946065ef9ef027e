#pragma once
// A test's wait for something the program does in its own time: the event loop runs meanwhile,
// so timers, paced replies and held input are carried out as in the program.
#include <QElapsedTimer>
#include <QTest>
#include <functional>

namespace testsupport {

// Lets the event loop run until done() holds, at most ms; whether it came.
inline bool until(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(5);
    return done();
}

} // namespace testsupport
