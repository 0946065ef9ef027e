#include "platform/comm/portwait.h"

#include <map>
#include <mutex>

namespace comm {
namespace {

struct Claims {
    std::mutex mutex;
    std::map<int, const void*> owners;
};

Claims& claims()
{
    static Claims c;
    return c;
}

} // namespace

PortClaim::PortClaim(int commPort, const void* owner)
    : commPort_(commPort)
{
    Claims& c = claims();
    std::lock_guard lock(c.mutex);
    held_ = c.owners.emplace(commPort, owner).second;
}

PortClaim::~PortClaim()
{
    if (!held_)
        return;
    Claims& c = claims();
    std::lock_guard lock(c.mutex);
    c.owners.erase(commPort_);
}

const void* PortClaim::holder(int commPort)
{
    Claims& c = claims();
    std::lock_guard lock(c.mutex);
    const auto it = c.owners.find(commPort);
    return it == c.owners.end() ? nullptr : it->second;
}

} // namespace comm
