/*
 * Gives PageView and PageSheet their default answers, each reporting its member as missing, with
 * their installed-or-default lookups, the geometry of the activity marks, and SheetGridView. A
 * SheetGridView made over a sheet window answers the PageSheet members from that window's grid,
 * picture lists and scroll bar. One made over a bare grid falls back to the PageSheet defaults for
 * those members. Labels, marks, link text and cell pictures always go to the grid it holds.
 */
#include "monitor/page_view.h"

#include "core/state.h"
#include "editor/formsheet.h"
#include "platform/imagelist/imagelist.h"
#include "platform/vb/programstate.h"
#include "render/page_ui.h"
#include "render/pagewriter.h"
#include "render/sheetgrid.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace monitor {

namespace {
void missing(const char* member)
{
    vb::reportMissingInterface("monitor::PageView", member);
}
} // namespace

QString PageView::labelCaption(int) const
{
    missing("labelCaption");
    return {};
}

void PageView::setLabelCaption(int, const QString&)
{
    missing("setLabelCaption");
}

int32_t PageView::labelWidth(int) const
{
    missing("labelWidth");
    return 0;
}

void PageView::setLabelLeft(int, int32_t)
{
    missing("setLabelLeft");
}

void PageView::linkLost(const QString&)
{
    missing("linkLost");
}

void PageView::linkRestored()
{
    missing("linkRestored");
}

void PageView::showMark(int, bool)
{
    missing("showMark");
}

void PageView::setCellPicture(int, const QString&, const QString&)
{
    missing("setCellPicture");
}

PageView& pageView()
{
    static PageView none;
    return vb::installedOr(none);
}

void setPageView(PageView* view)
{
    vb::installed<PageView>() = view;
}

namespace {
void missingSheet(const char* member)
{
    vb::reportMissingInterface("monitor::PageSheet", member);
}
} // namespace

render::SheetGrid* PageSheet::grid()
{
    missingSheet("grid");
    return nullptr;
}

const imagelist::ImageList& PageSheet::pictures(bool) const
{
    missingSheet("pictures");
    // A function-local static, so the returned reference outlives the call.
    static const imagelist::ImageList none;
    return none;
}

bool PageSheet::lightBackground() const
{
    missingSheet("lightBackground");
    // true here makes writeLivePage skip setPageRefresh.
    return true;
}

int32_t PageSheet::firstRow() const
{
    missingSheet("firstRow");
    return 0;
}

int32_t PageSheet::firstRowMax() const
{
    missingSheet("firstRowMax");
    return 0;
}

void PageSheet::setFirstRow(int32_t)
{
    missingSheet("setFirstRow");
}

void PageSheet::setPageRefresh()
{
    missingSheet("setPageRefresh");
}

PageSheet& pageSheet()
{
    static PageSheet none;
    return vb::installedOr(none);
}

void setPageSheet(PageSheet* sheet)
{
    vb::installed<PageSheet>() = sheet;
}

namespace {
// VB's conversion of a fractional twip position to a whole one (halves to even).
int32_t twips(double value)
{
    // With the default rounding mode, 1000.5 becomes 1000 and 1001.5 becomes 1002.
    return static_cast<int32_t>(std::nearbyint(value));
}
} // namespace

void placeMark(render::SheetGrid& grid, int index, int32_t leftTwips, int32_t topTwips, bool visible)
{
    constexpr int32_t boxHeight = 345;
    // Example: a cell size of 900 gives width 300 and side 300, so left gains 0 and top gains
    // (345-300)/2 = 22. A cell size of 1200 gives width 400 and side 345, so left gains 27 and top
    // gains 0.
    const int32_t width = render::cellSize() / 3;
    // A square shape takes the shorter side of its box and stands in its middle.
    const int32_t side = std::min(width, boxHeight);
    render::GridMark& mark = grid.Shape(index);
    mark.setSide(side);
    mark.setLeft(leftTwips + (width - side) / 2);
    mark.setTop(topTwips + (boxHeight - side) / 2);
    // Colours are in 0xBBGGRR order: 0xFF0000 is blue and 0x00FFFF yellow. A MediaRGB above 100
    // counts as a light background.
    const bool light = FormSheet::MediaRGB(core::settings().SheetBackColor) > 100;
    mark.setFillColor(light ? 0xFF0000 : 0x00FFFF);
    mark.setVisible(visible);
}

