#include "link/link_services.h"

#include "core/state.h"
#include "link/detection_rules.h"
#include "link/link_ui.h"

#include "link/formanalisidispositivo.h"
#include "link/formleggidatiplc.h"
#include "link/formloadh8s2134a.h"
#include "link/formloadh8s2134af_1ad.h"
#include "platform/vb/programstate.h"

namespace plclink {
namespace {
class OwnServices : public LinkServices {
public:
    // Every request runs a detection of its own, also within the second its window stays loaded.
    void detectDevice() override { FormAnalisiDispositivo::LoadAfresh(); }
    bool detectionRunning() const override { return FormAnalisiDispositivo::Running(); }
    bool loaderWindowOpen() const override
    {
        const FormLoadH8S2134A* loader = FormLoadH8S2134A::instance();
        const FormLoadH8S2134AF_1AD* panel = FormLoadH8S2134AF_1AD::instance();
        return (loader && loader->isOpen) || (panel && panel->isOpen);
    }
};
} // namespace

LinkServices& services()
{
    static OwnServices own;
    return vb::installedOr<LinkServices>(own);
}

void setServices(LinkServices* s)
{
    vb::installed<LinkServices>() = s;
}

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

int16_t modelOf(int16_t deviceIdRegister)
{
    return runsBootSoftware(deviceIdRegister) ? bootSoftwareId(deviceIdRegister) : deviceIdRegister;
}
} // namespace

std::optional<int16_t> heldSlave()
{
    const DetectionResult& d = detection();
    if (!stillAddressed() || !d.DeviceDetected || d.DetectedModel.isEmpty())
        return std::nullopt;
    // A change of the project's type leaves the controller found for the old one unheld too.
    if (core::project().IdPlc == 0 || d.HeldIdPlc != core::project().IdPlc)
        return std::nullopt;
    return d.SlAdd;
}

bool otherModelAddressed()
{
    return stillAddressed() && detection().HeldIdPlc != core::project().IdPlc;
}

void releaseHeldController()
{
    DetectionResult& d = detection();
    d.Held = false;
    d.HeldAddressText.clear();
    d.HeldIdPlc = 0;
}

void holdDetectedController()
{
    DetectionResult& d = detection();
    const core::Settings& settings = core::settings();
    d.Held = true;
    d.HeldPort = settings.ComPortNumber;
    d.HeldMultiPlcMode = settings.MultiPlcMode;
    d.HeldAddressText = d.HeldMultiPlcMode ? linkUi().addressListText() : QString();
    d.HeldIdPlc = d.DeviceIdPlc;
}

bool identifierIsProjectModel(int16_t deviceIdRegister)
{
    const int16_t id = modelOf(deviceIdRegister);
    if (core::project().IdPlc != 0 && id == core::project().IdPlc)
        return true;
    DetectionResult& d = detection();
    if (d.Held)
        d.HeldIdPlc = id;
    return false;
}

bool IdentifierWatch::due()
{
    const bool now = count_ == 0;
    count_ = (count_ + 1) % qMax(every_, 1);
    return now;
}

bool dataTablesEnabled()
{
    const FormLeggiDatiPLC* tables = FormLeggiDatiPLC::instance();
    return tables && tables->isEnabled();
}

void setDataTablesEnabled(bool enabled)
{
    if (FormLeggiDatiPLC* tables = FormLeggiDatiPLC::instance())
        tables->setWindowEnabled(enabled);
}

} // namespace plclink
