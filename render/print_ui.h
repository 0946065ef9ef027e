#pragma once
// What the print job asks of the windows: the main window's caption for the page title, and the
// variable window, whose rebuild and filter buttons the variable tables follow. The main window
// installs its implementation when it loads. Every member this class answers itself (so every
// call while none is installed) is reported as a missing installation.
#include <QString>

namespace render {

class PrintUi {
public:
    virtual ~PrintUi() = default;
    virtual QString mainWindowCaption() const;
    // The variable window's rebuild of the variable table, which runs only while
    // VariabileModificata is set.
    virtual void updateVariableTable();
    // The variable window hidden (loaded first when it is not) and its filter button `key` pressed.
    virtual void filterVariableWindow(const QString& key);
};

PrintUi& printUi();
void setPrintUi(PrintUi* ui); // nullptr: none

} // namespace render
