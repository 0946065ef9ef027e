// The link's own answers to what the main window and the project tree ask of it: the detection
// and loader windows. Apart from the gate (link_services.cpp), which knows no window.
#include "link/formanalisidispositivo.h"
#include "link/formloadh8s2134a.h"
#include "link/formloadh8s2134af_1ad.h"
#include "link/link_services.h"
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

} // namespace plclink
