#pragma once
// The growth of the sheet reaches the real window's scroll bar through the project's window link.
#include "core/project_ui.h"
#include "editor/formsheet.h"

namespace editortest {

class WindowRows : public core::ProjectUi {
public:
    void sheetRowsAdded(int addedRows) override { FormSheet::Load().PageScrolMaxRaised(addedRows); }
};

} // namespace editortest
