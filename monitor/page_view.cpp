#include "monitor/page_view.h"

#include "platform/vb/programstate.h"
#include "render/sheetgrid.h"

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

} // namespace monitor
