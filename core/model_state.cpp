#include "core/model_state.h"

#include "core/texts.h"
#include "platform/dao/dao.h"
#include "platform/vb/programstate.h"

namespace core {
namespace {
void reset(ModelState& m)
{
    // Recordsets go before the database they belong to.
    m.ParamRecordset.reset();
    Variabili_A::SetLingueRecordset(nullptr);
    m.VarDatabase.reset();
    m = ModelState{};
}
} // namespace

ModelState& model()
{
    static ModelState* const instance = [] {
        static ModelState m;
        vb::joinReset(vb::ResetStage::State, [] { reset(m); });
        return &m;
    }();
    return *instance;
}

} // namespace core
