/*
 * One program-wide map from COM port number to owner address, behind one mutex: a PortClaim adds
 * its entry when built and erases it on destruction only if the entry is still its own; holder()
 * reads the map.
 */
#include "platform/comm/portwait.h"

#include "platform/vb/programstate.h"

#include <map>
#include <mutex>

namespace comm {
namespace {

struct PortClaims {
    std::map<int, const void*> owners;
};

std::mutex& claimsMutex()
{
    static std::mutex m;
    return m;
}

std::map<int, const void*>& owners()
{
    return vb::programWide<PortClaims>(vb::ResetStage::Platform).owners;
}

} // namespace

PortClaim::PortClaim(int commPort, const void* owner)
    : commPort_(commPort)
    , owner_(owner)
{
    std::lock_guard lock(claimsMutex());
    // emplace never replaces an entry, so a second claim on a held number fails, even from the
    // same owner.
    held_ = owners().emplace(commPort, owner).second;
}

PortClaim::~PortClaim()
{
    if (!held_)
        return;
    std::lock_guard lock(claimsMutex());
    // A program reset may have dropped the claim, and the number may be someone else's now.
    const auto it = owners().find(commPort_);
    if (it != owners().end() && it->second == owner_)
        owners().erase(it);
}

const void* PortClaim::holder(int commPort)
{
    std::lock_guard lock(claimsMutex());
    const auto it = owners().find(commPort);
    return it == owners().end() ? nullptr : it->second;
}

} // namespace comm
