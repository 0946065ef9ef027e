// The editor options of the main window: the sheet background, the four text colours and the
// cell font. Each ends with one redraw of the visible page.
#include "mainwin/mdiformmain.h"

#include "editor/formsheet.h"
#include "platform/vb/numeric.h"
#include "render/sheetgrid.h"

#include <QAction>
#include <QToolBar>

namespace {

const QString kNewBlank = QStringLiteral("NEW_BLANK");

// A stored background of 0 means "no colours stored", so black is kept as the nearest colour.
constexpr int32_t kStoredBlack = 0x010101;

int32_t rgbOf(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

} // namespace

std::optional<int32_t> MDIFormMain::chooseColor()
{
    const std::optional<QColor> chosen = dialogs::current().ShowColor(render::colorOf(CommonDialogColor));
    if (!chosen)
        return std::nullopt;
    CommonDialogColor = rgbOf(*chosen);
    return CommonDialogColor;
}

void MDIFormMain::MenuBackColor_Click()
{
    const std::optional<int32_t> chosen = chooseColor();
    if (!chosen)
        return;
    core::Settings& s = core::settings();
    s.SheetBackColor = *chosen == 0 ? kStoredBlack : *chosen;

    ensureSheetWindow();
    FormSheet& sheet = FormSheet::Load();
    sheet.setBackColor(s.SheetBackColor);
    sheet.ToolbarSheet->update();
    // The blank cell lives only in the picture list of the new light or dark state.
    imagelist::ImageList& old = sheet.ChiaroScuro ? sheet.ImageListSheetWhite : sheet.ImageListNeg;
    if (old.Contains(kNewBlank))
        old.Remove(kNewBlank);
    sheet.ChiaroScuro = FormSheet::MediaRGB(s.SheetBackColor) > 100;
    sheet.PutBlankPicture();
    sheet.WritePage();
    // The cursor mark on a dark background restores the cell from this copy.
    if (!sheet.ChiaroScuro)
        sheet.MemPicture = sheet.Casella(core::sheetView().CurCellIndex).picture();
}

void MDIFormMain::chooseTextColor(int32_t core::Settings::*color)
{
    const std::optional<int32_t> chosen = chooseColor();
    if (!chosen)
        return;
    core::settings().*color = *chosen;
    redrawPage();
}

void MDIFormMain::MenuColoreFunzioni_Click()
{
    chooseTextColor(&core::Settings::FunctionColor);
}

void MDIFormMain::MenuColoreDescrizioni_Click()
{
    chooseTextColor(&core::Settings::DescriptionColor);
}

void MDIFormMain::MenuColoreArea_Click()
{
    chooseTextColor(&core::Settings::AreaTitleColor);
}

void MDIFormMain::MenuColoreBookmark_Click()
{
    chooseTextColor(&core::Settings::BookmarkColor);
}

void MDIFormMain::MenuTextForm_Click()
{
    const std::optional<dialogs::FontChoice> chosen = dialogs::current().ShowFont(CommonDialogFont);
    if (!chosen)
        return;
    CommonDialogFont = *chosen;
    core::Settings& s = core::settings();
    s.CellFontName = chosen->name;
    // Whole points, a half to the even neighbour; the record keeps a 16-bit size.
    s.CellFontSize = vb::CInt(qBound(1.0, chosen->size, 32767.0));
    s.CellFontBold = chosen->bold;
    s.CellFontItalic = chosen->italic;
    s.CellFontStrike = chosen->strike;
    s.CellFontUnderline = chosen->underline;

    ensureSheetWindow();
    FormSheet& sheet = FormSheet::Load();
    sheet.CambiaFont(s.CellFontName, s.CellFontSize, s.CellFontBold, s.CellFontItalic, s.CellFontStrike, s.CellFontUnderline);
    // Pressed without its click: the sheet shows the stored font again.
    sheet.ToolbarButton(QStringLiteral("F14"))->setChecked(true);
    sheet.WritePage();
}
