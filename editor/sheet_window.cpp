/*
 * Gives every SheetWindow member a default body that reports the member's name under
 * "editor::SheetWindow" as a missing interface and does nothing more. A test fake that overrides
 * only the members it expects therefore has any other call reported. Members that return a value
 * still return one after the report, so the caller can go on: 0 for both scroll-row queries, true
 * for ntFamily and lightBackground, and false for buttonPressed.
 */
#include "editor/sheet_window.h"

#include "platform/vb/programstate.h"

namespace editor {
namespace {
// Shared by each default below. The class name is fixed here, so each call site passes only its
// member's name, spelled as declared (for example "Casella_MouseUp").
void missing(const char* member)
{
    vb::reportMissingInterface("editor::SheetWindow", member);
}
} // namespace

int32_t SheetWindow::firstRow() const
{
    // After the report the caller sees the page at row 0.
    missing("firstRow");
    return 0;
}

int32_t SheetWindow::firstRowMax() const
{
    // A maximum of 0 pins any bounded scroll target to row 0. For example, UndoRing::SetStillPage
    // takes the smaller of a snapshot's first row and this value.
    missing("firstRowMax");
    return 0;
}

void SheetWindow::setFirstRow(int32_t) { missing("setFirstRow"); }
void SheetWindow::setScrollEnabled(bool) { missing("setScrollEnabled"); }
void SheetWindow::focusScrollBar() { missing("focusScrollBar"); }
void SheetWindow::highlight(int16_t) { missing("highlight"); }
void SheetWindow::WritePage() { missing("WritePage"); }

bool SheetWindow::ntFamily() const
{
    // Returning true sends callers that choose a page writer down the NT-family path rather than
    // to the Windows 9x writers.
    missing("ntFamily");
    return true;
}

void SheetWindow::setMousePointer(int16_t) { missing("setMousePointer"); }

bool SheetWindow::buttonPressed(const QString&) const
{
    // With no fake answering, no toolbar button counts as pressed.
    missing("buttonPressed");
    return false;
}

void SheetWindow::CambiaFont(const QString&, int16_t, bool, bool, bool, bool) { missing("CambiaFont"); }
void SheetWindow::F1Vcc() { missing("F1Vcc"); }
void SheetWindow::F2ContattoNA() { missing("F2ContattoNA"); }
void SheetWindow::F3ContattoNC() { missing("F3ContattoNC"); }
void SheetWindow::F4Orizzontale() { missing("F4Orizzontale"); }
void SheetWindow::F5Verticale() { missing("F5Verticale"); }
void SheetWindow::F6Bobina() { missing("F6Bobina"); }
void SheetWindow::CancellaCasella() { missing("CancellaCasella"); }
void SheetWindow::GetStillPage(int16_t, int16_t, int32_t) { missing("GetStillPage"); }
void SheetWindow::keepStillPage(StillPage&&) { missing("keepStillPage"); }
void SheetWindow::setCellPicture(int16_t, const QString&, bool) { missing("setCellPicture"); }
void SheetWindow::showCellLabel(int16_t, const QString&, int32_t) { missing("showCellLabel"); }
void SheetWindow::hideCellLabel(int16_t, bool) { missing("hideCellLabel"); }
void SheetWindow::InsertButton() { missing("InsertButton"); }
void SheetWindow::DeleteButton() { missing("DeleteButton"); }
void SheetWindow::F9Taglia() { missing("F9Taglia"); }
void SheetWindow::F10Copia() { missing("F10Copia"); }
void SheetWindow::F11Incolla() { missing("F11Incolla"); }
void SheetWindow::CopiaBlocco(int32_t, int32_t) { missing("CopiaBlocco"); }
void SheetWindow::CancellaBlocco(int32_t, int32_t) { missing("CancellaBlocco"); }
void SheetWindow::showFind() { missing("showFind"); }
void SheetWindow::Casella_DblClick(int16_t) { missing("Casella_DblClick"); }
void SheetWindow::Casella_MouseDown(int16_t, int16_t, int16_t, float, float) { missing("Casella_MouseDown"); }
void SheetWindow::Casella_MouseMove(int16_t, int16_t, int16_t, float, float) { missing("Casella_MouseMove"); }
void SheetWindow::Casella_MouseUp(int16_t, int16_t, int16_t, float, float) { missing("Casella_MouseUp"); }
void SheetWindow::UnFa() { missing("UnFa"); }

bool SheetWindow::lightBackground() const
{
    // Returning true selects the light background's pictures and the frame mark rather than the
    // dark pictures and overlay.
    missing("lightBackground");
    return true;
}

void SheetWindow::setMouseIcon(const QString&) { missing("setMouseIcon"); }
void SheetWindow::setMemPicture(const QString&) { missing("setMemPicture"); }
void SheetWindow::takeDragPicture(int16_t) { missing("takeDragPicture"); }
void SheetWindow::showDragImage(int16_t) { missing("showDragImage"); }
void SheetWindow::hideDragImage() { missing("hideDragImage"); }
void SheetWindow::openCommentDialog(bool) { missing("openCommentDialog"); }
void SheetWindow::openContactDialog() { missing("openContactDialog"); }
void SheetWindow::openCoilDialog() { missing("openCoilDialog"); }

} // namespace editor
