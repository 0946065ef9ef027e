#pragma once
// The toolbar and menu commands whose work comes with other parts of the program: send, RUN,
// STOP and the memory backup window. Their buttons and items stay disabled until those parts
// take them over; meanwhile the main window hands each call here, where tests record it.
#include <QString>

namespace mainwin {

class PendingCommands {
public:
    virtual ~PendingCommands() = default;
    // handler: the main window's procedure ("MenuInvia_Click", ...); argument: what it hands
    // on (the memory backup window's caption), else empty.
    virtual void run(const QString& handler, const QString& argument);
};

PendingCommands& pendingCommands();
void setPendingCommands(PendingCommands* commands); // nullptr: none of them exists yet

} // namespace mainwin
