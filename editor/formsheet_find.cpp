// The find window opened from the sheet.
#include "editor/formfinde.h"
#include "editor/formsheet.h"

void FormSheet::showFind()
{
    FormFindE::Show();
}
