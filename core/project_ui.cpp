#include "core/project_ui.h"

namespace core {
namespace {
ProjectUi& silent()
{
    static ProjectUi ui;
    return ui;
}
ProjectUi*& installed()
{
    static ProjectUi* ui = nullptr;
    return ui;
}
} // namespace

ProjectUi& projectUi()
{
    return installed() ? *installed() : silent();
}

void setProjectUi(ProjectUi* ui)
{
    installed() = ui;
}

} // namespace core
