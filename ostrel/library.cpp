// Only in the shared library. Its hosts (Qt Designer, programs built from its forms) install no
// dialogs of ours, and the library's copy of the dialogs layer is its own: it shows Qt boxes.
#include "platform/dialogs/qtdialogs.h"

#include <memory>

namespace {

struct QtBoxes {
    QtBoxes() { dialogs::install(std::make_unique<dialogs::QtDialogs>()); }
};
const QtBoxes qtBoxes;

} // namespace
