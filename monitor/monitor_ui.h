#pragma once
// What the monitor asks of the main window: the release of the toolbar's "Debug" button, which
// ends monitoring by unloading the monitor window, where the main program area starts, and the
// parts of the main window that monitoring locks. The main window installs its implementation.
// Every member this class answers itself (so every call while none is installed) is reported as
// a missing installation.
#include <QString>
#include <cstdint>

namespace monitor {

class MonitorUi {
public:
    virtual ~MonitorUi() = default;
    // Sets the "Debug" button up and runs the toolbar's handler for it.
    virtual void releaseDebugButton();
    // The first sheet row of the main program area; 0 when the project tree knows none.
    virtual int32_t mainAreaRow() const;
    // The main toolbar's buttons by key ("New", "Undo", ...).
    virtual bool mainButtonEnabled(const QString& key) const;
    virtual void setMainToolbarButtonEnabled(const QString& key, bool enabled);
    // The main window's top-level menus by name ("mnuFile", "MenuPorta", ...).
    virtual bool menuEnabled(const QString& name) const;
    virtual void setMenuEnabled(const QString& name, bool enabled);
    // The Modbus address list: a change there while the monitor holds the port would address a
    // controller no detection could ask.
    virtual bool addressListEnabled() const;
    virtual void setAddressListEnabled(bool enabled);
    // The data-table window as a whole, which polls the same port: false when it is not loaded,
    // and nothing is set then.
    virtual bool dataTablesEnabled() const;
    virtual void setDataTablesEnabled(bool enabled);
    // The variable window: whether it is loaded, its update button (which loads it), its
    // Enabled state, hiding and unloading it.
    virtual bool variableWindowLoaded() const;
    virtual void updateVariables();
    virtual void setVariableWindowEnabled(bool enabled);
    virtual void hideVariableWindow();
    virtual void unloadVariableWindow();
};

MonitorUi& monitorUi();
void setMonitorUi(MonitorUi* ui); // nullptr: none

} // namespace monitor
