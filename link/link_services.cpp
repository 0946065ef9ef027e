#include "link/link_services.h"

#include "link/formloadh8s2134a.h"
#include "link/formloadh8s2134af_1ad.h"
#include "platform/vb/programstate.h"

namespace plclink {
namespace {
// Until device detection is built: nothing is detected.
class OwnServices : public LinkServices {
public:
    void detectDevice() override {}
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

} // namespace plclink
