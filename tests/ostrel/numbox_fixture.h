#pragma once
// A shown, active host window with one numBox and a button after it in the tab order, real key
// and mouse events to the box, and one log of what the host sees: the control's events and
// message boxes, each with the box's text at that moment.
#include "ostrel/numbox.h"
#include "tests/support/programtest.h"
#include "tests/support/qstringprint.h"
#include "tests/support/scripted_dialogs.h"

#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace ostreltest {

// Message boxes answered OK and written into the host's log.
class LoggedDialogs : public dialogs::ScriptedDialogs {
public:
    explicit LoggedDialogs(std::function<void(const QString&)> log) : log_(std::move(log)) {}
    int MsgBox(const QString& prompt, int buttonsAndIcon, const QString& title) override;

private:
    std::function<void(const QString&)> log_;
};

class NumBoxTest : public testsupport::ProgramTest {
protected:
    NumBoxTest();
    void SetUp() override; // shows the host and puts the keyboard focus into the box

    // Keys and clicks to the box: characters as typed, and {Enter} {Tab} {Esc} {Del} {BS}
    // {Left} {Right} {Home} {End}, {^C} for Ctrl+C, {DblClick} (selects the word in the middle)
    // and {Click} (at the end of the text, selecting nothing).
    void type(const QString& keys);
    // The control as a host loads it from a saved bag.
    void load(const QString& bagText);

    QString text() const;
    int caret() const;

    QStringList log; // outlives the host, whose going may still tell the log something
    QWidget host;
    ostrel::numBox* box;
    QPushButton* other;
    LoggedDialogs* boxes = nullptr;
};

} // namespace ostreltest
