#pragma once
// What the user is told when an exchange with a controller fails on the port or the line, for
// every command of every program: one rule, so that a port another program holds is never blamed
// on the controller, a line lost in the middle of a transfer never reads as a port that did not
// open, and a silent controller on a working line keeps its own message. The wording is each
// program's (its text table); the choice of wording is made here.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace comm {

enum class LinkFailure {
    PortUnavailable, // the port did not open: there is no such port, or another program holds it
    LineLost,        // the port or the line went away after the port had opened
    NoAnswer,        // the port is open and the line works, and the controller stays silent
};

// How far a transfer into the controller had got when it broke off: what the controller
// acknowledged of everything the transfer was to write (bytes of a program, registers of a
// backup).
struct TransferReach {
    qint64 done = 0;
    qint64 total = 0;
};

// A program's wording of the causes.
struct LinkFailureTexts {
    QString portUnavailable;
    // The line lost while nothing in the controller had changed yet (or an exchange that writes
    // nothing).
    QString lineLost;
    // The line lost once the controller had begun to take the transfer: %1 done, %2 total; it
    // says that the controller now holds an incomplete program (or data) and that the transfer
    // must be made again.
    QString transferBrokenOff;
    QString noAnswer;
};

// The text of the cause. A line lost with a reach given is a transfer that broke off.
QString linkFailureText(LinkFailure cause, const LinkFailureTexts& texts,
                        const std::optional<TransferReach>& reach = std::nullopt);

} // namespace comm
