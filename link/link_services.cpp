#include "link/link_services.h"

#include "core/state.h"
#include "link/detection_rules.h"
#include "link/link_ui.h"

#include "platform/vb/programstate.h"

namespace plclink {

DetectionResult& detection()
{
    return vb::programWide<DetectionResult>();
}

namespace {
// The port, mode and address asked at by the detection are still those of every request.
bool stillAddressed()
{
    const DetectionResult& d = detection();
    if (!d.Held)
        return false;
    const core::Settings& settings = core::settings();
    if (settings.ComPortNumber != d.HeldPort || settings.MultiPlcMode != d.HeldMultiPlcMode)
        return false;
    // A text typed or chosen since is another address, whether or not it was confirmed.
    return !settings.MultiPlcMode || linkUi().addressListText() == d.HeldAddressText;
}
} // namespace

std::optional<int16_t> heldSlave()
{
    const DetectionResult& d = detection();
    if (!stillAddressed() || !d.DeviceDetected || d.DetectedModel.isEmpty())
        return std::nullopt;
    // A change of the project's type leaves the controller found for the old one unheld too.
    if (core::project().IdPlc == 0 || d.AnsweredIdPlc != core::project().IdPlc)
        return std::nullopt;
    return d.SlAdd;
}

bool otherModelAddressed()
{
    return stillAddressed() && detection().AnsweredIdPlc != core::project().IdPlc;
}

void releaseHeldController()
{
    DetectionResult& d = detection();
    d.Held = false;
    d.HeldAddressText.clear();
    d.AnsweredIdPlc = 0;
}

void holdDetectedController()
{
    DetectionResult& d = detection();
    const core::Settings& settings = core::settings();
    d.Held = true;
    d.HeldPort = settings.ComPortNumber;
    d.HeldMultiPlcMode = settings.MultiPlcMode;
    d.HeldAddressText = d.HeldMultiPlcMode ? linkUi().addressListText() : QString();
    d.AnsweredIdPlc = d.DeviceIdPlc;
}

bool recordIdentifierRead(int16_t deviceIdRegister)
{
    const int16_t id = modelOfIdentifier(deviceIdRegister);
    if (core::project().IdPlc != 0 && id == core::project().IdPlc)
        return true;
    DetectionResult& d = detection();
    if (d.Held)
        d.AnsweredIdPlc = id;
    return false;
}

bool IdentifierWatch::due()
{
    const bool now = count_ == 0;
    count_ = (count_ + 1) % qMax(every_, 1);
    return now;
}

} // namespace plclink
