#pragma once
// The few run-time services every program calls: yielding to the event loop and the clock.
#include <QDateTime>
#include <functional>

namespace vb {

// Processes pending window events; loops that yield also check their own abort flag and time-out.
// While the user's input is held (see comm::InputHold) it stays queued where the window system
// put it, and Qt delivers it in its order once the loop runs without the hold.
void DoEvents();
// Set by the first hold and cleared by the last; the program's own DoEvents honours it.
void setUserInputHeld(bool held);
bool userInputHeld();

// A time in the system's long time format, without the time-zone name Qt adds to it (the
// programs show local time, as their users read a clock).
QString LongTimeText(const QTime& time);

// Current local date and time; tests may fix it.
QDateTime Now();
void setNowForTests(std::function<QDateTime()> clock); // empty function: the real clock again

} // namespace vb
