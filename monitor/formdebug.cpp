#include "monitor/formdebug.h"

#include <memory>

namespace {
std::unique_ptr<FormDebug>& holder()
{
    static std::unique_ptr<FormDebug> form;
    return form;
}
} // namespace

FormDebug& FormDebug::instance()
{
    if (!holder())
        holder() = std::make_unique<FormDebug>();
    return *holder();
}

void FormDebug::resetForTests()
{
    holder() = std::make_unique<FormDebug>();
}
