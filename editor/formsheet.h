#pragma once
// The ladder sheet window: its toolbar, the grid of cell pictures and labels that the page
// writers fill, and the scroll bar whose value is the first sheet row shown. The cursor, the
// keys, the toolbar and the label events are decided in editor/sheet_cursor and
// editor/sheet_input; the handlers here forward to them and answer what they ask of the window.
#include "editor/clipboards.h"
#include "editor/dragdrop.h"
#include "editor/mouse_edit.h"
#include "editor/sheet_window.h"
#include "editor/undo_ring.h"
#include "platform/forms/form.h"
#include "platform/imagelist/imagelist.h"
#include "render/sheetgrid.h"

#include <QWidget>
#include <cstdint>
#include <map>

class QAction;
class QScrollBar;
class QToolBar;

namespace vb {
class Error;
}

class FormSheet : public forms::Form<FormSheet>, public editor::SheetWindow {
    Q_OBJECT
public:
    FormSheet();

    void Form_Initialize() override;
    void Form_Load() override;
    // Asks before a modified sheet goes; the window never closes in normal use.
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;
    void Form_Resize();
    void InizializzaMenus();
    // Makes the grid's controls and starts with a page of 28 rows.
    void CaricoCaselle();
    // Places the grid's images and labels and builds the blank-cell picture "NEW_BLANK".
    void DispongoCaselle();
    // Builds PictureSfondo in the sheet background colour and keeps it as "NEW_BLANK" in the
    // picture list of the light or dark state (ChiaroScuro).
    void PutBlankPicture();
    // The window's and the grid's background (24-bit RGB).
    void setBackColor(int32_t color);
    // Shows the images of the visible page rows, hides images and labels of the others.
    void VisualizzoCaselle();
    // Redraws the visible page with the writer of the view and the system family.
    void WritePage() override;
    void WritePageNor();
    void WritePageVar();
    void WritePageNor_OldSys();
    void WritePageVar_OldSys();
    // The cursor mark on a dark background: on the cell index, off the cell HighlightedCellIndex.
    void EvidenziaCasella(int16_t index);
    void PageScrol_Change();
    // The sheet grew by addedRows rows: the scroll bar reaches them.
    void PageScrolMaxRaised(int addedRows);

    // The cursor.
    void SelezionaCasella_Click(int16_t Index);
    void MostraCursore();
    void CursoreDestra();
    void CursoreSinistra();
    void CursoreSu();
    void CursoreGiu();

    // Keys (the window sees them before the control with the focus) and the sheet toolbar.
    void Form_KeyDown(int16_t& KeyCode, int16_t Shift);
    void ToolbarSheet_ButtonClick(const QString& key);
    void ToolbarSheet_MouseMove();
    void IncrSheetSize();
    // Applies a font to the labels of the visible rows and hides them till the next redraw.
    void CambiaFont(const QString& SelectedFont, int16_t SelectedSize, bool SelectedBold, bool SelectedItalic,
                    bool SelectedStrike, bool SelectedUnderline) override;

