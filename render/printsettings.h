#pragma once
// The print settings: written by the print-settings dialog and the print job, read by the job
// and the printer page writers. One program-wide instance, back to its start values at reset.
#include <cstdint>

namespace render {

struct PrintSettings {
    bool PrintCancelled = false;     // the dialog was closed with its cancel button
    bool PrintCompressed = false;    // the whole sheet as one run, a run of empty rows as one row
    bool PrintSkipEmptySubs = false; // sections without content are not printed
    bool PrintBlackText = false;     // texts of the page body in black instead of their colours
    int32_t PrintPageWidth = 0;      // twips
    int32_t PrintPageHeight = 0;     // twips, the printer's page height less 400
};

PrintSettings& printSettings();

} // namespace render
