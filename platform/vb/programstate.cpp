/*
 * Keeps the reset functions that state joins with, one list per stage, and runs them stage by
 * stage in the enum's order, each stage in joining order. It also holds the handler that receives
 * reports of calls on uninstalled interfaces, with a warning as the default.
 */
#include "platform/vb/programstate.h"

#include <QtGlobal>
#include <array>
#include <vector>

namespace vb {
namespace {
using Resets = std::array<std::vector<std::function<void()>>, 3>;
Resets& resets()
{
    // Function-local statics are built at their first call, so state can join while other statics
    // are being initialised.
    static Resets r;
    return r;
}

std::function<void(const QString&)>& missingHandler()
{
    static std::function<void(const QString&)> h;
    return h;
}
} // namespace

void joinReset(ResetStage stage, std::function<void()> reset)
{
    resets()[size_t(stage)].push_back(std::move(reset));
}

void resetProgramState()
{
    // By index: a reset may make another piece of state join (its first use).
    for (auto& stage : resets())
        for (size_t i = 0; i < stage.size(); ++i)
            stage[i]();
}

void reportMissingInterface(const char* interfaceName, const char* member)
{
    const QString message = QStringLiteral("%1::%2 was called, but nothing installed %1")
                                .arg(QLatin1String(interfaceName), QLatin1String(member));
    // An empty handler means the default warning.
    if (missingHandler())
        missingHandler()(message);
    else
        qWarning("%s", qPrintable(message));
}

MissingInterfaceHandler setMissingInterfaceHandler(MissingInterfaceHandler handler)
{
    // The old handler is moved out before the new one takes its place, so the caller gets it back
    // whole.
    MissingInterfaceHandler previous = std::move(missingHandler());
    missingHandler() = std::move(handler);
    return previous;
}

} // namespace vb
