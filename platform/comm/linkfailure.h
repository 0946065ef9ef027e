#pragma once
// What the user is told when an exchange with a controller fails on the port or the line, for
// every command of every program: one rule, so that a port another program holds is never blamed
// on the controller, a line lost in the middle of a transfer never reads as a port that did not
// open, and a silent controller on a working line keeps its own message. The wording is each
// program's (its text table); the choice of wording is made here.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace comm {

enum class LinkFailure {
    PortUnavailable, // the port did not open: there is no such port, or another program holds it
    LineLost,        // the port or the line went away after the port had opened
    NoAnswer,        // the port is open and the line works, and the controller stays silent
    SpeedRefused,    // the port, or its driver, refuses the line speed (or the settings text)
};

// How far a transfer into the controller had got when it broke off: what the controller
// acknowledged of everything the transfer was to write (bytes of a program, registers of a
// backup).
struct TransferReach {
    qint64 done = 0;
    qint64 total = 0;
    // A frame (or a run of registers) had gone out and its answer had not come: the controller
    // may hold more than done.
    bool inFlight = false;
    // The frame in flight was the transfer's last: the controller may hold all of it.
    bool lastInFlight = false;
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
    // The port refuses the speed; %1 is the speed refused, empty when the opening failed on it.
    QString speedRefused;
    // After the speed refused once the controller had begun to take the transfer: %1 done, %2
    // total, and that the controller holds an incomplete program.
    QString reachAfterRefusal;
    // Said after how far a transfer got when a frame (or run) was in flight.
    QString inFlight;
    // Instead of transferBrokenOff when the frame in flight was the last (%1 done, %2 total): the
    // controller may hold the whole program, or not.
    QString brokenOffAtLast;
};

// text (%1 done, %2 total) with the reach's numbers, and inFlight after it where the reach had
// a frame or a run on its way; atLast, where given, instead of both when that was the last one.
QString reachText(const QString& text, const TransferReach& reach, const QString& inFlight,
                  const QString& atLast = QString());

// The text of the cause. A line lost with a reach given is a transfer that broke off; a speed
// refused names the speed when one is given, and how far the transfer got when reach is.
QString linkFailureText(LinkFailure cause, const LinkFailureTexts& texts,
                        const std::optional<TransferReach>& reach = std::nullopt, const QString& speed = QString());

// Why the last exchange with a controller failed, as the part that saw it happen knows it.
struct ExchangeFailure {
    LinkFailure cause = LinkFailure::NoAnswer;
    std::optional<TransferReach> reach; // where the part that failed knew how far a transfer got
    bool told = false;                  // the user has been shown it
};

// The one record, program-wide, of why the last exchange failed. The Modbus master and the loader
// core write it as a request or a phase ends (a success, or a failure that is none of these
// causes, clears it), so a command reads the cause here rather than keeping one of its own; and a
// command that has told the user marks it, so no later step of the same command tells it again.
namespace exchange {
void failed(LinkFailure cause, const std::optional<TransferReach>& reach = std::nullopt);
void clear();
std::optional<ExchangeFailure> lastFailure();
// Whether the last exchange failed by that cause.
bool failedBy(LinkFailure cause);
void markTold();
} // namespace exchange

// What the command under way has written to the controller, as the Modbus master saw each write
// request go out and end: every failure text of a command that writes is chosen from it, so none
// says that nothing changed once a write went out, nor counts more than was acknowledged.
struct CommandWrites {
    int sent = 0;         // write requests that went to the line, broadcasts and resends included
    int acknowledged = 0; // registers whose write the controller acknowledged
    // Registers of writes that went out and got no valid answer, broadcasts included (no
    // controller answers those): the controller may hold them.
    int unconfirmed = 0;
    int refused = 0; // registers of writes the controller refused: it holds none of them
    int broadcast = 0; // of the unconfirmed, those broadcast: no answer was ever due for them
    int answers = 0;   // requests of any kind a controller answered, its refusals included
    QByteArray lastUnconfirmed; // the request of the last unconfirmed write, to tell its resend
};

// How a write request that went out ended.
enum class WriteEnd { Acknowledged, Broadcast, Refused, Unanswered };

namespace commandwrites {
// The master's account of one write request of registers that went out.
void ended(const QByteArray& request, int registers, WriteEnd end);
CommandWrites current();
// A controller answered a request of the command (a read, a write, or with a refusal).
void answered();
// Forgets the writes of an earlier command.
void clear();
} // namespace commandwrites

// One command's scope: the outermost starts a fresh record of writes and of the last exchange's
// failure; a nested one (a step of a command that is itself a command) joins it.
class CommandScope {
public:
    CommandScope();
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};

} // namespace comm
