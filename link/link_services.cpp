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

std::optional<int16_t> heldSlave()
{
    const DetectionResult& d = detection();
    if (!d.Held || !d.DeviceDetected || d.DetectedModel.isEmpty())
        return std::nullopt;
    const bool multi = core::settings().MultiPlcMode;
    if (multi != d.HeldMultiPlcMode)
        return std::nullopt;
    // A text typed or chosen since is another address, whether or not it was confirmed.
    if (multi && linkUi().addressListText() != d.HeldAddressText)
        return std::nullopt;
    return d.SlAdd;
}

void releaseHeldController()
{
    DetectionResult& d = detection();
    d.Held = false;
    d.HeldAddressText.clear();
}

void holdDetectedController()
{
    DetectionResult& d = detection();
    d.Held = true;
    d.HeldMultiPlcMode = core::settings().MultiPlcMode;
    d.HeldAddressText = d.HeldMultiPlcMode ? linkUi().addressListText() : QString();
}

bool isHeldModel(int16_t deviceIdRegister)
{
    const int16_t id = runsBootSoftware(deviceIdRegister) ? bootSoftwareId(deviceIdRegister) : deviceIdRegister;
    return id == detection().DeviceIdPlc;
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
