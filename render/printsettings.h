#pragma once
// The print settings: written by the print-settings dialog and the print job, read by the job
// and the printer page writers. One program-wide instance, back to its start values at reset.
#include <QString>
#include <array>
#include <cstdint>

namespace render {

struct PrintSettings {
    bool PrintCancelled = false;     // the dialog was closed with its cancel button
    bool PrintCompressed = false;    // the whole sheet as one run, a run of empty rows as one row
    bool PrintSkipEmptySubs = false; // sections without content are not printed
    bool PrintBlackText = false;     // texts of the page body in black instead of their colours
    int32_t PrintPageWidth = 0;      // twips
    int32_t PrintPageHeight = 0;     // twips, the printer's page height less 400
    // Options the dialog keeps at their opening values: pages always go to the printer, no page
    // is ever saved as a picture, the print window is never shown.
    bool PrintToPrinter = true;
    bool PrintSaveBmp = false;
    bool PrintShowForm = false;
    QString PrintFileStem = QStringLiteral("Test");
};

PrintSettings& printSettings();

// The colour of the page body's texts (24-bit RGB, red in the low byte): black when
// PrintBlackText is set, else blue.
int32_t bodyTextColor();

// One table per filter key of the variable window (Modulo_SchedaVar::FilterKeys), in that order.
constexpr int PrintTableCount = 13;

// The print-settings dialog's public switches. They outlive the dialog: the job reads them after
// it has unloaded the dialog.
struct PrintSwitches {
    bool AbilitaStampaSchema = false;
    bool AbilitaTabALL = false;
    bool AbilitaTabI = false;
    bool AbilitaTabQ = false;
    bool AbilitaTabM = false;
    bool AbilitaTabB = false;
    bool AbilitaTabT = false;
    bool AbilitaTabC = false;
    bool AbilitaTabV = false;
    bool AbilitaTabSM = false;
    bool AbilitaTabCOM = false;
    bool AbilitaTabPID = false;
    bool AbilitaTabEEPROM = false;
    bool AbilitaTabSPEC = false;

    // The table switch of index 0 ("ALL") to 12 ("SPEC").
    bool& table(int index);
    bool table(int index) const;
};

PrintSwitches& printSwitches();

} // namespace render
