#include "link/commonsmrx.h"

#include "platform/comm/portwait.h"
#include "platform/vb/programstate.h"

#include <memory>
#include <vector>

namespace plclink {
namespace {

struct CommonSmrxWindow {
    std::unique_ptr<smrx::SMRX> master;
    // Unloaded masters whose request was in flight when they were unloaded.
    std::vector<std::unique_ptr<smrx::SMRX>> retired;
};

CommonSmrxWindow& window()
{
    return vb::programWide<CommonSmrxWindow>(vb::ResetStage::Windows);
}

// A request in flight holds its port number's claim until it returns.
void dropFinished(CommonSmrxWindow& w)
{
    std::erase_if(w.retired, [](const std::unique_ptr<smrx::SMRX>& m) { return comm::PortClaim::holder(m->CommPort()) == nullptr; });
}

} // namespace

smrx::SMRX& CommonSMRX()
{
    CommonSmrxWindow& w = window();
    dropFinished(w);
    if (!w.master)
        w.master = std::make_unique<smrx::SMRX>();
    return *w.master;
}

bool CommonSMRXLoaded()
{
    return window().master != nullptr;
}

void UnloadCommonSMRX()
{
    CommonSmrxWindow& w = window();
    dropFinished(w);
    if (!w.master)
        return;
    std::unique_ptr<smrx::SMRX> master = std::move(w.master);
    master->setPortOpen(false);
    if (comm::PortClaim::holder(master->CommPort()) != nullptr) {
        master->abortFlag().set();
        w.retired.push_back(std::move(master));
    }
}

} // namespace plclink