int32_t markLeft(int col)
{
    // Example: column 2 with a cell size of 900 gives 2.33 × 900 = 2097.
    return twips((col + 0.33) * render::cellSize());
}

int32_t markTop(const render::SheetGrid& grid, int pageRow)
{
    // Page rows count from the grid's top, so the grid's own origin is added. Example: page row 1
    // with a cell size of 900 gives 1233 + originTop.
    return twips((pageRow + 0.37) * render::cellSize()) + grid.originTop();
}

// grid_ binds to the window's Grid here, so that grid must exist when the view is made.
SheetGridView::SheetGridView(FormSheet& sheet)
    : sheet_(&sheet)
    , grid_(*sheet.Grid)
{
}

render::SheetGrid* SheetGridView::grid()
{
    // Made over a bare grid, sheet_ stays null and every PageSheet member falls back to the
    // reporting default.
    return sheet_ ? &grid_ : PageSheet::grid();
}

const imagelist::ImageList& SheetGridView::pictures(bool plain) const
{
    if (!sheet_)
        return PageSheet::pictures(plain);
    if (plain)
        return sheet_->ImageListSheet;
    // plain selects the 9x list. Otherwise ChiaroScuro, the light-background flag, picks the white
    // list over the negative one.
    return sheet_->ChiaroScuro ? sheet_->ImageListSheetWhite : sheet_->ImageListNeg;
}

bool SheetGridView::lightBackground() const
{
    return sheet_ ? sheet_->ChiaroScuro : PageSheet::lightBackground();
}

int32_t SheetGridView::firstRow() const
{
    return sheet_ ? sheet_->PageScrol->value() : PageSheet::firstRow();
}

int32_t SheetGridView::firstRowMax() const
{
    return sheet_ ? sheet_->PageScrol->maximum() : PageSheet::firstRowMax();
}

void SheetGridView::setFirstRow(int32_t row)
{
    // The scroll bar signals only when its value actually changes; writeLivePage calls this only
    // with a target above the current row.
    if (sheet_)
        sheet_->PageScrol->setValue(row);
    else
        PageSheet::setFirstRow(row);
}

void SheetGridView::setPageRefresh()
{
    if (sheet_)
        sheet_->PageRefresh = true;
    else
        PageSheet::setPageRefresh();
}

QString SheetGridView::labelCaption(int index) const
{
    return grid_.CasellaText(index).caption();
}

void SheetGridView::setLabelCaption(int index, const QString& caption)
{
    grid_.CasellaText(index).setCaption(caption);
}

int32_t SheetGridView::labelWidth(int index) const
{
    return grid_.CasellaText(index).width();
}

void SheetGridView::setLabelLeft(int index, int32_t twips)
{
    grid_.CasellaText(index).setLeft(twips);
}


void SheetGridView::linkLost(const QString& text)
{
    // The same text goes to the grid's wash and to status panel 1; linkRestored clears both with
    // an empty string.
    grid_.setLinkLostText(text);
    render::pageUi().setStatusPanelText(1, text);
}

void SheetGridView::linkRestored()
{
    grid_.setLinkLostText(QString());
    render::pageUi().setStatusPanelText(1, QString());
}

void SheetGridView::showMark(int index, bool shown)
{
    grid_.Shape(index).setVisible(shown);
}

void SheetGridView::setCellPicture(int index, const QString& background, const QString& element)
{
    // The list keeps what it composed: a tick changing many cells composes each look once.
    grid_.Casella(index).setPicture(pictures(false).Overlay(background, element));
}

} // namespace monitor
