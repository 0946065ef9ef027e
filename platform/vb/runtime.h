#pragma once
// The few run-time services every program calls: yielding to the event loop and the clock.
#include <QDateTime>
#include <functional>

namespace vb {

// Processes pending window events; loops that yield also check their own abort flag and time-out.
void DoEvents();

// Current local date and time; tests may fix it.
QDateTime Now();
void setNowForTests(std::function<QDateTime()> clock); // empty function: the real clock again

} // namespace vb
