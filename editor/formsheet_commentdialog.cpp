// The comment dialog opened from the sheet.
#include "editor/formdescrizione.h"
#include "editor/formsheet.h"

void FormSheet::showCommentDialog(bool modeless)
{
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
