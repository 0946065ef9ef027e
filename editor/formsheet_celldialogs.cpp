// The contact and coil dialogs opened from the sheet.
#include "editor/formsheet.h"
#include "editor/forminseriscibobine.h"
#include "editor/forminseriscicontatti.h"

void FormSheet::showContactDialog() { FormInserisciContatti::ShowModal(this); }
void FormSheet::showCoilDialog() { FormInserisciBobine::ShowModal(this); }
