#pragma once
// The main toolbar's "Print" and what the print job asks of the windows.
#include "render/print_ui.h"

namespace mainwin {

class PrintWindows : public render::PrintUi {
public:
    QString mainWindowCaption() const override;
    void updateVariableTable() override;
    void filterVariableWindow(const QString& key) override;
};

PrintWindows& printWindows();

// Loads the print window, whose load runs the whole print job, and unloads it.
void printProject();

} // namespace mainwin
