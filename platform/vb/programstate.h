#pragma once
// Program-wide state and its one reset. Every piece of state that lives for the whole program
// (the state structs, the open catalogue and texts, the loaded windows, the test hooks of the
// platform layers) joins the reset with its own way back to the start values, so a test case
// starts from a fresh program whatever the cases before it left behind.
#include <QString>
#include <functional>

namespace vb {

// The reset runs stage by stage: windows go first, since closing them may still read the
// state; the platform layers' services last.
enum class ResetStage { Windows = 0, State = 1, Platform = 2 };

// Adds a reset; it runs at every resetProgramState() from then on.
void joinReset(ResetStage stage, std::function<void()> reset);

// Back to the start values of a new process.
void resetProgramState();

// The one instance of T, created at first use and set back to T{} by the reset. T is a type
// of its own (a struct named for what it holds), never a bare library type another piece of
// state could share.
template <class T>
T& programWide(ResetStage stage = ResetStage::State)
{
    static T* const instance = [stage] {
        static T value;
        joinReset(stage, [] { value = T{}; });
        return &value;
    }();
    return *instance;
}

// The object installed for the interface I (nullptr: none); the reset uninstalls it.
template <class I>
I*& installed()
{
    struct Slot {
        I* object = nullptr;
    };
    return programWide<Slot>(ResetStage::Platform).object;
}

// The installed object, or fallback while none is installed.
template <class I>
I& installedOr(I& fallback)
{
    I* object = installed<I>();
    return object ? *object : fallback;
}

// Core and the subsystems reach the windows through small interfaces the windows install.
// A call on an interface nobody installed is a wiring fault: it is reported here and answered
// with a neutral value. The programs log it; the test programs turn it into a failed test, so
// a test that forgets to install a fake does not pass silently.
void reportMissingInterface(const char* interfaceName, const char* member);
// Replaces what a report does (an empty function: the default, a warning on standard error);
// returns the handler it replaced.
using MissingInterfaceHandler = std::function<void(const QString& message)>;
MissingInterfaceHandler setMissingInterfaceHandler(MissingInterfaceHandler handler);

} // namespace vb
