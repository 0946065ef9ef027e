#pragma once
// The ladder sheet window: its toolbar, the grid of cell pictures and labels that the page
// writers fill, and the scroll bar whose value is the first sheet row shown. The editing of the
// sheet comes with the editor; until then the toolbar's buttons are present but disabled.
#include "platform/forms/form.h"
#include "platform/imagelist/imagelist.h"
#include "render/sheetgrid.h"

#include <QWidget>
#include <cstdint>
#include <map>

class QAction;
class QScrollBar;
class QToolBar;

class FormSheet : public forms::Form<FormSheet> {
    Q_OBJECT
public:
    FormSheet();

    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Resize();
    void InizializzaMenus();
    // Places the grid's images and labels and builds the blank-cell picture "NEW_BLANK".
    void DispongoCaselle();
    // Shows the images of the visible page rows, hides images and labels of the others.
    void VisualizzoCaselle();
    // Redraws the visible page with the writer of the view and the system family.
    void WritePage();
    void WritePageNor();
    void WritePageVar();
    void WritePageNor_OldSys();
    void WritePageVar_OldSys();
    // The cursor mark on a dark background: on the cell index, off the cell HighlightedCellIndex.
    void EvidenziaCasella(int16_t index);
    void PageScrol_Change();
    // The sheet grew by addedRows rows: the scroll bar reaches them.
    void PageScrolMaxRaised(int addedRows);

    // Brightness of a colour: the rounded average of its red, green and blue parts.
    static int32_t MediaRGB(int32_t color);
    // The display text of the parameters of the cell at a sheet row and column.
    static QString CreaStringa(int32_t row, int16_t col);

    // The grid's image and label of index page row × 18 + column (or 1000, the drag image).
    render::GridImage& Casella(int index) { return Grid->Casella(index); }
    render::GridLabel& CasellaText(int index) { return Grid->CasellaText(index); }

    // The sheet toolbar's buttons by key ("vcc", "na", ..., "F13", "F14", "F15").
    QAction* ToolbarButton(const QString& key) const;

    bool ChiaroScuro = true;
    bool NtFs = true;
    bool PageRefresh = false;
    int16_t ReadIndex = 0;
    int16_t WriteIndex = 0;
    bool EmptyBuffer = true;
    bool GridReady = false;
    int32_t GridTop = 0; // twips

    // Place and size inside the main window, in twips.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    QToolBar* ToolbarSheet = nullptr;
    QScrollBar* PageScrol = nullptr;
    render::SheetGrid* Grid = nullptr;

    // Element pictures for a light background, a dark one, and the Windows 9x writers.
    imagelist::ImageList ImageListSheetWhite{QStringLiteral("ImageListSheetWhite")};
    imagelist::ImageList ImageListNeg{QStringLiteral("ImageListNeg")};
    imagelist::ImageList ImageListSheet{QStringLiteral("ImageListSheet")};
    // The clean picture of the cell that carries the cursor mark on a dark background.
    imagelist::Picture MemPicture;
    // The blank cell in the sheet background colour, kept in a list as "NEW_BLANK".
    imagelist::Picture PictureSfondo;

signals:
    // The window's place or size changed; the main window moves its frame.
    void placeChanged();

private:
    void DispongoScrollBar();
    // The inner height in twips of the main window's client area the window lives in; without
    // one, the height of 28 rows.
    int32_t mainScaleHeight() const;
    int cellPixels() const;
    double twipsPerPixel() const;
    // The writers' list of element pictures for the background (NT family).
    const imagelist::ImageList& backgroundList() const;

    std::map<QString, QAction*> buttons_;
    // The picture the last cursor mark put into its cell.
    imagelist::Picture markedPicture_;
};
