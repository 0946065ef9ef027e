#pragma once
// What the project commands and the project reader ask of the windows: the main window,
// the sheet window, the project tree and the variable window. The main window installs its
// implementation; without one every call does nothing (tests install a recording fake).
#include <QString>

namespace core {

class ProjectUi {
public:
    virtual ~ProjectUi() = default;
    virtual void setStatusText(const QString& text) {}   // main status bar, panel 1
    virtual void setCaption(const QString& caption) {}   // main window caption
    virtual void setBusyPointer(bool busy) {}            // hourglass while true
    virtual void redrawPage() {}                         // the sheet window redraws its visible page
    virtual void scrollToFirstRow() {}                   // the sheet shows row 0 (and redraws)
    virtual void resetUndo() {}                          // empty undo ring, "Undo" button disabled
    virtual void rebuildProjectTree() {}
    virtual void unloadVariableWindow() {}
    virtual void releaseSymbolView() {}                  // sheet button "F13" up, names shown by code
    virtual void markVariablesChanged() {}               // the variable table is rebuilt at its next use

    // The data-table window: whether it polls the controller, its off-line switch, and the file
    // name (FileInc, no folder) of the user-data database it shows ("" when none).
    virtual bool dataTableOnline() const { return false; }
    virtual void setDataTableOffLine() {}
    virtual QString userDatabaseName() const { return QString(); }
    // The controller model dialog, shown modally (ChosenPlcType "" afterwards: cancelled) or
    // loaded hidden to apply the project's model and protocols (SilentPlcSetup set by the caller).
    virtual void showModelDialog() {}
    virtual void applyModelSilently() {}
};

ProjectUi& projectUi();
void setProjectUi(ProjectUi* ui); // nullptr: back to the silent default

} // namespace core
