#pragma once
// The print window: never shown, it holds the page canvas, the scratch label and the print
// pictures, and the printer page writers that draw ladder rows under a page's header. Loading it
// runs the whole print job: the print-settings dialog, the summary page, the ladder pages and
// the variable tables, one document on the program's printer.
#include "core/vartable.h"
#include "platform/forms/form.h"
#include "render/pagewriter.h"
#include "render/printcanvas.h"
#include "render/printpictures.h"

#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

namespace render { class PrintDocument; }

class FormStampa : public forms::Form<FormStampa> {
public:
    FormStampa();

    // The print job, from the print-settings dialog to the end of the document.
    void Form_Load() override;
    // The canvas sized to the page.
    void InizializzaFormStampa();
    // Clears the canvas and draws the title, the frame lines, the date and the page number;
    // leaves the body font and colour set.
    void WritePageHeader(int16_t page);
    // One ladder page: its header, then the rows by code or by symbolic name.
    void WritePrintPage(int16_t PrimaRiga, int16_t NumeroRighe, int16_t PrintPage);

    // Sets SectionEnd, the row before the next separator from `first` on (or the sheet's last
    // row), and returns the section's last row holding an element (`first` when none).
    int16_t LastUsedRowOfSection(int16_t first);
    // The sheet rows of one compressed page from `first`: a run of empty rows counts one line,
    // and the row whose line would be the RowsPerPage-th opens the next page.
    int16_t CompressedPageSpan(int16_t first) const;
    // The ladder pages as (first row, row count) in print order, compressed or by section.
    std::vector<std::pair<int16_t, int16_t>> LadderPages();

    // The first page: its header and the controller summary from PosizioneY down.
    void PaginaRiepilogoPLC(int16_t PosizioneY, int16_t PrintPage);
    // The chosen variable tables from the top of page PrintPage on, handing full pages to the
    // printer; the last page stays on the canvas.
    void CreaPaginaRiepilogo(int16_t PrintPage);
    // The label bold and the value not bold, both trimmed, in the canvas font and colour.
    void PrintLabelValue(int32_t y, int32_t labelX, int32_t valueX, const QString& label, const QString& value);
    // The table of one filter key in pieces of at most 48 variables; returns y below the last.
    int32_t PrintVariableTable(const QString& key, int32_t y, int32_t x);
    // The piece in GrigliaDati under its title line, on a new page when it does not fit below y;
    // returns y below it.
    int32_t PrintTableGrid(int32_t y, int32_t x, const QString& title);
    // A table's rows cut into its printed pieces of at most pieceRows variables; an empty piece
    // prints as one empty row.
    static std::vector<std::vector<Modulo_SchedaVar::VarRow>> TablePieces(const std::vector<Modulo_SchedaVar::VarRow>& rows,
                                                                          int pieceRows = 48);
    // The variables of a piece: 48, or fewer when a page of this PrintPageHeight would not hold
    // them, their table drawn at `scale`, between its header and its footer.
    static int TablePieceRows(int32_t pageHeight, double scale = 1.0);

    // The table piece being printed, its heading not included.
    std::vector<Modulo_SchedaVar::VarRow> GrigliaDati;

    int16_t PrintPageNumber = 0;
    int16_t RowsPerPage = 0;
    // What the ladder rows and the table grids are drawn at so that they fit the page's width:
    // 1 on a paper wide enough.
    double LadderScale = 1.0;
    double TableScale = 1.0;
    int16_t SectionStart = 0;
    int16_t SectionEnd = 0;
    int16_t SectionLastRow = 0;

    render::PrintPictureList ImageList;
    render::PageCanvas Picture1{ImageList};
    render::PrintLabel lblString{Picture1};

    // Top of the first ladder row of a page, in twips.
    int32_t PageBodyTop = 0;
    // The first sheet row after the rows the last writer handled.
    int16_t NextPrintRow = 0;

    // The sheet rows PrimaRiga to PrimaRiga + NumeroRighe - 1 under the page header, by
    // instruction code and by symbolic name. With compressed printing a run of empty rows
    // prints as its first row.
    void WritePage(int16_t PrimaRiga, int16_t NumeroRighe);
    void WritePageVar(int16_t PrimaRiga, int16_t NumeroRighe);

    // All 18 cells of the row are empty and have no comment.
    static bool IsEmptyRow(int32_t row);

    // The writers draw on Picture1; a test records them on a canvas of its own (nullptr:
    // Picture1 again). The scratch label measures on the same canvas.
    void drawOnForTests(render::PrintCanvas* canvas);

private:
    render::PrintCanvas& canvas();
    // Runs the job after the dialog; the errors reach Form_Load.
    void printDocument();
    // The page on the canvas to the printer, and a new page started.
    void handOver();
    void writeRows(int16_t first, int16_t count, render::View view);
    void writeRow(int32_t row, int32_t top, render::View view, int32_t runningColor);
    // The scales of the ladder and the tables on this page's width; false when a part to be
    // printed would have to shrink below legible text.
    bool fitPageWidth();
    // The refusal of a paper too narrow: its name and size, and the width a legible printout needs.
    QString paperTooNarrowText() const;
    // The message of a job whose PDF file was not written, naming the file.
    QString notPrintedText() const;
    // After a failed job: the status bar says the file was not written, or nothing for a printer.
    void noteNotPrinted();

    // Twips: the narrowest page on which the parts to be printed stay legible.
    double neededWidth_ = 0.0;
    render::PrintCanvas* testCanvas_ = nullptr;
    render::PrintDocument* document_ = nullptr;
    // The PDF file the job goes to, "" for a printer; true while it is being written.
    QString target_;
    bool writingFile_ = false;
};
