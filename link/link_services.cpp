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

struct Installed {
    LinkServices* services = nullptr;
};
} // namespace

LinkServices& services()
{
    static OwnServices own;
    LinkServices* s = vb::programWide<Installed>().services;
    return s ? *s : own;
}

void setServices(LinkServices* s)
{
    vb::programWide<Installed>().services = s;
}

DetectionResult& detection()
{
    return vb::programWide<DetectionResult>();
}

} // namespace plclink
