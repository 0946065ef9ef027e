#include "core/model_state.h"

#include "core/texts.h"
#include "platform/dao/dao.h"

namespace core {

ModelState& model()
{
    static ModelState m;
    return m;
}

void resetModelState()
{
    ModelState& m = model();
    // Recordsets go before the database they belong to.
    m.ParamRecordset.reset();
    Variabili_A::SetLingueRecordset(nullptr);
    m.VarDatabase.reset();
    m = ModelState{};
}

} // namespace core
