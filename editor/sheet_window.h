#pragma once
// What the editor's window-free units (cursor, keys, toolbar, label events) ask of the ladder
// sheet window. FormSheet answers every member; tests pass a recording fake. A member the fake
// does not answer is reported as a missing installation, so a test cannot pass without
// noticing a call it did not expect.
#include <QString>
#include <cstdint>

namespace editor {

class StillPage;

class SheetWindow {
public:
    virtual ~SheetWindow() = default;

    // The scroll bar: the first sheet row shown and its largest value. Setting a new value runs
    // the scroll handler before the call returns.
    virtual int32_t firstRow() const;
    virtual int32_t firstRowMax() const;
    virtual void setFirstRow(int32_t row);
    // Off while a page is drawn; switched on again it gets back the focus it had.
    virtual void setScrollEnabled(bool enabled);
    // The scroll bar takes the focus, so that the page keys reach it.
    virtual void focusScrollBar();
    // The cursor mark moves to the cell at grid index: a frame on a light background, the
    // overlay on a dark one.
    virtual void highlight(int16_t index);
    virtual void WritePage();
    // NT family (else the Windows 9x writers).
    virtual bool ntFamily() const;
    // 0 default, 11 hourglass, 14 arrow with question mark, 99 the window's own picture.
    virtual void setMousePointer(int16_t style);
    // Whether a two-state toolbar button ("F13", "F14", "F15") is down.
    virtual bool buttonPressed(const QString& key) const;
    virtual void CambiaFont(const QString& SelectedFont, int16_t SelectedSize, bool SelectedBold, bool SelectedItalic,
                            bool SelectedStrike, bool SelectedUnderline);

    // The editing operations the keys, the toolbar and the cell labels run.
    virtual void F1Vcc();
    virtual void F2ContattoNA();
    virtual void F3ContattoNC();
    virtual void F4Orizzontale();
    virtual void F5Verticale();
    virtual void F6Bobina();
    virtual void CancellaCasella();
    // Undo snapshot of rows inizio to inizio + numRighe, columns 0 to numColonne.
    virtual void GetStillPage(int16_t numRighe, int16_t numColonne, int32_t inizio);
    // A snapshot copied earlier goes into the undo ring.
    virtual void keepStillPage(StillPage&& page);
    // One cell's picture at grid index: composed over the blank cell in the background's list
    // (and kept as the cursor mark's clean picture on a dark background), else the Windows 9x
    // writers' picture.
    virtual void setCellPicture(int16_t index, const QString& key, bool composite);
    // One cell's label shown with a caption at the cell's top, leftOffset twips right of its
    // left edge; or hidden, its caption emptied or kept.
    virtual void showCellLabel(int16_t index, const QString& caption, int32_t leftOffset);
    virtual void hideCellLabel(int16_t index, bool clearCaption);
    virtual void InsertButton();
    virtual void DeleteButton();
    virtual void F9Taglia();
    virtual void F10Copia();
    virtual void F11Incolla();
    // The completing press of a block copy or cut: rows first to last into the block
    // clipboard, and for a cut their clearing.
    virtual void CopiaBlocco(int32_t first, int32_t last);
    virtual void CancellaBlocco(int32_t first, int32_t last);
    // The find window, modeless.
    virtual void showFind();
    virtual void Casella_DblClick(int16_t Index);
    virtual void Casella_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    virtual void Casella_MouseMove(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    virtual void Casella_MouseUp(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
    // The undo command.
    virtual void UnFa();

    // The sheet background is light (else the dark pictures and the overlay mark are used).
    virtual bool lightBackground() const;
    // Pointer style 99 with the picture of a hidden image: "ImgDr_wire", "ImgDr_cont" or
    // "ImgEraser".
    virtual void setMouseIcon(const QString& image);
    // The cursor mark's clean picture on a dark background: the dark list's picture of key
    // composed over the blank cell ("NEW_BLANK": the blank cell itself).
    virtual void setMemPicture(const QString& key);
    // The drag image: it takes the picture of the cell at grid index, is shown over the cell at
    // another grid index, or is hidden. It never takes mouse events.
    virtual void takeDragPicture(int16_t index);
    virtual void showDragImage(int16_t index);
    virtual void hideDragImage();
    // The element dialogs on the cell SelRow, SelCol; each returns when its dialog is closed
    // (the modeless comment dialog at once).
    virtual void openCommentDialog(bool modeless);
    virtual void openContactDialog();
    virtual void openCoilDialog();
};

} // namespace editor
