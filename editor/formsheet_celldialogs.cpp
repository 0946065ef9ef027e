// The contact and coil dialogs opened from the sheet.
#include "core/state.h"
#include "editor/formsheet.h"

// Until the dialogs exist the cell stays as it is; the flag goes as the dialog's unload would.
void FormSheet::showContactDialog() { core::sheetView().CellDialogOpen = false; }
void FormSheet::showCoilDialog() { core::sheetView().CellDialogOpen = false; }
