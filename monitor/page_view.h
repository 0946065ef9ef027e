#pragma once
// What the monitor writes on the visible page of the ladder sheet, by grid index (page row × 18
// + column): the live values in the cell labels, and the state of the link. The sheet's grid
// implements it (SheetGridView); tests install a recording one. Every member this class answers
// itself (so every call while none is installed) is reported as a missing installation.
#include "platform/imagelist/imagelist.h"

#include <QString>
#include <cstdint>
#include <utility>

class FormSheet;

namespace imagelist {
class ImageList;
}

namespace render {
class SheetGrid;
class GridLabel;
}

namespace monitor {

class PageView {
public:
    virtual ~PageView() = default;
    virtual QString labelCaption(int index) const;
    virtual void setLabelCaption(int index, const QString& caption);
    // The label's width in twips, as its caption makes it.
    virtual int32_t labelWidth(int index) const;
    virtual void setLabelLeft(int index, int32_t twips);
    // The controller stopped answering: the page shows old states and says why (text); until
    // linkRestored() nothing on it is live.
    virtual void linkLost(const QString& text);
    virtual void linkRestored();
    // The activity mark of a cell shown or hidden.
    virtual void showMark(int index, bool shown);
    // The cell's picture: the element picture of key `element` over the picture `background`
    // ("ACTIVE" or "NEW_BLANK") of the picture list in use.
    virtual void setCellPicture(int index, const QString& background, const QString& element);
};

PageView& pageView();
void setPageView(PageView* view); // nullptr: none

// What the monitor's page writers draw into: the sheet window's grid, its picture lists and
// its scroll bar. Every member this class answers itself (so every call while none is
// installed) is reported as a missing installation.
class PageSheet {
public:
    virtual ~PageSheet() = default;
    // nullptr when there is none.
    virtual render::SheetGrid* grid();
    // The plain pictures of the Windows 9x writers, else those of the sheet's background.
    virtual const imagelist::ImageList& pictures(bool plain) const;
    virtual bool lightBackground() const;
    // The scroll bar: the first sheet row shown and its largest value. Setting a new value runs
    // the scroll handler, and with it a redraw, before the call returns.
    virtual int32_t firstRow() const;
    virtual int32_t firstRowMax() const;
    virtual void setFirstRow(int32_t row);
    // The next cursor mark restores no saved picture: the page was drawn anew.
    virtual void setPageRefresh();
};

PageSheet& pageSheet();
void setPageSheet(PageSheet* sheet); // nullptr: none

// The mark of grid index `index` as the monitor shows it: a filled square of a third of a cell,
// centred in its 345-twip-high box whose top left corner is (leftTwips, topTwips), blue on a
// light sheet background and yellow on a dark one. Shown or hidden; painted over the cell.
void placeMark(render::SheetGrid& grid, int index, int32_t leftTwips, int32_t topTwips, bool visible);
// The box of a cell's mark: a third of a cell from its left, 0.37 of a cell below its top.
int32_t markLeft(int col);
int32_t markTop(const render::SheetGrid& grid, int pageRow);

// The view over the painted grid of the sheet window; made over the window itself, it is also
// the page the writers draw.
class SheetGridView : public PageView, public PageSheet {
public:
    explicit SheetGridView(render::SheetGrid& grid)
        : grid_(grid)
    {
    }
    explicit SheetGridView(FormSheet& sheet);
    QString labelCaption(int index) const override;
    void setLabelCaption(int index, const QString& caption) override;
    int32_t labelWidth(int index) const override;
    void setLabelLeft(int index, int32_t twips) override;
    // The grid's wash and the status bar's first panel.
    void linkLost(const QString& text) override;
    void linkRestored() override;
    void showMark(int index, bool shown) override;
    void setCellPicture(int index, const QString& background, const QString& element) override;

    // PageSheet, answered when made over the window.
    render::SheetGrid* grid() override;
    const imagelist::ImageList& pictures(bool plain) const override;
    bool lightBackground() const override;
    int32_t firstRow() const override;
    int32_t firstRowMax() const override;
    void setFirstRow(int32_t row) override;
    void setPageRefresh() override;

private:
    FormSheet* sheet_ = nullptr;
    render::SheetGrid& grid_;
};

} // namespace monitor
