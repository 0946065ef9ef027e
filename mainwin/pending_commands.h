#pragma once
// The menu commands whose work comes with other parts of the program: the memory backup
// window. Its item stays disabled until that part takes it over; meanwhile the main window hands
// each call here, where tests record it.
#include <QString>

namespace mainwin {

class PendingCommands {
public:
    virtual ~PendingCommands() = default;
    // handler: the main window's procedure ("DataSave_Click"); argument: what it hands
    // on (the memory backup window's caption), else empty.
    virtual void run(const QString& handler, const QString& argument);
};

PendingCommands& pendingCommands();
void setPendingCommands(PendingCommands* commands); // nullptr: none of them exists yet

} // namespace mainwin
