#pragma once
// How the simulator is told what to do: its fault options, which the command line and the
// `fault` command of standard input share, the commands of standard input, and its log as text.
#include "tools/ctlsim/simulator.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <vector>

namespace ctlsim {

struct FaultOption {
    const char* name;        // --name on the command line, "fault name" on standard input
    const char* valueName;   // nullptr: a switch, on when given
    const char* description;
};

// Every fault, in the order the help lists them.
const std::vector<FaultOption>& faultOptions();

// Sets one fault as its option gives it (a switch takes "", "1" or "0"). False with a message
// that names what the value should be.
bool applyFaultOption(Faults& faults, const QString& name, const QString& value, QString* error);

// One line of the log, its time in milliseconds from origin.
QString formatLogEntry(const LogEntry& entry, std::chrono::steady_clock::time_point origin);

// Runs one line of standard input and returns what it prints, a string a line; sets quit on
// "quit". Lines it does not understand answer "error: ...".
QStringList runCommand(Simulator& sim, const QString& line, bool* quit);

} // namespace ctlsim
