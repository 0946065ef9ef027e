#pragma once
// The online monitor's hidden window, as far as the main window and the sheet window need it
// now: monitoring lasts as long as the window is loaded (the monitor itself comes later), and
// two public values that outlive the window because others write them outside monitoring.
#include "editor/sheet_monitor.h"
#include "platform/forms/form.h"

#include <QWidget>
#include <cstdint>

// The monitor's public values.
struct FormDebugValues {
    // True outside monitoring; the variable window shrinks itself while it is false.
    bool PrecFormNDescr = true;
    // The first sheet row shown, written by the sheet window at every scroll.
    int32_t ValoreScroll = 0;
};

class FormDebug : public forms::Form<FormDebug> {
    Q_OBJECT
public:
    FormDebug();

    static FormDebugValues& values();

    // What the sheet window tells the monitor; the main window installs it into the sheet window.
    static editor::SheetMonitor& sheetListener();
};
