#include "monitor/page_view.h"

#include "core/state.h"
#include "editor/formsheet.h"
#include "platform/vb/programstate.h"
#include "render/page_ui.h"
#include "render/sheetgrid.h"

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
    const FormSheet* sheet = FormSheet::instance();
    if (!sheet)
        return;
    const imagelist::ImageList& list = sheet->ChiaroScuro ? sheet->ImageListSheetWhite : sheet->ImageListNeg;
    grid_.Casella(index).setPicture(list.Overlay(background, element));
}

namespace {
// The height of the mark's box; the square sits in its middle.
constexpr int32_t kMarkBoxHeight = 345;
// Blue and yellow as the settings keep colours (red in the low byte).
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kYellow = 0x00FFFF;
} // namespace

int32_t markLeft(int index)
{
    const int column = index % render::PageColumns;
    return int32_t(std::lround((column + 0.33) * core::app().CellSize));
}

int32_t markTop(int index)
{
    const int row = index / render::PageColumns;
    const FormSheet* sheet = FormSheet::instance();
    return int32_t(std::lround((row + 0.37) * core::app().CellSize)) + (sheet ? sheet->GridTop : 0);
}

void placeMark(render::SheetGrid& grid, int index, int32_t leftTwips, int32_t topTwips, bool visible)
{
    const FormSheet* sheet = FormSheet::instance();
    const bool light = !sheet || sheet->ChiaroScuro;
    const int32_t side = core::app().CellSize / 3;
    render::GridMark& mark = grid.Shape(index);
    mark.setSide(side);
    mark.setFillColor(light ? kBlue : kYellow);
    mark.setLeft(leftTwips);
    mark.setTop(topTwips + (kMarkBoxHeight - side) / 2);
    mark.setVisible(visible);
}

} // namespace monitor
