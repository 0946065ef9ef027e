#pragma once
// What the project commands, the project reader and the model selection ask of the windows:
// the main window, the sheet window, the project tree, the variable window, the data-table
// window and the model dialog. The main window installs its implementation when it loads.
// Every member this class answers itself is reported as a missing installation
// (vb::reportMissingInterface) and answered with a neutral value: so is every call while none is
// installed, and every call a test's fake did not expect.
#include <QString>

namespace ModuloFS {
class ReplacedFiles;
}

namespace core {

class ProjectUi {
public:
    virtual ~ProjectUi() = default;
    virtual void setStatusText(const QString& text);   // main status bar, panel 1
    virtual void setCaption(const QString& caption);   // main window caption
    virtual void setBusyPointer(bool busy);            // hourglass while true
    virtual void redrawPage();                         // the sheet window redraws its visible page
    virtual void scrollToFirstRow();                   // the sheet shows row 0 (and redraws)
    virtual void resetUndo();                          // empty undo ring, "Undo" button disabled
    virtual void rebuildProjectTree();
    virtual void unloadVariableWindow();
    virtual void releaseSymbolView();                  // sheet button "F13" up, names shown by code
    // The sheet window's mouse pointer: the arrow with a question mark (pointer 14) while a
    // press on the sheet is awaited, else its default.
    virtual void setSheetQueryPointer(bool awaitingPress);
    // The sheet grew by addedRows rows: the sheet window's scroll bar reaches them.
    virtual void sheetRowsAdded(int addedRows);

    // The data-table window: whether it polls the controller, its off-line switch, and the file
    // name (FileInc, no folder) of the user-data database it shows ("" when none).
    virtual bool dataTableOnline() const;
    virtual void setDataTableOffLine();
    virtual QString userDatabaseName() const;
    // The controller model dialog, shown modally (ChosenPlcType "" afterwards: cancelled) or
    // loaded hidden to apply the project's model and protocols (SilentPlcSetup set by the caller).
    // changedFiles (null: none) learns each database its OK changes before it changes it, so a
    // command that fails afterwards can put them back.
    virtual void showModelDialog(ModuloFS::ReplacedFiles* changedFiles);
    virtual void applyModelSilently();
    // The user's New command, which an action needing a chosen model runs first.
    virtual void runNewProjectCommand();
};

ProjectUi& projectUi();
void setProjectUi(ProjectUi* ui); // nullptr: none

} // namespace core