    // Events of the cell pictures and labels.
    void Casella_Click(int16_t Index);
    void Casella_DblClick(int16_t Index) override;
    void Casella_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y) override;
    void Casella_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y) override;
    void Casella_MouseUp(int16_t Index, int16_t Button, int16_t Shift, float X, float Y) override;
    void StartErase();
    // Drag and drop of an element along its row.
    void DragCell();
    void OverCell(int16_t previousRow, int16_t previousCol);
    void DropCell();
    void CrossCell(int16_t X);
    void CasellaText_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void CasellaText_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    void CasellaText_DblClick(int16_t Index);

    // The element dialogs a double click opens on the cell SelRow, SelCol. Each returns when the
    // dialog is closed (the modeless comment dialog at once).
    void showCommentDialog(bool modeless);
    void showContactDialog();
    void showCoilDialog();
    // The find window, modeless; loaded at the first call.
    void showFind() override;

    // The cell primitives at the cursor.
    void F1Vcc() override;
    void F2ContattoNA() override;
    void F3ContattoNC() override;
    void F4Orizzontale() override;
    void F5Verticale() override;
    void F6Bobina() override;
    void CancellaCasella() override;
    // Undo.
    void GetStillPage(int16_t numRighe, int16_t numColonne, int32_t inizio) override;
    void keepStillPage(editor::StillPage&& page) override;
    void UnFa() override;
    void ResetUndo();
    int16_t WriteIndex() const { return Undo.WriteIndex(); }
    int16_t ReadIndex() const { return Undo.ReadIndex(); }
    bool EmptyBuffer() const { return Undo.EmptyBuffer(); }
    // The rung block moves and the clipboards.
    void InsertButton() override;
    void DeleteButton() override;
    void F9Taglia() override;
    void F10Copia() override;
    void F11Incolla() override;
    void CopiaCasella(int32_t row, int32_t col) { Clip.CopiaCasella(row, col); }
    void TagliaCasella(int32_t row, int32_t col) { Clip.TagliaCasella(*this, row, col); }
    void IncollaCasella(int32_t row, int32_t col) { Clip.IncollaCasella(*this, row, col); }
    void CopiaBlocco(int32_t first, int32_t last) override;
    void CancellaBlocco(int32_t first, int32_t last) override;
    void IncollaBlocco(int32_t first) { Clip.IncollaBlocco(*this, first); }

    // editor::SheetWindow
    int32_t firstRow() const override;
    int32_t firstRowMax() const override;
    void setFirstRow(int32_t row) override;
    void setScrollEnabled(bool enabled) override;
    void focusScrollBar() override;
    void highlight(int16_t index) override;
    bool ntFamily() const override { return NtFs; }
    void setMousePointer(int16_t style) override;
    bool buttonPressed(const QString& key) const override;
    void setCellPicture(int16_t index, const QString& key, bool composite) override;
    void showCellLabel(int16_t index, const QString& caption, int32_t leftOffset) override;
    void hideCellLabel(int16_t index, bool clearCaption) override;
    bool lightBackground() const override { return ChiaroScuro; }
    void setMouseIcon(const QString& image) override;
    void setMemPicture(const QString& key) override;
    void takeDragPicture(int16_t index) override;
    void showDragImage(int16_t index) override;
    void hideDragImage() override;
    void openCommentDialog(bool modeless) override { showCommentDialog(modeless); }
    void openContactDialog() override { showContactDialog(); }
    void openCoilDialog() override { showCoilDialog(); }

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
    editor::UndoRing Undo;
    // The cell and block clipboards, the window's own.
    editor::Clipboards Clip;
    bool GridReady = false;
    int32_t GridTop = 0; // twips
    // The window's background (24-bit RGB, red in the low byte).
    int32_t BackColor = 0;
    // The window's pointer: 0 default, 11 hourglass, 14 arrow with question mark, 99 MouseIcon.
    int16_t MousePointer = 0;
    imagelist::Picture MouseIcon;
    // The hidden images whose pictures the pointer takes: drawing over an even column, over an
    // odd one, erasing.
    imagelist::Picture ImgDr_wire;
    imagelist::Picture ImgDr_cont;
    imagelist::Picture ImgEraser;
    // The mouse strokes and the element drag.
    editor::DragDrop Drag;
    editor::MouseEditing Mouse{Drag};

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void DispongoScrollBar();
    // The inner height in twips of the main window's client area the window lives in; without
    // one, the height of 28 rows.
    int32_t mainScaleHeight() const;
    double twipsPerPixel() const;
    // The writers' list of element pictures for the background (NT family).
    const imagelist::ImageList& backgroundList() const;
    // The widget a key reaches first: the one with the focus, or the window itself.
    const QWidget* keyReceiver() const;
    bool keyPress(QKeyEvent* event);
    void onToolbarTriggered();
    void onScrollValueChanged();
    // Runs a handler for an event; an error ends it with a message instead of leaving Qt's
    // event loop.
    template <class Handler>
    void guarded(const char* procedure, Handler&& handler);
    void reportFailure(const char* procedure, const vb::Error& error);

    std::map<QString, QAction*> buttons_;
    // The picture the last cursor mark put into its cell.
    imagelist::Picture markedPicture_;
    // The scroll bar had the focus when the scroll handler switched it off.
    bool scrollHadFocus_ = false;
};
