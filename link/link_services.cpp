#include "link/link_services.h"

#include "platform/vb/programstate.h"

namespace plclink {
namespace {
// Until device detection and the loader windows are built: nothing is detected and no loader
// window is ever open.
class OwnServices : public LinkServices {
public:
    void detectDevice() override {}
    bool loaderWindowOpen() const override { return false; }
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
