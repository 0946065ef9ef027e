#include "core/state.h"

#include "core/sheet.h"

namespace core {

Settings& settings()
{
    static Settings s;
    return s;
}

AppState& app()
{
    static AppState a;
    return a;
}

void resetState()
{
    settings() = Settings{};
    app() = AppState{};
    sheet() = Sheet{};
}

} // namespace core
