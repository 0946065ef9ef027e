// The comment dialog opened from the sheet.
#include "editor/formsheet.h"

// Until the dialog exists the cell stays as it is.
void FormSheet::showCommentDialog(bool) {}
