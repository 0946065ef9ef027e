#pragma once
// The print window: never shown, it holds the page canvas, the scratch label and the print
// pictures, and the printer page writers that draw ladder rows under a page's header.
#include "platform/forms/form.h"
#include "render/pagewriter.h"
#include "render/printcanvas.h"
#include "render/printpictures.h"

#include <QWidget>
#include <cstdint>

class FormStampa : public forms::Form<FormStampa> {
public:
    FormStampa();

    render::PrintPictureList ImageList;
    render::PageCanvas Picture1{ImageList};
    render::PrintLabel lblString{Picture1};

    // Top of the first ladder row of a page, in twips.
    int16_t PageBodyTop = 0;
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
    void writeRows(int16_t first, int16_t count, render::View view);
    void writeRow(int32_t row, int16_t top, render::View view, int32_t runningColor);

    render::PrintCanvas* testCanvas_ = nullptr;
};
