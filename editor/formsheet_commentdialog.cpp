// The comment dialog opened from the sheet.
#include "editor/formdescrizione.h"
#include "editor/formsheet.h"

void FormSheet::showCommentDialog(bool modeless)
{
    // A modeless dialog still open on another cell goes without a change: the dialog now opened
    // shows and writes the cell just chosen, never the one before.
    FormDescrizione::Unload(forms::vbFormCode);
    if (!modeless) {
        FormDescrizione::ShowModal(window());
        return;
    }
    FormDescrizione& dialog = FormDescrizione::Load();
    // Owned by the main window, so that it stays above it while the user works in the sheet.
    if (dialog.parentWidget() != window())
        dialog.setParent(window(), dialog.windowFlags());
    FormDescrizione::Show();
}
