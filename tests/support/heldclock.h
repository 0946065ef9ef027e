#pragma once
// The program's clock held for one test and the real one given back afterwards. Every reader sees
// the same time (a command, the status bar's one-second timer, the log), so nothing that happens
// to read it moves it behind the test: a time that moves does so with the program's progress the
// test names (a write the controller took), never with how often, or when, anyone looked.
#include "platform/vb/runtime.h"

#include <QDateTime>
#include <functional>

namespace testsupport {

class HeldClock {
public:
    explicit HeldClock(const QDateTime& at) { hold(at); }
    ~HeldClock() { vb::setNowForTests({}); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;

    void hold(const QDateTime& at)
    {
        at_ = at;
        vb::setNowForTests([at] { return at; });
    }
    // The held time plus a second for each step the program has made so far.
    void followSteps(std::function<int()> steps)
    {
        vb::setNowForTests([at = at_, steps = std::move(steps)] { return at.addSecs(steps()); });
    }

private:
    QDateTime at_;
};

} // namespace testsupport
