#pragma once
// What the editor asks of the main window that links it: the main toolbar's "Debug" button,
// panel 1 of the status bar, the project tree, the menus the Windows 9x family cannot serve,
// and the variable window. The main window installs its implementation when it loads. Every
// member this class answers itself (so every call while none is installed) is reported as a
// missing installation.
#include <QString>
#include <cstdint>

namespace editor {

class MainLink {
public:
    virtual ~MainLink() = default;
    // The main toolbar's "Debug" button is down: the online monitor runs.
    virtual bool debugPressed() const;
    // Panel 1 of the main status bar.
    virtual void setStatusText(const QString& text);
    virtual void rebuildProjectTree();
    // The project tree window's Top in the main window, in twips.
    virtual int32_t projectTreeTop() const;
    // The background-colour command disabled, the active-lines option unchecked and disabled.
    virtual void disableWin9xMenus();

    // The variable window: whether it is loaded, its flag asking for a rebuild of the variable
    // table, the rebuild itself (it does nothing while the flag is clear), and showing the
    // window modeless.
    virtual bool variableWindowLoaded() const;
    virtual bool variablesChanged() const;
    virtual void setVariablesChanged(bool changed);
    virtual void updateVariables();
    virtual void showVariableWindow();
    // The main toolbar's "Undo" button.
    virtual void setUndoEnabled(bool enabled);
};

MainLink& mainLink();
void setMainLink(MainLink* link); // nullptr: none

} // namespace editor
